/*
 * Prints the attendance sheet in a partial and a complete form from one shared routine. The public
 * procedures differ in the flag `completa`, which decides the title, the extra column line, the
 * amounts and the footer items. imprimeAsistencia() builds the report and ejecutaLista() runs it,
 * reading rows, amounts and labels from FuenteAsistencia as it prints.
 */
#include "printing/reporte_asistencia.h"

#include "platform/ui/datagrid_format.h"
#include "printing/impresion.h"
#include "printing/marco_lista.h"
#include "resources/strings.h"

namespace printing {

namespace {

// An amount starts at its column's x; one that would cross the frame's right
// side moves left just enough. It is never cut.
void importe(print::PageCanvas &canvas, double x, double y, const QVariant &valor)
{
    // A missing amount leaves its place blank instead of showing a zero.
    if (valor.isNull() || !valor.isValid())
        return;
    const QString t = ui::formatValue(valor, QStringLiteral("###0.00"));
    // An amount 16 mm wide meant for x 184 moves to 198 - 16 = 182; one 10 mm wide could start as
    // late as 188 and stays at 184.
    escribe(canvas, qMin(x, 198 - canvas.textWidth(t)), y, t);
}

void encabezadoAsistencia(print::PageCanvas &canvas, Paginacion &pag, const FuenteAsistencia &fuente,
                          bool completa)
{
    const Marco marco = marcoVertical(true);
    encabezadoSuperior(canvas, marco,
                       {res(completa ? 420 : 417), res(419) + fuente.textoCursoAsistencia(),
                        res(418) + fuente.textoFechaAsistencia()},
                       pag);
    // The column lines run from the rule under the title band to the footer rule at 258, whatever
    // the number of rows, so they are drawn with the header.
    canvas.line(104, 30, 104, 258);
    canvas.line(117, 30, 117, 258);
    if (completa)
        canvas.line(157, 30, 157, 258);
    pag.filaY = 35;
    escribe(canvas, 12, 35, res(281));
    escribe(canvas, 35, 35, res(274));
    escribe(canvas, 70, 35, res(275));
    escribe(canvas, 105, 35, res(329));
    if (completa) {
        escribe(canvas, 127, 35, res(289));
        escribe(canvas, 165, 35, res(476));
        escribe(canvas, 185, 35, res(477));
    } else {
        escribe(canvas, 145, 35, res(289));
    }
    encabezadoInferior(canvas, marco);
    pag.filaY = 40;
}

void imprimeAsistencia(Impresion &impresion, const FuenteAsistencia &fuente, bool completa)
{
    ReporteLista reporte;
    reporte.filas = fuente.filasLista();
    reporte.mensajeVacio = res(472);
    reporte.marco = marcoVertical(true);
    reporte.filasPorPagina = 43;
    // `completa` is captured by value and the source by reference; ejecutaLista() returns before
    // either goes out of scope.
    reporte.encabezado = [&fuente, completa](print::PageCanvas &canvas, Paginacion &pag) {
        encabezadoAsistencia(canvas, pag, fuente, completa);
    };
    reporte.fila = [&fuente, completa](print::PageCanvas &canvas, Paginacion &pag, int fila) {
        const double y = pag.filaY;
        const QVariant codigo = fuente.valorLista(fila, 0);
        escribe(canvas, 12, y, codigo.isNull() ? QString() : numeroSolo(codigo.toLongLong()));
        escribe(canvas, 25, y, textoDe(fuente.valorLista(fila, 1)).left(19));
        escribe(canvas, 60, y, textoDe(fuente.valorLista(fila, 2)).left(23));
        // In the partial sheet the columns from x 104 on get headings but no values.
        if (completa) {
            const QVariant asiste = fuente.valorLista(fila, 3);
            // Just the value 1 selects text 158; a missing value or any other number gives 159.
            escribe(canvas, 109, y, res(!asiste.isNull() && asiste.toInt() == 1 ? 158 : 159));
            // The amounts are looked up by student code, so a row without one has none.
            if (!codigo.isNull()) {
                importe(canvas, 164, y, fuente.importeMes(codigo.toLongLong()));
                importe(canvas, 184, y, fuente.importeCurso(codigo.toLongLong()));
            }
        }
        // This rule is the row's last output and so sets the current y that the page break tests.
        // The 42nd row, at 247, ends at 251 and the page goes on; the 43rd, at 252, ends at 256,
        // past the threshold of 255.
        canvas.line(10, y + 4, 198, y + 4);
    };
    reporte.pie = [&fuente, completa](print::PageCanvas &canvas, Paginacion &) {
        // `titulo` is a resource number and `etiqueta` the index of the window's label. The
        // indexes do not follow the order across the page: 5 is printed to the left of 4.
        auto item = [&](double x, int titulo, int etiqueta) {
            escribe(canvas, x, 260, res(titulo) + QStringLiteral(": ") + fuente.etiquetaAsistencia(etiqueta));
        };
        item(12, 333, 0);
        if (completa) {
            item(42, 336, 1);
            item(72, 337, 2);
            item(137, 340, 5);
            item(170, 339, 4);
        }
    };
    ejecutaLista(impresion, reporte);
}

} // namespace

void imprimeAsistenciaParcial(Impresion &impresion, const FuenteAsistencia &fuente)
{
    imprimeAsistencia(impresion, fuente, false);
}

void imprimeAsistenciaCompleta(Impresion &impresion, const FuenteAsistencia &fuente)
{
    imprimeAsistencia(impresion, fuente, true);
}

void imprimeAsistenciaParcial(Impresion &impresion)
{
    // Without an attendance source in the request nothing is printed and no message appears.
    if (const auto *fuente = impresion.fuente<FuenteAsistencia>())
        imprimeAsistenciaParcial(impresion, *fuente);
}

void imprimeAsistenciaCompleta(Impresion &impresion)
{
    if (const auto *fuente = impresion.fuente<FuenteAsistencia>())
        imprimeAsistenciaCompleta(impresion, *fuente);
}

} // namespace printing
