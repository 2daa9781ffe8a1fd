/*
 * Turns lines of fixed-position text into typed values and merges them into database tables by
 * key. Archivo splits its content into views of lines, comoMaestro ends a master file at its blank
 * line, and Linea converts fields by position, throwing RegistroMalo for a number it cannot
 * accept. Reading and writing are separate: preparaMezcla stages the good records and tells the
 * bad ones without touching the database, and aplicaMezcla later writes what was staged inside a
 * transaction its caller holds. The progress callback is state shared by the whole process,
 * installed by AvanceEn and called through avanza.
 */
#include "exchange/lectura.h"

#include "platform/db/database.h"
#include "platform/fs/cp1252.h"

#include <array>
#include <limits>

namespace lectura {

namespace {

// The characters of the 256 bytes, found once through the code page's
// converter (which throws when it is missing); every field is then decoded
// by looking its bytes up, one character a byte.
const std::array<char16_t, 256> &tablaCaracteres()
{
    // Built on the first call; if decode throws, the static stays unset and the next call tries
    // again.
    static const std::array<char16_t, 256> tabla = [] {
        QByteArray todos(256, '\0');
        for (int i = 0; i < 256; ++i)
            todos[i] = char(i);
        const QString texto = cp1252::decode(todos);
        std::array<char16_t, 256> t{};
        // If the decoding does not give one character a byte, each byte stands for the character
        // of its own number.
        for (int i = 0; i < 256; ++i)
            t[std::size_t(i)] = texto.size() == 256 ? texto.at(i).unicode() : char16_t(i);
        return t;
    }();
    return tabla;
}

bool esDigito(char c)
{
    return c >= '0' && c <= '9';
}

// Whole number of bytes[from, to) by the strict grammar; false when it is none.
bool leeEntero(const QByteArray &b, Signo signo, qint64 *valor)
{
    // Accepts blanks, a sign if signo allows it, at least one digit, then blanks to the end: " 12
    // " gives 12, while "1 2", "-" and a blank field give false. The result is stored on success
    // alone.
    qsizetype i = 0;
    const qsizetype n = b.size();
    while (i < n && b[i] == ' ')
        ++i;
    bool negativo = false;
    if (signo == Signo::Si && i < n && (b[i] == '-' || b[i] == '+')) {
        negativo = b[i] == '-';
        ++i;
    }
    const qsizetype inicio = i;
    qint64 v = 0;
    while (i < n && esDigito(b[i])) {
        v = v * 10 + (b[i] - '0');
        // The limit is 2147483648, one more than the largest qint32, so that -2147483648 still
        // passes; enRango refuses the positive one.
        if (v > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;   // far out of every range; stops the growth
        ++i;
    }
    if (i == inicio)
        return false;
    while (i < n && b[i] == ' ')
        ++i;
    if (i != n)
        return false;
    *valor = negativo ? -v : v;
    return true;
}

bool enRango(qint64 v, Entero tipo)
{
    switch (tipo) {
    case Entero::Byte:
        return v >= 0 && v <= 255;
    case Entero::Corto:
        return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
    case Entero::Largo:
        return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    }
    return false;
}

// A part of a date, trimmed: its number, or -1 when it holds anything but digits.
int parteFecha(const QByteArray &parte)
{
    // Trimming lets a blank-padded part through: " 5" gives 5. There is no overflow check, because
    // fecha passes four bytes at most.
    const QByteArray p = parte.trimmed();
    if (p.isEmpty())
        return -1;
    int v = 0;
    for (char c : p) {
        if (!esDigito(c))
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The one-character texts of the 256 bytes, made once: a file has many
// one-position fields, and each then shares its text instead of making one.
const std::array<QString, 256> &textosDeUnByte()
{
    static const std::array<QString, 256> textos = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < 256; ++i)
            t[std::size_t(i)] = QString(QChar(tablaCaracteres()[std::size_t(i)]));
        return t;
    }();
    return textos;
}

} // namespace

namespace {

// Holds the callback in use; it is empty until an AvanceEn installs one.
Avance &avanceActual()
{
    static Avance a;
    return a;
}

} // namespace

void avanza()
{
    if (const Avance &a = avanceActual())
        a();
}

Avance avanceEnCurso()
{
    // Hands out a copy, which stays usable after another AvanceEn has replaced the current
    // callback.
    return avanceActual();
}

// Sets the current callback aside for the object's lifetime. Nested objects must end in the
// reverse order of their making, as locals do, or the wrong callback is put back.
AvanceEn::AvanceEn(Avance avance) : anterior_(std::move(avanceActual()))
{
    avanceActual() = std::move(avance);
}

AvanceEn::~AvanceEn()
{
    // Runs during an exception too, so a reading that throws does not leave its callback
    // installed.
    avanceActual() = std::move(anterior_);
}

// The exception carries no record number; the loop that catches it supplies that, as preparaMezcla
// does.
const char *RegistroMalo::what() const noexcept
{
    return "registro con errores";
}

QString conEnie(QString texto)
{
    // Byte A5 is Ñ in the DOS code pages 437 and 850 but ¥ in Windows-1252, so a decoded ¥ is
    // turned into Ñ. A real yen sign changes too.
    return texto.replace(QChar(0x00A5), QChar(0x00D1));
}

QString decodifica(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    if (bytes.size() == 1)
        return textosDeUnByte()[std::size_t(uchar(bytes[0]))];
    const auto &tabla = tablaCaracteres();
    // Made at its final size without being filled, so the loop has to write every position.
    QString s(bytes.size(), Qt::Uninitialized);
    QChar *out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(tabla[std::size_t(uchar(bytes[i]))]);
    return s;
}

// Strips blanks alone, unlike QString::trimmed, which also takes tabs and line ends. A text of
// blanks gives an empty one.
QString recorta(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto[inicio] == QLatin1Char(' '))
        ++inicio;
    while (fin > inicio && texto[fin - 1] == QLatin1Char(' '))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

// Positions count from 1. A field that the line's end cuts comes back short: in a line of 10
// bytes, corta(9, 4) gives 2 bytes.
QByteArray Linea::corta(int posicion, int ancho) const
{
    if (posicion < 1 || ancho <= 0 || posicion > bytes_.size())
        return {};
    return bytes_.mid(posicion - 1, ancho);
}

QString Linea::texto(int posicion, int ancho) const
{
    if (posicion < 1 || ancho <= 0 || posicion > bytes_.size())
        return {};
    // sliced, unlike mid, does not clip its length, so the width is first limited to what is left:
    // from position 9 of 10 bytes, 10 - 9 + 1 = 2.
    return decodifica(QByteArrayView(bytes_).sliced(posicion - 1, qMin(qsizetype(ancho), bytes_.size() - posicion + 1)));
}

QString Linea::recortado(int posicion, int ancho) const
{
    // A blank is one byte in the code page: trimmed before decoding.
    qsizetype inicio = qMax(posicion, 1) - 1;
    // A width of zero or less, or a position past the line's end, leaves fin no greater than
    // inicio, so the one test below covers both.
    qsizetype fin = qMin(qsizetype(inicio) + qMax(ancho, 0), bytes_.size());
    if (posicion < 1 || inicio >= fin)
        return {};
    while (inicio < fin && bytes_[inicio] == ' ')
        ++inicio;
    while (fin > inicio && bytes_[fin - 1] == ' ')
        --fin;
    return decodifica(QByteArrayView(bytes_).sliced(inicio, fin - inicio));
}

QString Linea::mayusculas(int posicion, int ancho) const
{
    return cp1252::toUpper(texto(posicion, ancho));
}

qint32 Linea::entero(int posicion, int ancho, Entero tipo, Signo signo) const
{
    qint64 v = 0;
    // A field cut by the line's end is read from the digits it has; an empty or blank one throws.
    if (!leeEntero(corta(posicion, ancho), signo, &v) || !enRango(v, tipo))
        throw RegistroMalo();
    // Lossless, since each range enRango accepts fits in a qint32.
    return qint32(v);
}

// A bad date does not make the record bad: it gives an empty QVariant. "20240230" in
// year-month-day order splits into 2024, 2 and 30, which QDate finds invalid.
QVariant Linea::fecha(int posicion, OrdenFecha orden) const
{
    const QByteArray f = corta(posicion, 8);
    int anio, mes, dia;
    if (orden == OrdenFecha::AnioMesDia) {
        anio = parteFecha(f.mid(0, 4));
        mes = parteFecha(f.mid(4, 2));
        dia = parteFecha(f.mid(6, 2));
    } else {
        dia = parteFecha(f.mid(0, 2));
        mes = parteFecha(f.mid(2, 2));
        anio = parteFecha(f.mid(4, 4));
    }
    // Catches both the -1 of an unreadable part and a zero, so "00000000" and a blank field give
    // no date.
    if (anio < 1 || mes < 1 || dia < 1)
        return {};
    const QDate d(anio, mes, dia);
    return d.isValid() ? QVariant(d) : QVariant();
}

// The hundredths follow the whole part with no decimal point: with anchoEntero 5, "  -12" and "34"
// make 1234 hundredths, negated, so -12.34. Blanks after the digits are refused here, though
// entero accepts them.
double Linea::importe(int posicion, int anchoEntero, Signo signo) const
{
    const QByteArray entera = corta(posicion, anchoEntero);
    const QByteArray centesimos = corta(posicion + anchoEntero, 2);
    // The whole part: blanks, a sign where allowed, then digits to its end.
    qsizetype i = 0;
    while (i < entera.size() && entera[i] == ' ')
        ++i;
    bool negativo = false;
    if (signo == Signo::Si && i < entera.size() && (entera[i] == '-' || entera[i] == '+')) {
        negativo = entera[i] == '-';
        ++i;
    }
    // Refuses a whole part without digits and an amount cut by the line's end; the length test
    // must come before centesimos is indexed below.
    if (i == entera.size() || entera.size() != anchoEntero || centesimos.size() != 2)
        throw RegistroMalo();
    qint64 v = 0;
    for (; i < entera.size(); ++i) {
        // With v at most 2^50 before a step, the next value is about 1.1e16 and, times 100, about
        // 1.1e18, which still fits in a qint64.
        if (!esDigito(entera[i]) || v > (qint64(1) << 50))
            throw RegistroMalo();
        v = v * 10 + (entera[i] - '0');
    }
    if (!esDigito(centesimos[0]) || !esDigito(centesimos[1]))
        throw RegistroMalo();
    // Adding up in whole hundredths leaves the division as the one step that yields a fraction.
    const qint64 enCentesimos = v * 100 + (centesimos[0] - '0') * 10 + (centesimos[1] - '0');
    return double(negativo ? -enCentesimos : enCentesimos) / 100.0;
}

// An empty line counts as blank; one holding a tab does not.
bool enBlanco(QByteArrayView linea)
{
    for (char c : linea)
        if (c != ' ')
            return false;
    return true;
}

namespace {

// Whether a line the reading tells may hold the file's end: it is blank, or
// a part of it that another reading takes for a line of its own (between
// its CRs and LFs, a CR LF as one) is blank or empty.
bool puedeSerFin(QByteArrayView linea)
{
    qsizetype desde = 0;
    // Runs one place past the last byte so that the final part is tested too. "AB\r" therefore
    // gives true: after the CR an empty part remains.
    for (qsizetype i = 0; i <= linea.size(); ++i) {
        if (i < linea.size() && linea[i] != '\r' && linea[i] != '\n')
            continue;
        if (enBlanco(linea.sliced(desde, i - desde)))
            return true;
        // Steps over the LF of a CR LF, which would otherwise show an empty part between the two
        // and make any such line a possible end.
        if (i + 1 < linea.size() && linea[i] == '\r' && linea[i + 1] == '\n')
            ++i;
        desde = i + 1;
    }
    return false;
}

} // namespace

Archivo::Archivo(QByteArray contenido, const cp1252::RecordLayout &diseno) : contenido_(std::move(contenido))
{
    // Views of the content: a file of tens of thousands of lines is not
    // copied line by line.
    cp1252::LineReader lector(contenido_, diseno);
    QByteArrayView linea;
    cp1252::Told dicho;
    while (lector.next(&linea, &dicho))
        renglones_.append({QByteArray::fromRawData(linea.data(), linea.size()), dicho});
}

// Splits the lines into records and what a blank line leaves unread. For the lines A, blank, B,
// blank, C, the records are just A, lineaEnBlanco is 2 and lineas is 2, as later blank lines are
// not counted.
Maestro comoMaestro(const Archivo &archivo)
{
    Maestro m;
    const QList<Renglon> &lineas = archivo.renglones();
    // A line the reading tells that is, or holds, a blank line may be the
    // file's end: the lines after it are told, not stored, and none of them
    // is left unread.
    bool quizasFin = false;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const Renglon &renglon = lineas[i];
        const bool blanca = renglon.entero() && enBlanco(renglon.bytes);
        if (m.sinLeer.lineaEnBlanco > 0) {
            if (!blanca)
                ++m.sinLeer.lineas;
        } else if (blanca && !quizasFin) {
            m.sinLeer.lineaEnBlanco = i + 1;
        } else if (quizasFin) {
            // From here on blank lines are kept as well, so a record's index plus one is still its
            // line number.
            m.registros.append({renglon.bytes, cp1252::Told::Unclear});
        } else {
            quizasFin = !renglon.entero() && puedeSerFin(renglon.bytes);
            m.registros.append(renglon);
        }
    }
    return m;
}

QList<Renglon> registros(const Archivo &archivo)
{
    // Walks the whole file again at each call; code that needs both the records and the unread
    // lines can call comoMaestro once.
    return comoMaestro(archivo).registros;
}

SinLeer sinLeer(const Archivo &archivo)
{
    return comoMaestro(archivo).sinLeer;
}

QList<Renglon> registros(const QByteArray &contenido, const cp1252::RecordLayout &diseno)
{
    // The reading shares the content's bytes: its views stay those of the
    // caller's content once it is gone.
    return registros(Archivo(contenido, diseno));
}

SinLeer sinLeer(const QByteArray &contenido, const cp1252::RecordLayout &diseno)
{
    return sinLeer(Archivo(contenido, diseno));
}

QByteArray primeraLinea(const Archivo &archivo)
{
    if (archivo.renglones().isEmpty())
        return {};
    // A copy of its bytes: the line outlives the reading.
    const QByteArray &linea = archivo.renglones().first().bytes;
    return QByteArray(linea.constData(), linea.size());
}

QString sqlInsercion(const QString &tabla, const QStringList &columnas)
{
    QStringList marcas;
    for (qsizetype i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral("?");
    // The names go into the text as given and the values are bound later: table T with columns a
    // and b gives "insert into T (a, b) values (?, ?)".
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(tabla, columnas.join(QLatin1String(", ")), marcas.join(QLatin1String(", ")));
}

// The markers of the columns come before those of the key, so the values must be bound in that
// order. An empty clave would leave "where" without a condition.
QString sqlActualizacion(const QString &tabla, const QStringList &columnas, const QStringList &clave)
{
    QStringList asignaciones;
    for (const QString &c : columnas)
        asignaciones << c + QStringLiteral(" = ?");
    QStringList condiciones;
    for (const QString &k : clave)
        condiciones << k + QStringLiteral(" = ?");
    return QStringLiteral("update %1 set %2 where %3")
        .arg(tabla, asignaciones.join(QLatin1String(", ")), condiciones.join(QLatin1String(" and ")));
}

void escribeSola(db::Database &base, const Escritura &escritura, Cuentas &cuentas,
                 const AvisoRegistroMalo &registroMalo)
{
    if (!escritura)
        return;
    // Counted apart and added after the commit, so a write that throws leaves the caller's counts
    // as they were.
    Cuentas escritas;
    QList<int> tardios;
    {
        db::Transaction t(base);
        escritura(base, escritas, tardios);
        t.commit();
    }
    cuentas.altas += escritas.altas;
    cuentas.actualizados += escritas.actualizados;
    // Late bad records are told here, after the block has ended the transaction, so that no
    // message waits on the user while it is open.
    for (int numero : std::as_const(tardios)) {
        ++cuentas.errores;
        if (registroMalo)
            registroMalo(numero);
    }
}

// Stages the good records in file order and goes on after a bad one: of three lines with the
// second bad, leidos grows by 3, errores by 1, registroMalo gets 2 and two records are staged.
// Lines after a master file's blank line are not counted here; sinLeer gives them.
PorClave preparaMezcla(const Archivo &archivo, const TablaPorClave &tabla, const Cargador &cargador,
                       Cuentas &cuentas, const AvisoRegistroMalo &registroMalo)
{
    const QList<Renglon> lineas = registros(archivo);
    PorClave buenos{tabla, {}};
    buenos.registros.reserve(lineas.size());
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        ++cuentas.leidos;
        avanza();
        try {
            // A line the reading tells is refused before cargador sees it, by the same path as a
            // bad field.
            if (!lineas[i].entero())
                throw RegistroMalo();
            buenos.registros.append(cargador(Linea(lineas[i].bytes)));
        } catch (const RegistroMalo &) {
            ++cuentas.errores;
            registroMalo(int(i + 1));
        }
    }
    return buenos;
}

// Must run inside the caller's transaction, as in escribeSola. Each record is looked up just
// before its write, so if a key comes twice in the file, the second record updates the row the
// first inserted: the last one wins, counted as one of altas and one of actualizados.
void aplicaMezcla(db::Database &base, const PorClave &porClave, Cuentas &escritas, QList<int> &)
{
    if (porClave.registros.isEmpty())
        return;
    const TablaPorClave &tabla = porClave.tabla;
    QStringList condiciones;
    for (const QString &k : tabla.clave)
        condiciones << k + QStringLiteral(" = ?");
    const QString existe = QStringLiteral("select count(*) from %1 where %2")
                               .arg(tabla.nombre, condiciones.join(QLatin1String(" and ")));
    const QString inserta = sqlInsercion(tabla.nombre, tabla.clave + tabla.columnas);
    const QString actualiza = sqlActualizacion(tabla.nombre, tabla.columnas, tabla.clave);
    for (const Registro &r : porClave.registros) {
        avanza();
        if (base.scalar(existe, r.clave).toInt() > 0) {
            // Values first, then key, to match the markers of sqlActualizacion; the insert below
            // has the key columns first.
            base.execute(actualiza, r.valores + r.clave);
            ++escritas.actualizados;
        } else {
            base.execute(inserta, r.clave + r.valores);
            ++escritas.altas;
        }
    }
}

void mezclaPorClave(db::Database &base, const QByteArray &contenido, const TablaPorClave &tabla,
                    const Cargador &cargador, Cuentas &cuentas, const AvisoRegistroMalo &registroMalo)
{
    const Archivo archivo(contenido, tabla.diseno);
    // The argument is evaluated first, so the whole file is read and its bad records told before
    // escribeSola opens the transaction.
    escribeSola(base, escritura(preparaMezcla(archivo, tabla, cargador, cuentas, registroMalo), aplicaMezcla), cuentas,
                registroMalo);
}

} // namespace lectura
