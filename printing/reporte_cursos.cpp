/*
 * Describes the course list to the shared list printer and starts it. The entry point fills a
 * report record with the row count, the page frame and three callbacks for header, row and footer,
 * which draw from the source while the list runs. The callbacks hold the source by reference, so
 * it must stay alive until the run ends.
 */
#include "printing/reporte_cursos.h"

#include "platform/ui/datagrid_format.h"
#include "printing/impresion.h"
#include "printing/marco_lista.h"
#include "resources/strings.h"

namespace printing {

namespace {

// A missing value prints nothing, whatever the format.
QString formato(const QVariant &valor, const QString &patron)
{
    // Tested before formatting, so that an empty date or code leaves its cell blank.
    if (valor.isNull() || !valor.isValid())
        return {};
    return ui::formatValue(valor, patron);
}

// encabezadoCursos: the portrait header with the course filter and today's date.
void encabezadoCursos(print::PageCanvas &canvas, Paginacion &pag, const FuenteCursos &fuente)
{
    // Pairs of x position and caption. Being static, the captions are looked up once, at the first
    // header printed.
    static const std::vector<Titulo> columnas = {
        {14, res(122)}, {22, res(389)}, {42, res(282)}, {72, res(283)}, {85, res(435)},
        {100, res(436)}, {123, res(170)}, {153, res(438)}, {167, res(175)},
    };
    encabezadoLista(canvas, marcoVertical(false),
                    {res(465), res(419) + fuente.textoFiltroCurso(), fechaDeHoy()}, columnas, pag);
}

} // namespace

void imprimeCursos(Impresion &impresion, const FuenteCursos &fuente)
{
    ReporteLista reporte;
    reporte.filas = fuente.cantidadFilas();
    reporte.mensajeVacio = res(473);
    // The header callback draws with the same frame arguments; change both together.
    reporte.marco = marcoVertical(false);
    reporte.filasPorPagina = 43;
    reporte.encabezado = [&fuente](print::PageCanvas &canvas, Paginacion &pag) {
        encabezadoCursos(canvas, pag, fuente);
    };
    reporte.fila = [&fuente](print::PageCanvas &canvas, Paginacion &pag, int fila) {
        auto valor = [&](int columna) { return fuente.valorCurso(fila, columna); };
        // The row takes a single line and leaves pag.filaY unchanged.
        const double y = pag.filaY;
        escribe(canvas, 12, y, formato(valor(0), QStringLiteral("0000")));
        escribe(canvas, 22, y, formato(valor(1), QStringLiteral("000")));
        // Cut to 22 characters because the next column begins at x 75; the last column is cut to
        // 17 likewise.
        escribe(canvas, 32, y, textoDe(valor(2)).left(22));
        escribe(canvas, 75, y, textoDe(valor(3)));
        escribe(canvas, 85, y, formato(valor(4), QStringLiteral("dd/mm/yy")));
        escribe(canvas, 99, y, formato(valor(5), QStringLiteral("dd/mm/yy")));
        escribe(canvas, 113, y, textoDe(valor(6)));
        escribe(canvas, 154, y, formato(valor(7), QStringLiteral("000")));
        escribe(canvas, 165, y, textoDe(valor(8)).left(17));
    };
    const int cantidad = reporte.filas;
    // The count is copied into the callback, so the footer does not depend on the report record.
    reporte.pie = [cantidad](print::PageCanvas &canvas, Paginacion &) {
        escribe(canvas, 22, 260, res(440) + QLatin1Char(' ') + QString::number(cantidad));
    };
    ejecutaLista(impresion, reporte);
}

void imprimeCursos(Impresion &impresion)
{
    if (const auto *fuente = impresion.fuente<FuenteCursos>())
        imprimeCursos(impresion, *fuente);
}

} // namespace printing
