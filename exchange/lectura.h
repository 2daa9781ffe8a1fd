#pragma once
// The reader frame of the head office's exchange text files: how a file is
// cut into records and a record into fields, and what a reader counts.
//
// The files are single-byte Windows-1252 text, one record a line, fields at
// fixed 1-based positions. A field is cut by bytes first and decoded after,
// so one byte is always one position, whatever characters the line holds.
// A field that runs past the end of a short line takes the bytes there are;
// one that begins past the end is empty.
//
// Conversions that cannot give a value throw RegistroMalo: the record is bad
// (message 508) and nothing of it is stored. A date that is not a calendar
// date is no failure: it is stored as Null.
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/fs/cp1252.h"

#include <exception>
#include <functional>

namespace db { class Database; }

namespace lectura {

// A record that cannot be stored.
class RegistroMalo : public std::exception
{
public:
    const char *what() const noexcept override;
};

// The range of a whole-number field: Byte 0..255, Corto 16-bit, Largo 32-bit.
enum class Entero { Byte, Corto, Largo };
// Whether a field may carry a sign ("-" or "+" before its digits).
enum class Signo { No, Si };
// The order of a date's eight characters.
enum class OrdenFecha { AnioMesDia, DiaMesAnio };

// "Ñ" in place of every "¥": how the head office writes the letter.
QString conEnie(QString texto);

// Decodes Windows-1252 bytes, one character a byte.
QString decodifica(QByteArrayView bytes);

// Leading and trailing blanks removed (only blanks: other characters stay).
QString recorta(const QString &texto);

// One line of an exchange file (without its terminator).
class Linea
{
public:
    Linea() = default;
    explicit Linea(QByteArray bytes) : bytes_(std::move(bytes)) {}

    const QByteArray &bytes() const { return bytes_; }
    qsizetype largo() const { return bytes_.size(); }

    // The bytes of the field at `posicion` (1-based), `ancho` wide.
    QByteArray corta(int posicion, int ancho) const;

    // Text as cut, blanks included.
    QString texto(int posicion, int ancho) const;
    // Text trimmed; a field of blanks gives an empty text.
    QString recortado(int posicion, int ancho) const;
    // Text upper-cased letter by letter within the code page (cp1252::toUpper):
    // "µ", "ß" and "ƒ" stay, so the field keeps its width and can be exported.
    QString mayusculas(int posicion, int ancho) const;

    // A whole number: optional blanks, a sign only with Signo::Si, ASCII
    // digits, optional blanks. Blank, anything else, or a value out of the
    // range of `tipo`: RegistroMalo.
    qint32 entero(int posicion, int ancho, Entero tipo, Signo signo = Signo::No) const;

    // Eight characters of year, month and day (or day, month, year), each
    // part trimmed: the date when they form a calendar date, otherwise an
    // invalid QVariant (stored as Null).
    QVariant fecha(int posicion, OrdenFecha orden = OrdenFecha::AnioMesDia) const;

    // An amount: a whole part `anchoEntero` wide (optional leading blanks, a
    // sign only with Signo::Si, at least one digit) followed at once by two
    // digits of hundredths. Built from the digits, whatever the system's
    // decimal separator: "0001500" and "50" give 1500.5. Anything else:
    // RegistroMalo.
    double importe(int posicion, int anchoEntero, Signo signo = Signo::No) const;

private:
    QByteArray bytes_;
};

// A line of a file of records, as cp1252::LineReader reads it by the
// layout of its records: a record (or a blank or empty line), or a line it
// tells (cp1252::Told), which is no record and none of whose bytes is stored.
struct Renglon
{
    QByteArray bytes;
    cp1252::Told dicho = cp1252::Told::No;

    bool entero() const { return dicho == cp1252::Told::No; }
};

// A file's content and its lines, read once by the layout of its records:
// whatever looks at a file's lines (how many there are, which of them the
// reading tells, the records a reader stores, what a blank line left unread)
// looks at this one reading. The lines are views of the content, never
// copies of it: it holds the content, so that they stay valid for as long as
// it, or any copy of it, lives (a QByteArray shares its bytes when copied or
// moved, and keeps them where they are, so the views of a copy point into
// the same bytes). A content made with QByteArray::fromRawData holds no bytes
// of its own: those must outlive it.
class Archivo
{
public:
    // An empty content: no line.
    Archivo() = default;
    Archivo(QByteArray contenido, const cp1252::RecordLayout &diseno);

    const QByteArray &contenido() const { return contenido_; }
    // Every line of the content, told ones among them.
    const QList<Renglon> &renglones() const { return renglones_; }

private:
    QByteArray contenido_;
    QList<Renglon> renglones_;
};

// Whether a line is blank after trimming: nothing but blanks, or nothing.
bool enBlanco(QByteArrayView linea);

// What a blank line left unread in a file: the lines after it that hold
// anything. None (lineas 0) when the blank line is the file's last or is
// followed only by blank lines.
struct SinLeer
{
    qsizetype lineaEnBlanco = 0;   // the blank line that ended the reading (1 for the first); 0: none
    qsizetype lineas = 0;          // the lines after it that hold anything
};

// A master file as its reader takes it. Its records are its lines up to the
// first that is blank after trimming (not a told one), which ends the
// reading; a blank line the reading tells may be the file's end, so every
// line after it is told too. What that blank line left unread is counted
// apart. An empty content has neither.
struct Maestro
{
    QList<Renglon> registros;   // views of the file's content, like its lines
    SinLeer sinLeer;
};
Maestro comoMaestro(const Archivo &archivo);

// Its records alone, and what the blank line left unread alone.
QList<Renglon> registros(const Archivo &archivo);
SinLeer sinLeer(const Archivo &archivo);
// The same of a content read here, once: the records share the content's
// bytes, which must outlive them.
QList<Renglon> registros(const QByteArray &contenido, const cp1252::RecordLayout &diseno = {});
SinLeer sinLeer(const QByteArray &contenido, const cp1252::RecordLayout &diseno);

// The first line of a file, told or not, or an empty one.
QByteArray primeraLinea(const Archivo &archivo);

// How far the import is: every reader calls avanza() for each record it reads
// and for each one it writes, and the import puts in place, with an
// AvanceEn, what a record is told to (its status label's count, the window's
// painting). Without one, avanza() does nothing.
using Avance = std::function<void()>;
void avanza();
// The Avance in place (empty when none), which one put in place after it may
// call in its own.
Avance avanceEnCurso();
class AvanceEn
{
public:
    explicit AvanceEn(Avance avance);
    ~AvanceEn();
    AvanceEn(const AvanceEn &) = delete;
    AvanceEn &operator=(const AvanceEn &) = delete;

private:
    Avance anterior_;
};

// What the readers of one import count, summed over all of them.
struct Cuentas
{
    qint64 leidos = 0;
    qint64 altas = 0;
    qint64 actualizados = 0;
    qint64 errores = 0;
};

// Tells the user that record `numero` (1 for the first line of the file) is
// bad: message 508 in the import window.
using AvisoRegistroMalo = std::function<void(int numero)>;

// What a reader leaves to write once every file of the import has been read
// and checked (its bad records told meanwhile, no transaction open): it runs
// inside the import's one write transaction, adds what it writes to
// `cuentas` (altas, actualizados) and the number of every record it finds
// bad only then to `tardios` (told, and counted in errores, after the
// commit). Empty: the reader has nothing to write.
using Escritura = std::function<void(db::Database &base, Cuentas &cuentas, QList<int> &tardios)>;

// The apply step of a table: writes the records a reader staged (typed, each
// line cut once), deciding each record once, on what the table holds inside
// the write transaction.
template <class Registros>
using Aplica = void (*)(db::Database &base, const Registros &registros, Cuentas &cuentas, QList<int> &tardios);

// The writes of `registros` by the apply step of their table.
template <class Registros>
Escritura escritura(Registros registros, Aplica<Registros> aplica)
{
    return [registros = std::move(registros), aplica](db::Database &base, Cuentas &cuentas, QList<int> &tardios) {
        aplica(base, registros, cuentas, tardios);
    };
}

// Runs `escritura` in a write transaction of its own; once committed, adds
// its counts to `cuentas` and tells its late bad records: a reader run on
// its own.
void escribeSola(db::Database &base, const Escritura &escritura, Cuentas &cuentas,
                 const AvisoRegistroMalo &registroMalo);

// The keyed merge of the master-file readers: a code the table lacks is
// inserted, a code it holds is overwritten (every column but the key).
struct TablaPorClave
{
    QString nombre;          // fixed table name
    QStringList clave;       // key columns, in the order of Registro::clave
    QStringList columnas;    // the other columns the loader sets, in order
    cp1252::RecordLayout diseno;   // its file's records: their width and their key
};
struct Registro
{
    QVariantList clave;
    QVariantList valores;    // one a column of TablaPorClave::columnas
};
// Converts one line into its record; throws RegistroMalo for a bad record.
using Cargador = std::function<Registro(const Linea &linea)>;

// The good records of a master file, staged for their table.
struct PorClave
{
    TablaPorClave tabla;
    QList<Registro> registros;
};

// Reads every record of `archivo` (read by tabla.diseno) with `cargador`,
// telling each bad one to `registroMalo` in line order (leidos for every
// record, errores for the bad ones; a line the reading tells,
// Renglon::entero(), is bad), and stages the good ones for `tabla`.
PorClave preparaMezcla(const Archivo &archivo, const TablaPorClave &tabla, const Cargador &cargador,
                       Cuentas &cuentas, const AvisoRegistroMalo &registroMalo);
// The apply step of a master file's table: a record whose key is stored
// overwrites that row (so a file read again after a failed import updates
// what the failed run wrote), any other is inserted.
void aplicaMezcla(db::Database &base, const PorClave &porClave, Cuentas &cuentas, QList<int> &tardios);
// Both, on `contenido` read by tabla.diseno, written at once in one write
// transaction of its own.
void mezclaPorClave(db::Database &base, const QByteArray &contenido, const TablaPorClave &tabla,
                    const Cargador &cargador, Cuentas &cuentas, const AvisoRegistroMalo &registroMalo);

// SQL of a keyed table for a reader's writes. Table and column names come
// from the readers' fixed layouts, never from a file; values are bound.
QString sqlInsercion(const QString &tabla, const QStringList &columnas);
// "update T set c1 = ?, ... where k1 = ? and ...": the values first, the key after.
QString sqlActualizacion(const QString &tabla, const QStringList &columnas, const QStringList &clave);

} // namespace lectura
