/*
 * Prints the student list by filling a ReporteLista and giving it to ejecutaLista(), which calls
 * back for each page header, each row and the footer. The callbacks read the window through
 * FuenteAlumnos while printing goes on, so the source must stay alive and unchanged until the run
 * ends. Texts are cut to a fixed number of characters to suit their columns.
 */
#include "printing/reporte_alumnos.h"

#include "platform/ui/datagrid_format.h"
#include "printing/impresion.h"
#include "printing/marco_lista.h"
#include "resources/strings.h"

namespace printing {

namespace {

} // namespace

void imprimeAlumnos(Impresion &impresion, const FuenteAlumnos &fuente)
{
    ReporteLista reporte;
    reporte.filas = fuente.cantidadAlumnos();
    reporte.mensajeVacio = res(480);
    reporte.marco = marcoVertical(true);
    reporte.filasPorPagina = 43;
    reporte.encabezado = [&fuente](print::PageCanvas &canvas, Paginacion &pag) {
        // Built on the first header and kept for the life of the program, so the heading texts are
        // looked up once.
        static const std::vector<Titulo> columnas = {
            {12, res(281)}, {40, res(274) + QLatin1Char('-') + res(275)}, {87, res(127)},
            {107, res(466)}, {134, res(271)}, {171, res(141)}, {195, res(482).left(1) + QLatin1Char('.')},
        };
        encabezadoLista(canvas, marcoVertical(true),
                        {res(478), res(479) + fuente.textoFiltroAlumnos(), res(418) + fechaDeHoy()},
                        columnas, pag);
        pag.filaY = 40;
    };
    reporte.fila = [&fuente](print::PageCanvas &canvas, Paginacion &pag, int fila) {
        auto valor = [&](int columna) { return fuente.valorAlumno(fila, columna); };
        const double y = pag.filaY;
        const QVariant codigo = valor(0);
        // A missing code stays blank, because toLongLong() on a null value would print 0.
        escribe(canvas, 12, y, codigo.isNull() ? QString() : numeroSolo(codigo.toLongLong()));
        // At most 12 + 1 + 15 = 28 characters, between x 25 and the phone at 82. The hyphen is
        // printed even when a name is missing.
        escribe(canvas, 25, y, textoDe(valor(1)).left(12) + QLatin1Char('-') + textoDe(valor(2)).left(15));
        escribe(canvas, 82, y, textoDe(valor(4)).left(15));
        const QVariant nacimiento = valor(5);
        escribe(canvas, 107, y,
              nacimiento.isNull() ? QString() : ui::formatValue(nacimiento, QStringLiteral("dd/mm/yyyy")));
        escribe(canvas, 124, y, textoDe(valor(7)).left(23));
        escribe(canvas, 155, y, textoDe(valor(3)).left(23));
        const QString estado = textoDe(valor(6));
        // State "A" leaves the column blank; any other state shows its first letter.
        escribe(canvas, 196, y, estado == QLatin1String("A") ? QString() : estado.left(1));
    };
    reporte.pie = [&fuente](print::PageCanvas &canvas, Paginacion &) {
        escribe(canvas, 12, 260, fuente.textoTotalAlumnos());
    };
    ejecutaLista(impresion, reporte);
}

void imprimeAlumnos(Impresion &impresion)
{
    // A request with no source, or one of another kind, ends here without a message.
    if (const auto *fuente = impresion.fuente<FuenteAlumnos>())
        imprimeAlumnos(impresion, *fuente);
}

} // namespace printing
