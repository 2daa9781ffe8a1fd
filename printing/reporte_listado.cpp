/*
 * Prints the rows of a FuenteListado as attendance, collections or two-copy collections pages.
 * Each report fills a ReporteLista or ReporteDosCopias with the row count, the text for an empty
 * listing and callbacks for header, rows and footer, then hands it to ejecutaLista or
 * ejecutaDosCopias. The callbacks hold the source by reference and read it as they draw, so it
 * must outlive the run. Both collections reports share their titles, filter line and row cells, so
 * a change to those helpers shows in both.
 */
#include "printing/reporte_listado.h"

#include "platform/ui/datagrid_format.h"
#include "printing/impresion.h"
#include "printing/marco_lista.h"
#include "program/Module1.h"
#include "resources/strings.h"

namespace printing {

namespace {

// A number's text as it comes, without a blank: cut by characters.
QString numeroCortado(const QVariant &v, int largo)
{
    // A null would convert to 0, so it is tested first and gives an empty text. The cut keeps the
    // leading digits: 12345678 with `largo` 7 prints 1234567.
    return v.isNull() || !v.isValid() ? QString() : QString::number(v.toLongLong()).left(largo);
}

QString tituloCobranzas()
{
    // An "&" marks a shortcut key in a caption; on paper it would print as a character.
    return res(635).remove(QLatin1Char('&'));
}

// The detailed type adds two columns. Each title carries its own x, so the order here does not
// matter, but filaCobranzas has its own x for the cells: a column moved here has to be moved there
// too.
std::vector<Titulo> titulosCobranzas(bool detallado)
{
    std::vector<Titulo> t;
    if (detallado) {
        t.push_back({15, res(332)});
        t.push_back({100, res(282)});
    }
    t.push_back({35, res(281)});
    t.push_back({55, res(274) + QLatin1Char('-') + res(275)});
    t.push_back({145, res(281)});
    t.push_back({180, res(474)});
    return t;
}

// The cells of a collections row at y.
void filaCobranzas(print::PageCanvas &canvas, const FuenteListado &fuente, int fila, double y,
                   bool detallado)
{
    auto campo = [&](const char *nombre) { return fuente.campoListado(fila, QString::fromLatin1(nombre)); };
    if (detallado) {
        escribe(canvas, 13, y, textoDe(fuente.primeraColumnaListado(fila)));
        // The cuts keep neighbouring columns apart: the description has from x 95 to the payment
        // code at 148, the name from 50 to 95.
        escribe(canvas, 95, y, textoDe(campo("descrip")).left(25));
    }
    escribe(canvas, 35, y, numeroCortado(campo("codalu"), 7));
    escribe(canvas, 50, y, textoDe(campo("nom")).left(22));
    escribe(canvas, 148, y, numeroCortado(campo("codpag"), 40));
    const QVariant impo = campo("impo");
    // A null amount stays blank, while a real zero goes through the "0.00" format.
    const QString importe = impo.isNull() ? QString() : ui::formatValue(impo, QStringLiteral("0.00"));
    // The start moves left 1.5 for each character so that amounts end together: 4 characters start
    // at 188, 7 at 183.5.
    escribe(canvas, xImporte(importe.size()), y, importe);
}

} // namespace

QString lineaFiltroCobranzas(const FuenteListado &fuente)
{
    // The " - " is added even when the user filter is hidden, and the line then ends with it.
    QString linea = res(479) + fuente.textoCursoListado() + QStringLiteral(" - ");
    if (fuente.usuarioVisibleListado())
        linea += fuente.etiquetaUsuarioListado() + QStringLiteral(": ") + fuente.textoUsuarioListado();
    return linea;
}

void imprimeAsistenciaCurso(Impresion &impresion, const FuenteListado &fuente)
{
    ReporteLista reporte;
    reporte.filas = fuente.filasListado();
    reporte.mensajeVacio = res(636);
    reporte.marco = marcoVertical(true);
    reporte.encabezado = [&fuente](print::PageCanvas &canvas, Paginacion &pag) {
        std::vector<Titulo> t;
        if (fuente.listadoDetallado())
            t.push_back({15, res(332)});
        t.push_back({35, res(281)});
        t.push_back({75, res(274) + QLatin1Char('-') + res(275)});
        t.push_back({140, res(329)});
        // The course column appears only with the filter on all courses; otherwise the filter line
        // above already names the course. The row callback repeats this test, and the two must
        // agree.
        if (fuente.indiceCursoListado() == 0)
            t.push_back({165, res(477)});
        encabezadoLista(canvas, marcoVertical(true),
                        {res(413), res(479) + fuente.textoCursoListado(), res(418) + fechaDeHoy()}, t, pag);
        // Sets where the rows begin, below the titles. The row callback reads pag.filaY but does
        // not advance it.
        pag.filaY = 40;
    };
    reporte.fila = [&fuente](print::PageCanvas &canvas, Paginacion &pag, int fila) {
        const double y = pag.filaY;
        auto campo = [&](const char *nombre) { return fuente.campoListado(fila, QString::fromLatin1(nombre)); };
        const bool detallado = fuente.listadoDetallado();
        if (detallado)
            escribe(canvas, 13, y, textoDe(fuente.primeraColumnaListado(fila)));
        escribe(canvas, 35, y, numeroCortado(campo("codalu"), 7));
        escribe(canvas, 55, y, textoDe(campo("nom")).left(40));
        if (detallado) {
            const QVariant asiste = campo("asiste");
            // Only a stored 0 prints "No"; a null or any other number prints "Si".
            escribe(canvas, 145, y, !asiste.isNull() && asiste.toInt() == 0 ? QStringLiteral("No") : QStringLiteral("Si"));
        } else {
            // In the summary type the same column holds the number of classes attended; a null sum
            // stays blank instead of passing for 0.
            const QVariant suma = campo("sumasist");
            escribe(canvas, 145, y, suma.isNull() ? QString() : numeroSolo(suma.toLongLong()));
        }
        if (fuente.indiceCursoListado() == 0) {
            const QVariant curso = campo("nrocur");
            escribe(canvas, 165, y, curso.isNull() ? QString() : numeroSolo(curso.toLongLong()));
        }
    };
    reporte.pie = [&fuente](print::PageCanvas &canvas, Paginacion &) {
        escribe(canvas, 12, 260, fuente.etiquetaListado(5));
        escribe(canvas, 70, 260, fuente.etiquetaListado(9));
        escribe(canvas, 130, 260, fuente.etiquetaListado(8));
    };
    ejecutaLista(impresion, reporte);
}

void imprimeCobranzas(Impresion &impresion, const FuenteListado &fuente)
{
    // Read once and captured by value, so titles and rows follow the same listing type through the
    // whole run.
    const bool detallado = fuente.listadoDetallado();
    ReporteLista reporte;
    reporte.filas = fuente.filasListado();
    reporte.mensajeVacio = res(636);
    reporte.marco = marcoVertical(true);
    reporte.encabezado = [&fuente, detallado](print::PageCanvas &canvas, Paginacion &pag) {
        encabezadoLista(canvas, marcoVertical(true),
                        {tituloCobranzas(), lineaFiltroCobranzas(fuente), res(418) + fechaDeHoy()},
                        titulosCobranzas(detallado), pag);
        pag.filaY = 40;
    };
    reporte.fila = [&fuente, detallado](print::PageCanvas &canvas, Paginacion &pag, int fila) {
        filaCobranzas(canvas, fuente, fila, pag.filaY, detallado);
    };
    // The totals sit at fixed heights, 260 and 265, however many rows the page holds.
    reporte.pie = [&fuente](print::PageCanvas &canvas, Paginacion &) {
        escribe(canvas, 12, 260, fuente.etiquetaListado(5));
        escribe(canvas, 70, 260, fuente.etiquetaListado(9));
        escribe(canvas, 130, 260, fuente.etiquetaListado(8));
        escribe(canvas, 130, 265, fuente.etiquetaListado(22));
        escribe(canvas, 170, 260, fuente.etiquetaListado(6));
        escribe(canvas, 160, 265, fuente.etiquetaListado(25));
    };
    ejecutaLista(impresion, reporte);
}

void imprimeCobranzasDuplicado(Impresion &impresion, const FuenteListado &fuente)
{
    const bool detallado = fuente.listadoDetallado();
    ReporteDosCopias reporte;
    reporte.filas = fuente.filasListado();
    reporte.mensajeVacio = res(636);
    // Fifteen rows have to fit between the titles' rule and the totals' rule of a half: 123 - 40 =
    // 83 above and 258 - 175 = 83 below, about 5.5 for each row. Raising the number means moving
    // those rules.
    reporte.filasPorPagina = 15;
    reporte.encabezado = [&fuente, detallado](print::PageCanvas &canvas, Paginacion &pag) {
        // Each half: its own frame and header; the lower half's places are
        // its own, not the upper half's moved down.
        struct Mitad
        {
            double arriba, abajo, yFilial, yTitulo, yMarca, yFiltro, yRegla, yTitulos, yReglaTitulos, yReglaTotales;
            const char *marca;
        };
        const Mitad mitades[] = {{15, 135, 18, 21, 22, 26, 30, 35, 40, 123, "ORIGINAL"},
                                 {150, 270, 152, 156, 156, 161, 165, 170, 175, 258, "DUPLICADO"}};
        // Built once, since both halves belong to the same sheet and show the same page number.
        const QString pagina = res(421) + QString::number(canvas.page()) + QLatin1Char('/')
                               + QString::number(pag.totalPaginas);
        for (const Mitad &m : mitades) {
            // Font and underline stay set on the canvas, so each half starts by setting them and
            // puts them back after its larger, underlined title.
            canvas.setFontName(QStringLiteral("Arial"));
            canvas.setFontSize(8);
            canvas.setUnderline(false);
            canvas.line(10, m.arriba, 198, m.arriba);
            canvas.line(10, m.arriba, 10, m.abajo);
            canvas.line(198, m.arriba, 198, m.abajo);
            escribe(canvas, 12, m.yFilial, Module1::nombreFilial());
            escribe(canvas, 170, m.yFilial, pagina);
            canvas.setFontSize(12);
            canvas.setUnderline(true);
            escribe(canvas, 85, m.yTitulo, tituloCobranzas());
            canvas.setFontSize(8);
            canvas.setUnderline(false);
            // pag.filaY follows the drawing down the page and ends at 175, the lower half's
            // titles' rule. The row callback ignores it and uses the two heights it is given.
            pag.filaY = int(m.yFiltro);
            escribe(canvas, 12, m.yFiltro, lineaFiltroCobranzas(fuente));
            escribe(canvas, 170, m.yMarca, QString::fromLatin1(m.marca));
            escribe(canvas, 170, m.yFiltro, res(418) + fechaDeHoy());
            pag.filaY = int(m.yRegla);
            canvas.line(10, m.yRegla, 198, m.yRegla);
            pag.filaY = int(m.yTitulos);
            for (const Titulo &t : titulosCobranzas(detallado))
                escribe(canvas, t.x, m.yTitulos, t.texto);
            pag.filaY = int(m.yReglaTitulos);
            canvas.line(10, m.yReglaTitulos, 198, m.yReglaTitulos);
            canvas.line(10, m.yReglaTotales, 198, m.yReglaTotales);
            canvas.line(10, m.abajo, 198, m.abajo);
        }
    };
    // One listing row is drawn twice with the same cells, so the two copies cannot differ in
    // content.
    reporte.fila = [&fuente, detallado](print::PageCanvas &canvas, Paginacion &, int fila, int yArriba,
                                        int yAbajo) {
        filaCobranzas(canvas, fuente, fila, yArriba, detallado);
        filaCobranzas(canvas, fuente, fila, yAbajo, detallado);
    };
    reporte.totales = [&fuente](print::PageCanvas &canvas, Paginacion &) {
        // Each line of totals lies 2 below its half's totals' rule, at 123 and 258.
        for (double y : {125.0, 260.0}) {
            escribe(canvas, 12, y, fuente.etiquetaListado(5));
            escribe(canvas, 130, y, fuente.etiquetaListado(8));
        }
    };
    ejecutaDosCopias(impresion, reporte);
}

void imprimeListado(Impresion &impresion)
{
    // A source of another type gives a null pointer, and then nothing is printed.
    if (const auto *fuente = impresion.fuente<FuenteListado>()) {
        if (fuente->modoCobranzas())
            imprimeCobranzas(impresion, *fuente);
        else
            imprimeAsistenciaCurso(impresion, *fuente);
    }
}

void imprimeCobranzasDuplicado(Impresion &impresion)
{
    // The mode is not asked here, unlike in imprimeListado, so the listing must already hold the
    // collections' columns when this is called.
    if (const auto *fuente = impresion.fuente<FuenteListado>())
        imprimeCobranzasDuplicado(impresion, *fuente);
}

} // namespace printing
