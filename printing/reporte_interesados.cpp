/*
 * Prints the list of interested people on a landscape grid, where each person has contact data, a
 * note and a cross in each available slot. The entry point fills a report record with callbacks
 * and passes it to the shared list printer. The header draws the grid and the row callback places
 * crosses in it, so both rely on the same 2 mm slot spacing. The source is held by reference and
 * must outlive the run.
 */
#include "printing/reporte_interesados.h"

#include "printing/impresion.h"
#include "printing/marco_lista.h"
#include "resources/strings.h"

namespace printing {

namespace {

// encabezadoInteresados: the landscape frame with the grid of the 72 slots.
void encabezadoInteresados(print::PageCanvas &canvas, Paginacion &pag, const FuenteInteresados &fuente)
{
    const Marco marco = marcoApaisado();
    encabezadoSuperior(canvas, marco,
                       {res(445),
                        lineaCursoInteresados(fuente.indiceFiltroInteresados(),
                                              fuente.textoFiltroInteresados()),
                        res(418) + fechaDeHoy()},
                       pag);
    escribe(canvas, 12, 32, res(446));
    escribe(canvas, 60, 32, res(271));
    escribe(canvas, 102, 32, res(127));
    escribe(canvas, 12, 36, QStringLiteral("Memo"));
    const double xDias[] = {148, 171, 193, 219, 242, 268};
    for (int d = 0; d < 6; ++d)
        escribe(canvas, xDias[d], 32, res(375 + d).toUpper());
    const char *periodos[] = {"MA", "ME", "TA", "NO"};
    // Positions for the first day; later days add 24 mm, which is 12 slots of 2 mm.
    const double xPeriodos[] = {142, 147.5, 154, 159.5};
    for (int d = 0; d < 6; ++d)
        for (int p = 0; p < 4; ++p)
            escribe(canvas, xPeriodos[p] + 24 * d, 36.5, QString::fromLatin1(periodos[p]));
    canvas.line(141, 30, 141, 171);
    canvas.line(10, 40, 285, 40);
    canvas.line(141, 36, 285, 36);
    for (int j = 0; j < 72; ++j) {
        // The height shows the rank of the rule: j = 12 starts a day at y 30, j = 15 a period at
        // 36, j = 16 a plain slot at 40. The line at j = 0 was already drawn in full above.
        const double arriba = (j != 0 && j % 12 == 0) ? 30 : (j != 0 && j % 3 == 0) ? 36 : 40;
        canvas.line(141 + 2 * j, arriba, 141 + 2 * j, 171);
    }
    canvas.line(10, 171, 285, 171);
    canvas.line(10, 195, 285, 195);
}

} // namespace

// Slots count from 1. From the third on, the mark sits 0.434 mm right of its slot's rule: k = 3
// gives 145.434 beside the rule at 145.
double xMarca(int k)
{
    if (k == 1)
        return 141;
    if (k == 2)
        return 143.267;
    return 139.434 + 2 * k;
}

QString lineaCursoInteresados(int indice, const QString &textoEntrada)
{
    // Entry 0 uses a fixed text. Otherwise the first six characters are skipped and up to 40 kept;
    // a shorter entry gives nothing.
    return res(419) + (indice == 0 ? res(547) : textoEntrada.mid(6, 40));
}

void imprimeInteresados(Impresion &impresion, const FuenteInteresados &fuente)
{
    ReporteLista reporte;
    reporte.filas = fuente.cantidadInteresados();
    reporte.marco = marcoApaisado();
    reporte.filasPorPagina = 13;
    reporte.encabezado = [&fuente](print::PageCanvas &canvas, Paginacion &pag) {
        encabezadoInteresados(canvas, pag, fuente);
    };
    reporte.fila = [&fuente](print::PageCanvas &canvas, Paginacion &pag, int fila) {
        auto campo = [&](const QString &nombre) { return textoDe(fuente.campoInteresado(fila, nombre)); };
        const double y = pag.filaY;
        escribe(canvas, 12, y, campo(QStringLiteral("nomint")));
        canvas.setFontSize(7);
        escribe(canvas, 60, y + 0.5, campo(QStringLiteral("emaint")));
        // Back to 8 points after the smaller e-mail, or the telephone and crosses would shrink as
        // well.
        canvas.setFontSize(8);
        escribe(canvas, 102, y, campo(QStringLiteral("telint")));
        for (int k = 1; k <= kFranjas; ++k)
            if (fuente.disponibleEn(fila, k))
                escribe(canvas, xMarca(k), y, QStringLiteral("x"));
        // Each person takes two lines, so the shared position moves on here for the note.
        pag.filaY += 5;
        const double y2 = pag.filaY;
        QString nota = campo(QStringLiteral("memo")).trimmed();
        // A note of 70 characters prints its first 64 and three dots.
        if (nota.size() > 64)
            nota = nota.left(64) + QStringLiteral("...");
        escribe(canvas, 12, y2, nota);
        canvas.setCurrentX(10);
        canvas.setCurrentY(y2 + 4);
        canvas.lineTo(285, y2 + 4);
    };
    const int cantidad = reporte.filas;
    reporte.pie = [&fuente, cantidad](print::PageCanvas &canvas, Paginacion &) {
        escribe(canvas, 12, 173, QStringLiteral("Tot. Int.: ") + QString::number(cantidad));
        canvas.setFontSize(7);
        const QStringList lineas = fuente.lineasConteo();
        // Six lines to a column: i = 7 goes to x 55.7, y 176.5. The sixth line is at 190.5, above
        // the rule at 195.
        for (int i = 0; i < lineas.size(); ++i)
            escribe(canvas, 35 + 20.7 * (i / 6), 173 + 3.5 * (i % 6), lineas[i]);
        canvas.setFontSize(8);
    };
    ejecutaLista(impresion, reporte);
}

void imprimeInteresados(Impresion &impresion)
{
    if (const auto *fuente = impresion.fuente<FuenteInteresados>())
        imprimeInteresados(impresion, *fuente);
}

} // namespace printing
