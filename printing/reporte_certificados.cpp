/*
 * Prints a run of certificates, one landscape A4 page for each line of the source, and then logs
 * the run in the database. The printing routine obtains a canvas, keeps one page record whose
 * date, branch and teacher stay fixed, and replaces the name and course texts for each line before
 * handing the record to the layout. The layout chooses font sizes from measured widths, so the
 * order of setting a size and measuring a text matters. Logging comes last, after the document has
 * been accepted, and a failure there is shown as a warning.
 */
#include "printing/reporte_certificados.h"

#include "platform/print/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "printing/impresion.h"
#include "printing/registro_certificados.h"
#include "program/Module1.h"

#include <cmath>

namespace printing {

namespace {

const QString kSeparador = QStringLiteral(" - ");
constexpr long kBanda = 356;

// To the nearest whole number, halves to the even neighbour.
double redondeoPar(double valor)
{
    // nearbyint follows the current floating-point rounding mode; the default one sends halves to
    // the even neighbour, so 126.5 gives 126 and 127.5 gives 128.
    return std::nearbyint(valor);
}

void imprimeEn(print::PageCanvas &canvas, double x, double y, const QString &texto)
{
    canvas.setCurrentX(x);
    canvas.setCurrentY(y);
    canvas.printText(texto);
}

// The parameter is a copy, so the in-place replace leaves the caller's text alone.
QString sinApostrofos(QString texto)
{
    return texto.replace(QLatin1Char('\''), QChar(0x00B4));
}

} // namespace

// Cuts at the first separator only: "Corte - Nivel 1 - Tarde" gives "CORTE" and "Nivel 1 - Tarde".
// A hyphen without blanks around it does not split. Both pointers must be valid.
void divideCurso(const QString &curso, QString *titulo, QString *subtitulo)
{
    const qsizetype corte = curso.indexOf(kSeparador);
    if (corte < 0) {
        *titulo = curso.trimmed().toUpper();
        // The caller reuses one page record, so without this the subtitle of the previous
        // certificate would stay on the page.
        subtitulo->clear();
        return;
    }
    *titulo = curso.left(corte).trimmed().toUpper();
    *subtitulo = curso.mid(corte + kSeparador.size()).trimmed();
}

long centraTexto(const print::PageCanvas &canvas, const QString &texto, long ancho)
{
    // Rounded twice: in a band of 356, a width of 101.5 becomes 102 and gives 127, while a width
    // of 101 leaves 127.5 and gives 128.
    const double medida = redondeoPar(canvas.textWidth(texto));
    return long(redondeoPar((double(ancho) - medida) / 2));
}

double PrintAlignedText(const print::PageCanvas &canvas, const QString &s, int alineacion)
{
    const double resto = canvas.printableWidth() - canvas.textWidth(s);
    switch (alineacion) {
    case 1:
        return resto;
    case 2:
        // The remainder is rounded first and its half is cut: 46.6 becomes 47, then 23.5, then 23.
        // A text wider than the page gives a negative x.
        return std::trunc(redondeoPar(resto) / 2);
    default:
        return 0;
    }
}

QStringList divideSubtitulo(const QString &subtitulo)
{
    const QStringList piezas = subtitulo.split(QLatin1Char(' '));
    const qsizetype n = piezas.size();
    // Eight pieces give 4, so indexes 0 to 4 put five on the first line and three on the second.
    // With one or two pieces the second line stays empty.
    const qsizetype mitad = qsizetype(redondeoPar(double(n) / 2));
    QString primera;
    QString segunda;
    for (qsizetype i = 0; i < n; ++i)
        (i <= mitad ? primera : segunda) += QLatin1Char(' ') + piezas[i];
    return {primera, segunda};
}

void imprimePaginaCertificado(print::PageCanvas &canvas, const PaginaCertificado &pagina)
{
    canvas.setFontName(QStringLiteral("Arial"));

    // The name: 36 points, or 28 further right and lower when it is wider
    // than 170 mm at 36 points.
    canvas.setBold(false);
    canvas.setFontSize(36);
    // Measured at 36 points; this x also serves the 28 point branch, which only adds a larger
    // offset.
    const long centroNombre = centraTexto(canvas, pagina.nombre, kBanda);
    if (canvas.textWidth(pagina.nombre) > 170) {
        canvas.setFontSize(28);
        imprimeEn(canvas, centroNombre + 35, 77.5, pagina.nombre);
    } else {
        imprimeEn(canvas, centroNombre + 10, 75, pagina.nombre);
    }

    canvas.setBold(true);
    canvas.setFontSize(28);
    imprimeEn(canvas, centraTexto(canvas, pagina.titulo, kBanda) + 10, 108, pagina.titulo);

    // The subtitle: 30 points; 21 when wider than 170 mm; 14 when then wider
    // than 215 mm; on two lines at 14 points from the split width on (a
    // subtitle of exactly that width would not fit one line either).
    canvas.setBold(false);
    canvas.setFontSize(30);
    double y = 120;
    double x = centraTexto(canvas, pagina.subtitulo, kBanda) + 10;
    if (canvas.textWidth(pagina.subtitulo) > 170) {
        y = 122.5;
        canvas.setFontSize(21);
        x = PrintAlignedText(canvas, pagina.subtitulo, 2) + 40;
    }
    // Measured at the size now in force, 30 or 21 points. A subtitle of 240 mm at 21 points drops
    // to 14, where it takes about 160 mm and stays on one line.
    double ancho = canvas.textWidth(pagina.subtitulo);
    if (ancho > 215 && ancho < kAnchoDivision) {
        canvas.setFontSize(14);
        y = 122.5;
        x = PrintAlignedText(canvas, pagina.subtitulo, 2) + 40;
    }
    ancho = canvas.textWidth(pagina.subtitulo);
    if (ancho >= kAnchoDivision) {
        const QStringList lineas = divideSubtitulo(pagina.subtitulo);
        canvas.setFontSize(14);
        imprimeEn(canvas, PrintAlignedText(canvas, lineas[0], 2) + 40, 120, lineas[0]);
        canvas.setFontSize(14);
        imprimeEn(canvas, PrintAlignedText(canvas, lineas[1], 2) + 40, 125, lineas[1]);
    } else {
        imprimeEn(canvas, x, y, pagina.subtitulo);
    }

    canvas.setFontSize(15);
    imprimeEn(canvas, 152, 164, pagina.fecha);
    canvas.setFontSize(15);
    imprimeEn(canvas, 152, 174, pagina.filial);
    canvas.setFontSize(8);
    imprimeEn(canvas, PrintAlignedText(canvas, pagina.profesor, 2) + 120, 183, pagina.profesor);
}

void imprimeCertificados(Impresion &impresion, const FuenteCertificados &fuente, db::Database &base)
{
    const int filas = fuente.cantidadCertificados();
    // Tested before a printer is asked for, so an empty list ends without any dialogue or log
    // entry.
    if (filas <= 0)
        return;
    std::unique_ptr<print::PageCanvas> canvas = impresion.eligeImpresora();
    if (!canvas)
        return;
    canvas->setFontName(QStringLiteral("Arial"));
    canvas->setOrientation(print::Orientation::Landscape);
    canvas->setPaper(print::Paper::A4);

    // The date, the branch and the teacher are those of the whole run.
    PaginaCertificado pagina;
    pagina.fecha = fuente.fechaCertificados();
    pagina.filial = Module1::nombreFilial();
    pagina.profesor = fuente.profesorCertificados().trimmed();
    for (int fila = 0; fila < filas; ++fila) {
        // The canvas starts on its first page, so a new one is begun only from the second
        // certificate on.
        if (fila > 0)
            canvas->newPage();
        pagina.nombre = sinApostrofos(fuente.valorCertificado(fila, 2).toString().trimmed());
        divideCurso(fuente.valorCertificado(fila, 3).toString(), &pagina.titulo, &pagina.subtitulo);
        imprimePaginaCertificado(*canvas, pagina);
    }
    // Only what the printer took is logged.
    if (!impresion.terminaDocumento(*canvas))
        return;

    // Receives the work table and the same date text that was printed, so log and paper agree on
    // the date.
    const RegistroCertificados registro =
        registraCertificados(base, fuente.tablaCertificados(), pagina.fecha);
    if (!registro.registrado)
        ui::msgBox(mensajeSinRegistro(registro), ui::Buttons::Ok, ui::Icon::Warning);
    // Reached whether or not the log succeeded; an earlier return leaves the dialog open.
    if (ui::Form *dialogo = impresion.dialogo())
        dialogo->unload();
}

void imprimeCertificados(Impresion &impresion)
{
    const auto *fuente = impresion.fuente<FuenteCertificados>();
    if (fuente && Module1::baseDatos)
        imprimeCertificados(impresion, *fuente, *Module1::baseDatos);
}

} // namespace printing
