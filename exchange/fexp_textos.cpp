#include "exchange/fexp_textos.h"

#include "exchange/avance.h"
#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/fs/cp1252.h"
#include "platform/fs/files.h"
#include "platform/ui/numbers.h"
#include "resources/strings.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace fexp_textos {

Rechazo::Rechazo(const QString &mensaje)
    : std::runtime_error(mensaje.toStdString()), mensaje_(mensaje)
{
}

namespace {

const QByteArray kFinLinea("\r\n");

// Encodes text as Windows-1252 with one converter for the whole export. Text
// of ASCII characters alone (nearly all of it) is its own encoding; other
// text goes through the converter, which flags a character the code page
// cannot hold (and writes 0x1A for it), and is decoded back as a guard
// against a converter that substitutes without flagging.
class Codificador
{
public:
    Codificador() : encoder_("windows-1252"), decoder_("windows-1252")
    {
        if (!encoder_.isValid() || !decoder_.isValid())
            throw std::runtime_error("windows-1252 converter missing");
    }

    // False when a character has no byte.
    bool codifica(const QString &texto, QByteArray &salida)
    {
        const qsizetype n = texto.size();
        salida.resize(n);
        const char16_t *p = reinterpret_cast<const char16_t *>(texto.constData());
        char *o = salida.data();
        bool ascii = true;
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] >= 0x80) {
                ascii = false;
                break;
            }
            o[i] = char(p[i]);
        }
        if (ascii)
            return true;
        encoder_.resetState();
        salida = encoder_.encode(texto);
        if (encoder_.hasError() || salida.size() != n)
            return false;
        decoder_.resetState();
        const QString vuelta = decoder_.decode(salida);
        return !decoder_.hasError() && vuelta == texto;
    }

    // The first character of `texto` without a byte, as "«€» (U+20AC)".
    QString primerMalo(const QString &texto)
    {
        QByteArray b;
        for (qsizetype i = 0; i < texto.size(); ++i) {
            const qsizetype largo = (texto[i].isHighSurrogate() && i + 1 < texto.size()) ? 2 : 1;
            const QString c = texto.mid(i, largo);
            if (!codifica(c, b))
                return QStringLiteral("«%1» (U+%2)")
                    .arg(c, QString::number(c.toUcs4().value(0), 16).toUpper().rightJustified(4, QLatin1Char('0')));
            i += largo - 1;
        }
        return QStringLiteral("?");
    }

private:
    QStringEncoder encoder_;
    QStringDecoder decoder_;
};

// The date a stored value holds, read as dates::toDate() reads what a
// snapshot gives; a null QDate when it is none (Null too). Canonical text,
// which is what the database holds, is parsed from its bytes.
QDate fechaDe(const db::Row &r, int col)
{
    switch (r.type(col)) {
    case db::Row::Type::Null:
        return QDate();
    case db::Row::Type::Text: {
        const QByteArrayView bytes = r.utf8(col);
        QDate fecha;
        QTime hora;
        if (dates::parseCanonical(bytes.data(), bytes.size(), &fecha, &hora))
            return fecha;
        break;
    }
    default:
        break;
    }
    return dates::toDate(r.value(col));
}

// One fixed-width line, blanks to begin with. `quien` names the record in a
// refusal ("el alumno 42").
class Linea
{
public:
    Linea(QByteArray &bytes, int ancho, Codificador &codificador, std::function<QString()> quien)
        : bytes_(bytes), codificador_(codificador), quien_(std::move(quien))
    {
        if (ancho > 0)
            bytes_.fill(' ', ancho);
    }

    // (Ancho 0 keeps the bytes as they are, to write over a copied line.)

    // A whole number zero-filled to `ancho` digits; `ceros` false: its digits
    // alone, left-aligned, the rest blank. Null: blanks.
    void entero(int posicion, int ancho, const db::Row &r, int col, const char *campo, bool ceros = true)
    {
        switch (r.type(col)) {
        case db::Row::Type::Null:
            return;
        case db::Row::Type::Integer:
            entero(posicion, ancho, r.toInt64(col), campo, ceros);
            return;
        default:
            // A real or a text where a whole number belongs: read as a
            // snapshot gives it, refused unless it is a whole number.
            entero(posicion, ancho, comoEntero(r.value(col), campo), campo, ceros);
            return;
        }
    }
    void entero(int posicion, int ancho, qint64 n, const char *campo, bool ceros = true)
    {
        if (n < 0)
            rechaza(QStringLiteral("el campo %1 es negativo (%2)").arg(QLatin1String(campo)).arg(n));
        if (!escribeDigitos(posicion, ancho, n, ceros ? ancho : 1))
            rechaza(ancho_(campo, QString::number(n), ancho));
    }

    // The amount in hundredths, zero-filled to at least six digits and
    // left-aligned in the field.
    void importe(int posicion, int ancho, const db::Row &r, int col, const char *campo)
    {
        const db::Row::Type tipo = r.type(col);
        if (tipo == db::Row::Type::Null)
            return;
        bool ok = false;
        double d = 0;
        if (tipo == db::Row::Type::Real || tipo == db::Row::Type::Integer) {
            d = r.toDouble(col);
            ok = true;
        } else {
            d = r.value(col).toDouble(&ok);
        }
        if (!ok || !std::isfinite(d))
            rechaza(QStringLiteral("el campo %1 no es un número (%2)").arg(QLatin1String(campo), r.value(col).toString()));
        const double centesimos = std::round(d * 100.0);
        // The user reads the amount as the program shows amounts.
        const QString visto = ui::formatNumber(d, QStringLiteral("0.00"));
        if (centesimos < 0)
            rechaza(QStringLiteral("el campo %1 es negativo (%2)").arg(QLatin1String(campo), visto));
        if (centesimos >= 1e15 || !escribeDigitos(posicion, ancho, qint64(centesimos), 6))
            rechaza(ancho_(campo, visto, ancho));
    }

    // YYYYMMDD; Null (or no date): blanks.
    void fecha(int posicion, const db::Row &r, int col)
    {
        const QDate d = fechaDe(r, col);
        if (!d.isValid() || d.year() < 0 || d.year() > 9999)
            return;
        char *o = bytes_.data() + posicion - 1;
        pon(o, d.year(), 4);
        pon(o + 4, d.month(), 2);
        pon(o + 6, d.day(), 2);
    }

    // Text as stored, cut or padded by bytes.
    void texto(int posicion, int ancho, const db::Row &r, int col, const char *campo)
    {
        switch (r.type(col)) {
        case db::Row::Type::Null:
            return;
        case db::Row::Type::Text: {
            // ASCII text (nearly all of it) is its own encoding: copied as it
            // stands, without a detour through QString.
            const QByteArrayView utf8 = r.utf8(col);
            bool ascii = true;
            for (const char c : utf8)
                if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    ascii = false;   // or a control character, which goes below
                    break;
                }
            if (ascii) {
                std::memcpy(bytes_.data() + posicion - 1, utf8.data(), size_t(qMin<qsizetype>(ancho, utf8.size())));
                return;
            }
            break;
        }
        default:
            break;
        }
        // A line break inside a record would cut it in two for the head
        // office's converter.
        const QString t = cp1252::withoutControls(r.value(col).toString());
        if (!codificador_.codifica(t, buffer_))
            rechaza(QStringLiteral("el campo %1 tiene el carácter %2, que el archivo para casa central no admite")
                        .arg(QLatin1String(campo), codificador_.primerMalo(t)));
        std::memcpy(bytes_.data() + posicion - 1, buffer_.constData(), size_t(qMin<qsizetype>(ancho, buffer_.size())));
    }

    [[noreturn]] void rechaza(const QString &porque) const
    {
        throw Rechazo(QStringLiteral("No se puede exportar %1: %2.").arg(quien_(), porque));
    }

private:
    static void pon(char *o, int n, int ancho)
    {
        for (int i = ancho - 1; i >= 0; --i) {
            o[i] = char('0' + n % 10);
            n /= 10;
        }
    }

    static QString ancho_(const char *campo, const QString &valor, int ancho)
    {
        return QStringLiteral("el campo %1 (%2) no cabe en %3 posiciones")
            .arg(QLatin1String(campo), valor)
            .arg(ancho);
    }

    qint64 comoEntero(const QVariant &valor, const char *campo) const
    {
        bool ok = false;
        qint64 n = 0;
        if (valor.typeId() == QMetaType::Double) {
            const double d = valor.toDouble();
            ok = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15;
            n = qint64(d);
        } else {
            n = valor.toLongLong(&ok);
        }
        if (!ok)
            rechaza(QStringLiteral("el campo %1 no es un número entero (%2)")
                        .arg(QLatin1String(campo), valor.typeId() == QMetaType::Double
                                                       ? ui::plainNumber(valor.toDouble())
                                                       : valor.toString()));
        return n;
    }

    // The digits of n (not negative), at least `minimo` of them (zeros on
    // the left), left-aligned in the field; false, and nothing written, when
    // they are more than the field holds.
    bool escribeDigitos(int posicion, int ancho, qint64 n, int minimo)
    {
        char tmp[24];
        int largo = 0;
        qint64 r = n;
        do {
            tmp[largo++] = char('0' + r % 10);
            r /= 10;
        } while (r > 0);
        while (largo < minimo)
            tmp[largo++] = '0';
        if (largo > ancho)
            return false;
        char *o = bytes_.data() + posicion - 1;
        for (int i = 0; i < largo; ++i)
            o[i] = tmp[largo - 1 - i];
        return true;
    }

    QByteArray &bytes_;
    Codificador &codificador_;
    std::function<QString()> quien_;
    QByteArray buffer_;
};

// Writes whole lines into a file, in blocks.
class Escritor
{
public:
    Escritor(const QString &carpeta, const QString &nombre)
        : archivo_(creaArchivoPrivado(carpeta, nombre)), ruta_(files::joinPath(carpeta, nombre))
    {
        bloque_.reserve(kBloque + 2048);
    }
    void escribe(const QByteArray &linea)
    {
        bloque_.append(linea);
        bloque_.append(kFinLinea);
        if (bloque_.size() >= kBloque)
            vacia();
    }
    void cierra()
    {
        vacia();
        if (!archivo_->flush())
            falla();
        archivo_->close();
    }

private:
    static constexpr qsizetype kBloque = 1 << 20;
    void vacia()
    {
        if (!bloque_.isEmpty() && archivo_->write(bloque_) != bloque_.size())
            falla();
        bloque_.clear();
    }
    [[noreturn]] void falla()
    {
        const int code = errno != 0 ? errno : EIO;
        throw files::FileError(code, QStringLiteral("escribir"), ruta_);
    }

    std::unique_ptr<QFile> archivo_;
    QString ruta_;
    QByteArray bloque_;
};

const QVariantList &enrolmentDate()
{
    static const QVariantList d{dates::canonical(QDate(1900, 1, 1))};
    return d;
}

void basasi(db::Database &base, const QString &ocen, Codificador &cod, avance::Progreso &progreso)
{
    Escritor salida(ocen, QStringLiteral("BASASI.TXT"));
    progreso.total(
        base.scalar(QStringLiteral("select count(*) from basasi where feccla = ?"), enrolmentDate()).toLongLong());
    QByteArray bytes;
    // Every enrolment row: those of the class dates are the attendance.
    base.forEachRow(
        sqlInscripciones(), enrolmentDate(), [&](const db::Row &r) {
            progreso.uno();
            Linea l(bytes, kAnchoBasasi, cod, [&r] {
                return QStringLiteral("la inscripción del alumno %1 en el curso %2")
                    .arg(r.value(1).toString(), r.value(0).toString());
            });
            l.entero(1, 6, r, 0, "nrocur");
            l.entero(7, 6, r, 1, "codalu");
            l.fecha(13, r, 2);
            l.entero(21, 2, r, 3, "cuopag");
            l.importe(23, 7, r, 4, "imppag");
            l.entero(30, 1, r, 5, "asiste");
            l.texto(31, 6, r, 6, "ini");
            l.texto(37, 6, r, 7, "fin");
            salida.escribe(bytes);
        });
    salida.cierra();
}

const char *const kFranjas[] = {"lma", "lme", "lt", "ln", "mama", "mame", "mat", "man",
                                "mima", "mime", "mit", "min", "jma", "jme", "jt", "jn",
                                "vma", "vme", "vt", "vn", "sma", "sme", "st", "sn"};

void intcur(db::Database &base, const QString &ocen, Codificador &cod, avance::Progreso &progreso)
{
    QString sql = QStringLiteral("select codfil, tipdni, nrodni, codcur1, codcur2, codcur3, codcur4, codcur5, "
                                 "codcur6, fecfor, memo, defasi, estado, nomint, domint, telint, emaint");
    for (const char *f : kFranjas)
        sql += QStringLiteral(", ") + QLatin1String(f);
    sql += QStringLiteral(" from intcur");
    Escritor salida(ocen, QStringLiteral("INTCUR.TXT"));
    progreso.total(base.scalar(QStringLiteral("select count(*) from intcur")).toLongLong());
    QByteArray comun;
    QByteArray linea;
    base.forEachRow(sql, {}, [&](const db::Row &r) {
        progreso.uno();
        const auto quien = [&r] {
            return QStringLiteral("el interesado de documento %1 %2 (filial %3)")
                .arg(r.value(1).toString(), r.value(2).toString(), r.value(0).toString());
        };
        // The courses: each distinct one at its first slot, empty as 0.
        qint64 cursos[6];
        int cuantos = 0;
        for (int i = 0; i < 6; ++i) {
            const int col = 3 + i;
            qint64 c = 0;
            switch (r.type(col)) {
            case db::Row::Type::Null: break;
            case db::Row::Type::Integer: c = r.toInt64(col); break;
            default: c = r.value(col).toLongLong(); break;
            }
            if (c == 0)
                continue;
            bool repetido = false;
            for (int j = 0; j < cuantos; ++j)
                repetido = repetido || cursos[j] == c;
            if (!repetido)
                cursos[cuantos++] = c;
        }
        if (cuantos == 0)
            return;
        Linea l(comun, kAnchoIntcur, cod, quien);
        l.entero(4, 3, r, 0, "codfil");
        l.entero(7, 1, r, 1, "tipdni");
        l.entero(8, 8, r, 2, "nrodni");
        l.fecha(16, r, 9);
        l.texto(24, 120, r, 10, "memo");
        l.texto(144, 1, r, 11, "defasi");
        l.texto(145, 1, r, 12, "estado");
        l.texto(146, 30, r, 13, "nomint");
        l.texto(176, 40, r, 14, "domint");
        l.texto(216, 30, r, 15, "telint");
        l.texto(246, 30, r, 16, "emaint");
        for (int i = 0; i < 24; ++i)
            l.texto(276 + i, 1, r, 17 + i, kFranjas[i]);
        for (int i = 0; i < cuantos; ++i) {
            linea = comun;
            Linea curso(linea, 0, cod, quien);
            curso.entero(1, 3, cursos[i], "codcur", false);
            salida.escribe(linea);
        }
    });
    salida.cierra();
}

// The fields of MAEALU.TXT in the order of maealu and of the line.
enum class Tipo { Texto, Entero, Fecha };
struct Campo
{
    const char *nombre;
    int ancho;
    Tipo tipo;
};
const Campo kMaealu[] = {
    {"codalu", 6, Tipo::Entero},    {"apellido", 20, Tipo::Texto},  {"nombres", 30, Tipo::Texto},
    {"codposp", 8, Tipo::Texto},    {"callep", 20, Tipo::Texto},    {"nrop", 10, Tipo::Texto},
    {"pisop", 5, Tipo::Texto},      {"dptop", 5, Tipo::Texto},      {"barriop", 15, Tipo::Texto},
    {"provinciap", 1, Tipo::Texto}, {"localidad", 20, Tipo::Texto}, {"telefono", 20, Tipo::Texto},
    {"entre1", 20, Tipo::Texto},    {"entre2", 20, Tipo::Texto},    {"horari", 30, Tipo::Texto},
    {"filori", 3, Tipo::Entero},    {"filact", 3, Tipo::Entero},    {"estpri", 1, Tipo::Texto},
    {"estsec", 1, Tipo::Texto},     {"estter", 1, Tipo::Texto},     {"estuni", 1, Tipo::Texto},
    {"tipodocumento", 1, Tipo::Entero}, {"nrodocumento", 9, Tipo::Entero},
    {"nacionalidad", 20, Tipo::Texto},  {"fechanacimiento", 8, Tipo::Fecha},
    {"fechaalta", 8, Tipo::Fecha},      {"fechamodificacion", 8, Tipo::Fecha},
    {"sexo", 1, Tipo::Texto},       {"estciv", 1, Tipo::Texto},     {"estado", 1, Tipo::Texto},
    {"codest1", 2, Tipo::Texto},    {"codest2", 2, Tipo::Texto},    {"codest3", 2, Tipo::Texto},
    {"codest4", 2, Tipo::Texto},    {"codest5", 2, Tipo::Texto},    {"codest6", 2, Tipo::Texto},
    {"obs1", 60, Tipo::Texto},      {"obs2", 60, Tipo::Texto},      {"obs3", 60, Tipo::Texto},
    {"alergi", 1, Tipo::Texto},     {"epilep", 1, Tipo::Texto},     {"diabet", 1, Tipo::Texto},
    {"asmati", 1, Tipo::Texto},     {"hipert", 1, Tipo::Texto},     {"embara", 1, Tipo::Texto},
    {"tratam", 1, Tipo::Texto},     {"causa", 50, Tipo::Texto},     {"cobmed", 1, Tipo::Texto},
    {"nomcob", 30, Tipo::Texto},    {"nrocob", 15, Tipo::Texto},    {"telcob", 20, Tipo::Texto},
    {"clave1", 6, Tipo::Entero},    {"clave2", 6, Tipo::Entero},    {"clave3", 10, Tipo::Texto},
    {"clave4", 20, Tipo::Texto},    {"email", 30, Tipo::Texto},
};
constexpr int kCampos = int(sizeof(kMaealu) / sizeof(kMaealu[0]));
static_assert(kCampos == 56);
constexpr int kFechaModificacion = 26;

// Writes MAEALU.TXT; the students whose photo goes to the head office (a
// modification in the last ten days) are added to `fotos`.
void maealu(db::Database &base, const QString &ocen, const QDate &hoy, Codificador &cod,
            avance::Progreso &progreso, QList<qint32> &fotos)
{
    QString sql = QStringLiteral("select ");
    for (int i = 0; i < kCampos; ++i)
        sql += (i ? QStringLiteral(", ") : QString()) + QLatin1String(kMaealu[i].nombre);
    sql += QStringLiteral(" from maealu");
    Escritor salida(ocen, QStringLiteral("MAEALU.TXT"));
    progreso.total(base.scalar(QStringLiteral("select count(*) from maealu")).toLongLong());
    const QDate limite = hoy.addDays(-10);
    QByteArray bytes;
    base.forEachRow(sql, {}, [&](const db::Row &r) {
        progreso.uno();
        Linea l(bytes, kAnchoMaealu, cod, [&r] {
            return QStringLiteral("el alumno %1").arg(r.value(0).toString());
        });
        int posicion = 1;
        for (int i = 0; i < kCampos; ++i) {
            const Campo &c = kMaealu[i];
            switch (c.tipo) {
            case Tipo::Texto: l.texto(posicion, c.ancho, r, i, c.nombre); break;
            case Tipo::Entero: l.entero(posicion, c.ancho, r, i, c.nombre); break;
            case Tipo::Fecha: l.fecha(posicion, r, i); break;
            }
            posicion += c.ancho;
        }
        const QDate modificado = fechaDe(r, kFechaModificacion);
        if (modificado.isValid() && modificado > limite)
            fotos.append(qint32(r.value(0).toLongLong()));
        salida.escribe(bytes);
    });
    salida.cierra();
}

} // namespace

std::unique_ptr<QFile> creaArchivoPrivado(const QString &carpeta, const QString &nombre)
{
    const QString ruta = files::joinPath(carpeta, nombre);
    if (const auto existente = files::findName(carpeta, nombre))
        files::remove(files::joinPath(carpeta, *existente));
    auto archivo = std::make_unique<QFile>(ruta);
    if (!archivo->open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const int code = errno != 0 ? errno : EIO;
        throw files::FileError(code, QStringLiteral("crear"), ruta);
    }
    return archivo;
}

QString sqlInscripciones()
{
    return QStringLiteral("select nrocur, codalu, feccla, cuopag, imppag, asiste, ini, fin from basasi "
                          "where feccla = ?");
}

void generaArchivosTexto(db::Database &base, const QString &ocen, const QDate &hoy, const Avisos &avisos)
{
    avance::Progreso progreso(avisos.estado, avisos.pinta);
    Codificador cod;
    QList<qint32> fotos;
    {
        // The three files are one moment of the branch: read inside one read
        // transaction, no other workstation's commit comes between them (an
        // enrolment made before a student registered is never missing while
        // the student is there). A workstation that writes meanwhile waits
        // for its end to commit, so it holds only the reading and the
        // writing of the lines; the photos are copied after it.
        db::Transaction momento(base, db::Transaction::Read::Only);
        progreso.fase(res(509), QStringLiteral("BASASI.TXT"));
        basasi(base, ocen, cod, progreso);
        progreso.fase(res(510), QStringLiteral("INTCUR.TXT"));
        intcur(base, ocen, cod, progreso);
        progreso.fase(res(511), QStringLiteral("MAEALU.TXT"));
        maealu(base, ocen, hoy, cod, progreso, fotos);
        momento.commit();
    }
    progreso.cuenta(QStringLiteral("FOTOS"), fotos.size());
    for (const qint32 codalu : std::as_const(fotos)) {
        if (avisos.copiaFoto)
            avisos.copiaFoto(codalu);
        progreso.uno();
    }
    progreso.fase(res(621));
    creaArchivoPrivado(ocen, QStringLiteral("PAGOS.TXT"))->close();
}

} // namespace fexp_textos
