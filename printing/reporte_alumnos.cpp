#include "printing/reporte_alumnos.h"

#include "platform/ui/datagrid_format.h"
#include "platform/ui/form.h"
#include "printing/impresion.h"
#include "printing/marco_lista.h"
#include "resources/strings.h"

namespace printing {

namespace {

void celda(print::PageCanvas &canvas, double x, double y, const QString &texto)
{
    canvas.setCurrentX(x);
    canvas.setCurrentY(y);
    canvas.printText(texto);
}

QString texto(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

} // namespace

void imprimeAlumnos(Impresion &impresion, const FuenteAlumnos &fuente)
{
    ReporteLista reporte;
    reporte.filas = fuente.cantidadAlumnos();
    reporte.mensajeVacio = res(480);
    reporte.marco = marcoVertical(true);
    reporte.filasPorPagina = 43;
    reporte.encabezado = [&fuente](print::PageCanvas &canvas, Paginacion &pag) {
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
        celda(canvas, 12, y, codigo.isNull() ? QString() : numeroSolo(codigo.toLongLong()));
        celda(canvas, 25, y, texto(valor(1)).left(12) + QLatin1Char('-') + texto(valor(2)).left(15));
        celda(canvas, 82, y, texto(valor(4)).left(15));
        const QVariant nacimiento = valor(5);
        celda(canvas, 107, y,
              nacimiento.isNull() ? QString() : ui::formatValue(nacimiento, QStringLiteral("dd/mm/yyyy")));
        celda(canvas, 124, y, texto(valor(7)).left(23));
        celda(canvas, 155, y, texto(valor(3)).left(23));
        const QString estado = texto(valor(6));
        celda(canvas, 196, y, estado == QLatin1String("A") ? QString() : estado.left(1));
    };
    reporte.pie = [&fuente](print::PageCanvas &canvas, Paginacion &) {
        celda(canvas, 12, 260, fuente.textoTotalAlumnos());
    };
    ejecutaLista(impresion, reporte);
}

void imprimeAlumnos(Impresion &impresion)
{
    if (const auto *fuente = dynamic_cast<const FuenteAlumnos *>(ui::findForm(QStringLiteral("flistalum"))))
        imprimeAlumnos(impresion, *fuente);
}

} // namespace printing
