#pragma once
// The export's text files for the head office, written into the OCEN folder:
//
// - BASASI.TXT: every enrolment row of basasi (feccla 01/01/1900), 64 bytes a line;
// - INTCUR.TXT: one line of 512 bytes per prospect and distinct course of interest;
// - MAEALU.TXT: every student, 1024 bytes a line (the incoming layout's 684
//   positions, then blanks);
// - PAGOS.TXT: empty.
//
// Lines are Windows-1252 bytes ended by CR LF; a field is encoded first and
// then cut or padded by bytes, so one byte is one position. Whole numbers are
// zero-filled, dates YYYYMMDD, text as stored, Null as blanks. A record
// never holds a control character: a line break (CR LF as one) or a tab in a
// text field is written as a blank, so every line keeps its width.
//
// A value the layout cannot carry is never written changed: a number wider
// than its field, a negative number, or a character the code page has no
// byte for refuses the record (Rechazo, naming the student, enrolment or
// prospect), and the export stops there. The head office would otherwise get
// a different number or a substitute character as data.
//
// The files hold personal data: they are created readable by the owner only.
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace db { class Database; }

namespace fexp_textos {

// A record the layout cannot carry. mensaje() says which and why.
class Rechazo : public std::runtime_error
{
public:
    explicit Rechazo(const QString &mensaje);
    QString mensaje() const { return mensaje_; }

private:
    QString mensaje_;
};

// Widths of the lines (without CR LF).
inline constexpr int kAnchoBasasi = 64;
inline constexpr int kAnchoIntcur = 512;
inline constexpr int kAnchoMaealu = 1024;

// What the writer reports while it works.
struct Avisos
{
    // Sets the status label (messages 509, 510, 511, 621, then each with the
    // file and how many of its records are written) and repaints it.
    std::function<void(const QString &)> estado;
    // Copies the photo of student `codalu` (modified in the last ten days),
    // once the three files have been read.
    std::function<void(qint32 codalu)> copiaFoto;
    // Lets the window paint while the files are written (called often).
    std::function<void()> pinta;
};

// Writes the four files into `ocen` (which must exist), each created anew.
// BASASI.TXT, INTCUR.TXT and MAEALU.TXT are one moment of the database: they
// are read, and their lines written, inside one read transaction, which
// other workstations' commits wait for; the photos are copied after it.
// `hoy` decides the photos: a student whose fechamodificacion is later than
// hoy minus 10 days. Throws Rechazo for a record the layout cannot carry (the
// file being written stays, partly, for the clean-up to delete) and
// files::FileError when a file cannot be written.
void generaArchivosTexto(db::Database &base, const QString &ocen, const QDate &hoy, const Avisos &avisos);

// The read of the enrolment rows (the date of the enrolment row bound): the
// start-up's enrolment index holds every column it reads.
QString sqlInscripciones();

// Creates the new, empty file `nombre` in `carpeta` readable and writable by
// the owner only, first deleting the entry that answers to that name
// (letter case aside). Throws files::FileError.
std::unique_ptr<QFile> creaArchivoPrivado(const QString &carpeta, const QString &nombre);

} // namespace fexp_textos
