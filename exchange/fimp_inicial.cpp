#include "exchange/fimp_inicial.h"

#include "platform/db/database.h"
#include "platform/fs/cp1252.h"

namespace fimp_inicial {

namespace {

using lectura::Entero;
using lectura::Linea;

// A field that must hold a whole number of its type (blanks around it
// allowed); none when it holds anything else.
std::optional<qint32> numero(const Linea &l, int posicion, int ancho, Entero tipo)
{
    try {
        return l.entero(posicion, ancho, tipo);
    } catch (const lectura::RegistroMalo &) {
        return std::nullopt;
    }
}

// A field whose number is 0 when it does not read.
qint32 numeroOCero(const Linea &l, int posicion, int ancho, Entero tipo)
{
    return numero(l, posicion, ancho, tipo).value_or(0);
}

bool soloDigitos(const QByteArray &b)
{
    if (b.isEmpty())
        return false;
    for (char c : b)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The amount of 23-29: its integer part 23-27 and its decimals 28-29, each
// trimmed, when the whole field trimmed is a number; otherwise 0.
double importePago(const Linea &l)
{
    if (!soloDigitos(l.corta(23, 7).trimmed()))
        return 0;
    const QByteArray entera = l.corta(23, 5).trimmed();
    const QByteArray decimales = l.corta(28, 2).trimmed();
    double v = 0;
    for (char c : entera)
        v = v * 10 + (c - '0');
    double escala = 1;
    for (char c : decimales) {
        escala /= 10;
        v += (c - '0') * escala;
    }
    return v;
}

// The first line of a file, when there is one and the reading does not
// tell it.
std::optional<Linea> primera(const lectura::Archivo &archivo)
{
    if (archivo.renglones().isEmpty() || !archivo.renglones().first().entero())
        return std::nullopt;
    return Linea(archivo.renglones().first().bytes);
}

// The records of every valid line of `archivo` as `lee` reads them; an
// invalid line, or one the reading tells, is skipped without a word (the
// import tells the latter). Every line counts as read.
template <class Registro>
QList<Registro> validas(const lectura::Archivo &archivo, std::optional<Registro> (*lee)(const Linea &),
                        lectura::Cuentas &cuentas)
{
    const QList<lectura::Renglon> &lineas = archivo.renglones();
    QList<Registro> registros;
    registros.reserve(lineas.size());
    for (const lectura::Renglon &renglon : lineas) {
        lectura::avanza();
        if (!renglon.entero())
            continue;
        if (std::optional<Registro> r = lee(Linea(renglon.bytes)))
            registros.append(std::move(*r));
    }
    cuentas.leidos += lineas.size();
    return registros;
}

// Whether the row the key query finds is there. Asked apart from the
// insertion that follows: an insertion whose SELECT reads its own table
// (insert ... select ... where not exists) makes the engine pass each row
// through a temporary table first, several times slower.
bool hayFila(db::Database &base, const QString &sql, const QVariantList &clave)
{
    return base.scalar(sql, clave).isValid();
}

} // namespace

const cp1252::RecordLayout &disenoTatitulo()
{
    static const cp1252::RecordLayout d{kLargoTatitulo, {}};
    return d;
}

const cp1252::RecordLayout &disenoMaefil()
{
    static const cp1252::RecordLayout d{kLargoMaefil, {{1, 3}}};
    return d;
}

const cp1252::RecordLayout &disenoTanumero()
{
    // The counter's period and number: what its records begin with, though
    // the reader stores a blank one as 0.
    static const cp1252::RecordLayout d{kLargoTanumero, {{2, 2}, {4, 6}}};
    return d;
}

const cp1252::RecordLayout &disenoBasasi()
{
    static const cp1252::RecordLayout d{kLargoBasasi, {{1, 6}, {7, 6}}};
    return d;
}

const cp1252::RecordLayout &disenoIntcur()
{
    static const cp1252::RecordLayout d{kLargoIntcur, {{1, 3}, {4, 3}, {7, 1}, {8, 8}}};
    return d;
}

std::optional<QString> preparaTatitulo(const lectura::Archivo &archivo)
{
    const std::optional<Linea> linea = primera(archivo);
    if (!linea)
        return std::nullopt;
    return lectura::conEnie(linea->texto(1, 128));
}

void aplicaTatitulo(db::Database &base, const std::optional<QString> &tatitulo, lectura::Cuentas &, QList<int> &)
{
    if (tatitulo)
        base.execute(QStringLiteral("insert into tatitulomaefil (tatitulo) values (?)"), {*tatitulo});
}

std::optional<Maefil> preparaMaefil(const lectura::Archivo &archivo)
{
    const std::optional<Linea> linea = primera(archivo);
    if (!linea)
        return std::nullopt;
    return Maefil{lectura::conEnie(linea->texto(1, 255)), lectura::conEnie(linea->texto(256, 213))};
}

void aplicaMaefil(db::Database &base, const std::optional<Maefil> &maefil, lectura::Cuentas &, QList<int> &)
{
    if (!maefil)
        return;
    const int cambiadas = base.execute(
        QStringLiteral("update tatitulomaefil set maefil1 = ?, maefil2 = ? "
                       "where rowid = (select min(rowid) from tatitulomaefil)"),
        {maefil->maefil1, maefil->maefil2});
    // The branch's identity lives in the first row: an empty table gets it.
    if (cambiadas == 0)
        base.execute(QStringLiteral("insert into tatitulomaefil (maefil1, maefil2) values (?, ?)"),
                     {maefil->maefil1, maefil->maefil2});
}

QList<Numero> preparaTanumero(const lectura::Archivo &archivo)
{
    QList<Numero> filas;
    for (const lectura::Renglon &renglon : archivo.renglones()) {
        lectura::avanza();
        if (!renglon.entero())
            continue;   // told by the import: no counter is made of it
        if (lectura::enBlanco(renglon.bytes))
            continue;   // it would only be a row of nothing
        const Linea l(renglon.bytes);
        filas.append({l.texto(1, 1), numeroOCero(l, 2, 2, Entero::Byte), numeroOCero(l, 4, 6, Entero::Largo)});
    }
    return filas;
}

void aplicaTanumero(db::Database &base, const QList<Numero> &numeros, lectura::Cuentas &, QList<int> &)
{
    for (const Numero &n : numeros) {
        lectura::avanza();
        // A counter the table already holds keeps its value.
        if (!hayFila(base, QStringLiteral("select 1 from tanumero where codcom = ? and period = ?"),
                    {n.codcom, n.period}))
            base.execute(QStringLiteral("insert into tanumero (codcom, period, numero) values (?, ?, ?)"),
                         {n.codcom, n.period, n.numero});
    }
}

void importaTatitulo(db::Database &base, const QByteArray &contenido)
{
    lectura::Cuentas cuentas;
    const lectura::Archivo archivo(contenido, disenoTatitulo());
    lectura::escribeSola(base, lectura::escritura(preparaTatitulo(archivo), aplicaTatitulo), cuentas, {});
}

void importaMaefil(db::Database &base, const QByteArray &contenido)
{
    lectura::Cuentas cuentas;
    const lectura::Archivo archivo(contenido, disenoMaefil());
    lectura::escribeSola(base, lectura::escritura(preparaMaefil(archivo), aplicaMaefil), cuentas, {});
}

void importaTanumero(db::Database &base, const QByteArray &contenido)
{
    lectura::Cuentas cuentas;
    const lectura::Archivo archivo(contenido, disenoTanumero());
    lectura::escribeSola(base, lectura::escritura(preparaTanumero(archivo), aplicaTanumero), cuentas, {});
}

std::optional<Asistencia> leeBasasi(const Linea &l)
{
    const std::optional<qint32> nrocur = numero(l, 1, 6, Entero::Largo);
    const std::optional<qint32> codalu = numero(l, 7, 6, Entero::Largo);
    const QVariant feccla = l.fecha(13);
    if (!nrocur || !codalu || !feccla.isValid())
        return std::nullopt;
    Asistencia a;
    a.nrocur = *nrocur;
    a.codalu = *codalu;
    a.feccla = feccla.toDate();
    a.cuopag = quint8(numeroOCero(l, 21, 2, Entero::Byte));
    a.imppag = importePago(l);
    const QByteArray asiste = l.corta(30, 1);
    a.asiste = asiste == "P" || asiste == "p" ? 1 : 0;
    return a;
}

QList<Asistencia> preparaBasasi(const lectura::Archivo &archivo, lectura::Cuentas &cuentas)
{
    return validas(archivo, leeBasasi, cuentas);
}

void aplicaBasasi(db::Database &base, const QList<Asistencia> &asistencias, lectura::Cuentas &escritas,
                  QList<int> &)
{
    for (const Asistencia &a : asistencias) {
        lectura::avanza();
        // A row the table already holds is skipped like an invalid line.
        if (hayFila(base, QStringLiteral("select 1 from basasi where nrocur = ? and codalu = ? and feccla = ?"),
                   {a.nrocur, a.codalu, a.feccla}))
            continue;
        base.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, cuopag, imppag, asiste) "
                                    "values (?, ?, ?, ?, ?, ?)"),
                     {a.nrocur, a.codalu, a.feccla, int(a.cuopag), a.imppag, int(a.asiste)});
        ++escritas.altas;
    }
}

void importaBasasi(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas)
{
    const lectura::Archivo archivo(contenido, disenoBasasi());
    lectura::escribeSola(base, lectura::escritura(preparaBasasi(archivo, cuentas), aplicaBasasi), cuentas, {});
}

const QStringList &columnasDatos()
{
    static const QStringList c =
        QStringLiteral("fecfor memo defasi estado nomint domint telint emaint").split(QLatin1Char(' '));
    return c;
}

QStringList columnasDisponibilidad()
{
    QStringList turno1;
    for (const char *dia : {"l", "ma", "mi", "j", "v", "s"})
        for (const char *momento : {"ma", "me", "t", "n"})
            turno1 << QString::fromLatin1(dia) + QString::fromLatin1(momento);
    QStringList todas = turno1;
    for (const QString &c : std::as_const(turno1))
        todas << c + QLatin1Char('2') << c + QLatin1Char('3');
    return todas;
}

std::optional<Interesado> leeIntcur(const Linea &l)
{
    const std::optional<qint32> nrodni = numero(l, 8, 8, Entero::Largo);
    const std::optional<qint32> tipdni = numero(l, 7, 1, Entero::Byte);
    const std::optional<qint32> codfil = numero(l, 4, 3, Entero::Corto);
    const std::optional<qint32> codcur = numero(l, 1, 3, Entero::Corto);
    if (!nrodni || !tipdni || !codfil || !codcur)
        return std::nullopt;
    Interesado i;
    i.codcur = *codcur;
    i.codfil = *codfil;
    i.tipdni = *tipdni;
    i.nrodni = *nrodni;
    QString estado = l.recortado(145, 1);
    if (estado != QLatin1String("A") && estado != QLatin1String("I"))
        estado = QStringLiteral("A");
    i.datos << l.fecha(16)                                   // fecfor
            << lectura::conEnie(l.recortado(24, 120))        // memo
            << l.recortado(144, 1)                           // defasi
            << estado
            << lectura::conEnie(l.recortado(146, 30))        // nomint
            << lectura::conEnie(l.recortado(176, 40))        // domint
            << l.recortado(216, 30)                          // telint
            << l.recortado(246, 30);                         // emaint
    return i;
}

QList<Interesado> preparaIntcur(const lectura::Archivo &archivo, lectura::Cuentas &cuentas)
{
    return validas(archivo, leeIntcur, cuentas);
}

void aplicaIntcur(db::Database &base, const QList<Interesado> &interesados, lectura::Cuentas &escritas,
                  QList<int> &)
{
    if (interesados.isEmpty())
        return;
    // The availability columns the table has (a file not yet given the
    // second and third shifts has only the first's).
    QStringList disponibilidad;
    for (const QString &c : columnasDisponibilidad())
        if (base.hasField(QStringLiteral("intcur"), c))
            disponibilidad << c;
    QVariantList ceros;
    for (qsizetype k = 0; k < disponibilidad.size(); ++k)
        ceros << QStringLiteral("0");
    const QString inserta = lectura::sqlInsercion(
        QStringLiteral("intcur"),
        QStringList{QStringLiteral("codfil"), QStringLiteral("tipdni"), QStringLiteral("nrodni"),
                    QStringLiteral("codcur1")}
            + columnasDatos() + disponibilidad);
    const QString cursos = QStringLiteral(
        "select codcur1, codcur2, codcur3, codcur4, codcur5, codcur6 from intcur "
        "where codfil = ? and tipdni = ? and nrodni = ?");

    for (const Interesado &i : interesados) {
        lectura::avanza();
        const QVariantList clave{i.codfil, i.tipdni, i.nrodni};
        db::Snapshot s = base.snapshot(cursos, clave);
        if (s.eof()) {
            base.execute(inserta, clave + QVariantList{i.codcur} + i.datos + ceros);
            ++escritas.altas;
            continue;
        }
        // The course goes into the first free column, whatever the
        // others hold; with none free it is dropped.
        for (int n = 0; n < 6; ++n) {
            if (s.value(n).toInt() == 0) {
                base.execute(QStringLiteral("update intcur set codcur%1 = ? "
                                            "where codfil = ? and tipdni = ? and nrodni = ?")
                                 .arg(n + 1),
                             QVariantList{i.codcur} + clave);
                break;
            }
        }
    }
}

void importaIntcur(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas)
{
    const lectura::Archivo archivo(contenido, disenoIntcur());
    lectura::escribeSola(base, lectura::escritura(preparaIntcur(archivo, cuentas), aplicaIntcur), cuentas, {});
}

} // namespace fimp_inicial
