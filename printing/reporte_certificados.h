#pragma once
// Report 18, the certificates: one landscape A4 page for each line of the
// certificate list, with six texts and nothing else - the name, the course
// title and its subtitle, the certificate date, the branch and the teacher.
// After the document has been sent to the printer every certificate of the
// run is entered in the issue log certiemitidos (registro_certificados.h).
#include "program/informe.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace db { class Database; }
namespace print { class PageCanvas; }

namespace printing {

class Impresion;

// What the certificates read of the window that asks for them (the
// certificate list): its lines, by column position - 0 nroreg, 1 codalu,
// 2 nombre, 3 curso, 4 marca, 5 tipo -, the certificate date as typed
// (dd/mm/yyyy), the teacher as written in its box, and the work table whose
// rows the log records.
class FuenteCertificados : public informe::Fuente
{
public:
    virtual ~FuenteCertificados() = default;
    virtual int cantidadCertificados() const = 0;
    virtual QVariant valorCertificado(int fila, int columna) const = 0;
    virtual QString fechaCertificados() const = 0;
    virtual QString profesorCertificados() const = 0;
    virtual QString tablaCertificados() const = 0;
};

// The six texts of one page.
struct PaginaCertificado
{
    QString nombre;      // the name, trimmed, "'" replaced by "´"
    QString titulo;      // the course text before its first " - ", trimmed, upper case
    QString subtitulo;   // the rest after that " - ", trimmed; empty without one
    QString fecha;       // the certificate date as typed
    QString filial;      // the branch name
    QString profesor;    // the teacher, trimmed
};

// The title and subtitle of a course text.
void divideCurso(const QString &curso, QString *titulo, QString *subtitulo);

// The x that centres `texto`, at the canvas's current font, in a band of
// `ancho` millimetres from x 0 (both roundings to the nearest whole number,
// halves to even).
long centraTexto(const print::PageCanvas &canvas, const QString &texto, long ancho);
// The x at which `s`, at the current font, ends at the right edge of the
// printable width (alineacion 1) or is centred on it (2); 0 otherwise.
double PrintAlignedText(const print::PageCanvas &canvas, const QString &s, int alineacion);

// A subtitle too wide for one line, in two: the pieces between single blanks,
// one more than half of them on the first line; each line begins with a blank.
QStringList divideSubtitulo(const QString &subtitulo);

// The width (mm at 21 points) from which a subtitle is printed on two lines.
inline constexpr double kAnchoDivision = 294;

// Lays one page out at the canvas's current page.
void imprimePaginaCertificado(print::PageCanvas &canvas, const PaginaCertificado &pagina);

// Prints one page per line of `fuente` on the printer chosen in `impresion`
// and, once the printer has taken the document, logs the certificates of the
// work table in `base`. An empty list prints and logs nothing.
void imprimeCertificados(Impresion &impresion, const FuenteCertificados &fuente, db::Database &base);

// The report as the printing dialog runs it: the source is the window the
// report was asked for with (the certificate list); without one nothing is
// printed.
void imprimeCertificados(Impresion &impresion);

} // namespace printing
