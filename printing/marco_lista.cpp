/*
 * Runs the list reports: it counts the pages, draws the frame and header, and calls the report's
 * own procedures for each row and footer. ejecutaLista() and ejecutaDosCopias() are the two
 * drivers, and both refuse an empty source before a printer is opened. Paginacion carries the page
 * total and the current row position between the driver and the report's procedures. The
 * single-copy driver breaks pages by the canvas's current y, the two-copy driver by counting rows.
 * Helpers that change the font return to the body font, which the rows rely on.
 */
#include "printing/marco_lista.h"

#include "platform/ui/dialogs.h"
#include "printing/impresion.h"
#include "program/Module1.h"
#include "resources/strings.h"

#include <QDate>

namespace printing {

namespace {

const QString kFuente = QStringLiteral("Arial");

// "Arial" 8 points, not underlined: the body of every list report.
void fuenteCuerpo(print::PageCanvas &canvas)
{
    canvas.setFontName(kFuente);
    canvas.setFontSize(8);
    canvas.setBold(false);
    canvas.setUnderline(false);
}

// Paper, font and orientation of a list report's document.
std::unique_ptr<print::PageCanvas> preparaImpresora(Impresion &impresion,
                                                     print::Orientation orientacion)
{
    // A null canvas goes up to the caller without another message, since eligeImpresora() has
    // already shown one.
    std::unique_ptr<print::PageCanvas> canvas = impresion.eligeImpresora();
    if (!canvas)
        return nullptr;
    canvas->setPaper(print::Paper::A4);
    fuenteCuerpo(*canvas);
    canvas->setOrientation(orientacion);
    return canvas;
}

Paginacion paginacion(int filas, int filasPorPagina)
{
    Paginacion pag;
    pag.cocientePaginas = cocientePaginas(filas, filasPorPagina);
    pag.totalPaginas = totalPaginas(pag.cocientePaginas);
    return pag;
}

} // namespace

QString cocientePaginas(int filas, int filasPorPagina)
{
    // Guards the division; totalPaginas() turns this text into 0 pages.
    if (filasPorPagina <= 0)
        return QStringLiteral("00.00");
    // With 43 rows a page a single leftover row is 1/43, or ".02", so rounding to two decimals
    // does not hide it. A page of more than 200 rows could lose one that way.
    const QString texto = QString::number(double(filas) / filasPorPagina, 'f', 2);
    const qsizetype punto = texto.indexOf(QLatin1Char('.'));
    // Pads the integer part to two digits: in "1.02" the point is at 1, so one zero is added and
    // the text becomes "01.02". For "12.50" the point is at 2 and nothing is added.
    return texto.rightJustified(texto.size() + qMax<qsizetype>(0, 2 - punto), QLatin1Char('0'));
}

int totalPaginas(const QString &cociente)
{
    const qsizetype punto = cociente.indexOf(QLatin1Char('.'));
    const QString entera = punto < 0 ? cociente : cociente.left(punto);
    const QString decimales = punto < 0 ? QString() : cociente.mid(punto + 1);
    int paginas = entera.toInt();
    // Decimals other than "00" mean a partly filled last page. "01.02" gives 1 + 1 = 2 pages,
    // while "02.00" stays at 2.
    if (!decimales.isEmpty() && decimales != QLatin1String("00"))
        ++paginas;
    return paginas;
}

QString numeroSolo(qint64 numero)
{
    return numero < 0 ? QString::number(numero) : QLatin1Char(' ') + QString::number(numero);
}

QString textoDe(const QVariant &valor)
{
    return valor.isNull() || !valor.isValid() ? QString() : valor.toString();
}

void escribe(print::PageCanvas &canvas, double x, double y, const QString &texto)
{
    canvas.setCurrentX(x);
    canvas.setCurrentY(y);
    canvas.printText(texto);
}

Marco marcoVertical(bool reglaPie)
{
    Marco m;
    m.reglaPie = reglaPie;
    return m;
}

Marco marcoApaisado()
{
    // Every default of the portrait frame is replaced. The footer rule has to be off because its y
    // is fixed at 258, below this frame's bottom at 195.
    Marco m;
    m.orientacion = print::Orientation::Landscape;
    m.derecha = 285;
    m.abajo = 195;
    m.xPagina = 255;
    m.xTitulo = 115;
    m.xFecha = 255;
    m.reglaPie = false;
    m.umbral = 165;
    return m;
}

QString fechaDeHoy()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

void encabezadoSuperior(print::PageCanvas &canvas, const Marco &marco, const Encabezado &textos,
                        Paginacion &pag)
{
    // Sets the body font at the start too, so that a header does not depend on what the previous
    // page left set.
    fuenteCuerpo(canvas);
    canvas.line(10, 15, marco.derecha, 15);
    canvas.line(10, 15, 10, marco.abajo);
    canvas.line(marco.derecha, 15, marco.derecha, marco.abajo);

    pag.filaY = 18;
    escribe(canvas, 12, pag.filaY, Module1::nombreFilial());
    // The page number is read from the canvas, so a header must be drawn after newPage(). The
    // total was worked out before the first page.
    escribe(canvas, marco.xPagina, pag.filaY,
            res(421) + QString::number(canvas.page()) + QLatin1Char('/')
                + QString::number(pag.totalPaginas));

    pag.filaY = 21;
    canvas.setFontSize(12);
    canvas.setUnderline(true);
    escribe(canvas, marco.xTitulo, pag.filaY, textos.titulo);
    // Undoes the 12 points and the underline of the title before the filter line, the headings and
    // the rows.
    fuenteCuerpo(canvas);

    pag.filaY = 26;
    escribe(canvas, 12, pag.filaY, textos.filtro);
    escribe(canvas, marco.xFecha, pag.filaY, textos.fecha);
    canvas.line(10, 30, marco.derecha, 30);
}

void encabezadoInferior(print::PageCanvas &canvas, const Marco &marco)
{
    canvas.line(10, 40, marco.derecha, 40);
    if (marco.reglaPie)
        canvas.line(10, 258, marco.derecha, 258);
    canvas.line(10, marco.abajo, marco.derecha, marco.abajo);
}

void encabezadoLista(print::PageCanvas &canvas, const Marco &marco, const Encabezado &textos,
                     const std::vector<Titulo> &columnas, Paginacion &pag)
{
    encabezadoSuperior(canvas, marco, textos, pag);
    pag.filaY = 35;
    for (const Titulo &t : columnas)
        escribe(canvas, t.x, pag.filaY, t.texto);
    encabezadoInferior(canvas, marco);
}

bool ejecutaLista(Impresion &impresion, const ReporteLista &reporte)
{
    if (reporte.filas <= 0) {
        // The prospects list has no message of its own: its window refuses
        // an empty list before it opens the dialog.
        if (!reporte.mensajeVacio.isEmpty())
            ui::msgBox(reporte.mensajeVacio);
        return false;
    }
    Paginacion pag = paginacion(reporte.filas, reporte.filasPorPagina);
    std::unique_ptr<print::PageCanvas> canvas = preparaImpresora(impresion, reporte.marco.orientacion);
    if (!canvas)
        return false;

    auto empiezaPagina = [&] {
        reporte.encabezado(*canvas, pag);
        // Replaces whatever position the report's header procedure left in filaY.
        pag.filaY = 37;
        // The header ends with the rule at the bottom of the frame. Without this reset the current
        // y would still be there, past the threshold, and every row would start a new page.
        canvas->setCurrentY(37);
    };
    empiezaPagina();
    for (int fila = 0; fila < reporte.filas; ++fila) {
        // Tested before the row is printed, so a new page starts only when a row is waiting for it
        // and the last page is never empty.
        if (canvas->currentY() >= reporte.marco.umbral) {
            canvas->newPage();
            empiezaPagina();
        }
        // The first row of a page lands at 37 plus the pitch, which is 42 with the default of 5.
        pag.filaY += reporte.paso;
        reporte.fila(*canvas, pag, fila);
    }
    // The footer may be left unset, but the header and row procedures are called without a test
    // and must be set.
    if (reporte.pie)
        reporte.pie(*canvas, pag);
    return impresion.terminaDocumento(*canvas);
}

bool ejecutaDosCopias(Impresion &impresion, const ReporteDosCopias &reporte)
{
    if (reporte.filas <= 0) {
        ui::msgBox(reporte.mensajeVacio);
        return false;
    }
    Paginacion pag = paginacion(reporte.filas, reporte.filasPorPagina);
    std::unique_ptr<print::PageCanvas> canvas =
        preparaImpresora(impresion, print::Orientation::Portrait);
    if (!canvas)
        return false;

    reporte.encabezado(*canvas, pag);
    int enPagina = 0;
    int yArriba = 37;
    int yAbajo = 175;
    for (int fila = 0; fila < reporte.filas; ++fila) {
        // With 15 rows a page, 30 rows give two pages and the 16th row opens the second. The last
        // page's totals are left to the call after the loop.
        if (enPagina == reporte.filasPorPagina) {
            // The totals belong to the page being closed, so they are printed before newPage().
            reporte.totales(*canvas, pag);
            enPagina = 0;
            yArriba = 37;
            yAbajo = 175;
            canvas->newPage();
            reporte.encabezado(*canvas, pag);
        }
        // Both halves move together: the 15th row of a page is at 37 + 75 = 112 above and 175 + 75
        // = 250 below.
        yArriba += 5;
        yAbajo += 5;
        reporte.fila(*canvas, pag, fila, yArriba, yAbajo);
        ++enPagina;
    }
    reporte.totales(*canvas, pag);
    return impresion.terminaDocumento(*canvas);
}

} // namespace printing
