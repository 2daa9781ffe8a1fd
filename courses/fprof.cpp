/*
 * Fits the teacher browser onto the shared frame: the constructor hands over a fixed layout, and
 * the overrides pass queries and detail on to fprof_datos. Only the selection rule moves the grid
 * itself. The frame calls it on a row change while Module1::seleccion is not empty, then fills the
 * detail for whichever row is current.
 */
#include "courses/fprof.h"

#include "courses/fprof_datos.h"
#include "platform/db/database.h"
#include "platform/ui/datagrid.h"
#include "program/Module1.h"
#include "resources/strings.h"

fprof::fprof() : Visor(QStringLiteral("fprof"), definicion()) {}

courses::Visor::Definicion fprof::definicion()
{
    courses::Visor::Definicion d;
    d.titulo = 297;
    d.tabla = QStringLiteral("maepro");
    d.columnas = {{res(281), 600}, {QString(9, QLatin1Char(' ')) + res(298), 2100}, {res(127), 1300},
                  {res(300), 1300}};
    // The box index, first in each entry, must match the one fprof_datos::detalle fills. Label
    // indexes are separate and may differ: box 12 has label 16, and box 16 has label 12.
    d.cajas = {
        {0, 1680, 240, 1215, 315, 0, 120, res(281)},
        {10, 1680, 720, 2535, 315, 10, 120, res(298)},
        {2, 1680, 1215, 2535, 315, 2, 120, res(120)},
        {1, 1680, 1695, 3135, 315, 1, 120, res(276)},
        {6, 1680, 2175, 1215, 315, 6, 120, res(119)},
        {8, 1680, 2670, 1335, 315, 8, 120, res(126)},
        {12, 1680, 3150, 1695, 315, 16, 120, res(127)},
        {16, 1680, 3630, 1695, 315, 12, 120, res(300)},
        {5, 1680, 4125, 3135, 315, 5, 120, res(271)},
        {11, 1680, 4605, 3975, 315, 11, 120, res(141)},
        {18, 1680, 5085, 3975, 315, 31, 120, res(142)},
        {3, 1680, 5580, 3975, 315, 3, 120, res(143)},
        {4, 8160, 1695, 1095, 315, 4, 6360, res(283)},
        {7, 8160, 2175, 1095, 315, 7, 6360, res(135)},
        {9, 8160, 2670, 1095, 315, 9, 6360, res(156)},
        {13, 6480, 3150, 2775, 315, 13, 5400, res(302)},
        {14, 8160, 3630, 1095, 315, 14, 6360, res(303)},
    };
    return d;
}

QString fprof::consultaInicial() const
{
    return fprof_datos::consultaInicial();
}

std::optional<QString> fprof::consultaOrdenada(int columna) const
{
    return fprof_datos::consultaOrdenada(columna);
}

// The selection is a course number: the browser goes to that course's teacher.
void fprof::aplicaSeleccion()
{
    const std::optional<qint32> nrocur = visor_datos::leeSeleccionLarga(Module1::seleccion);
    if (!nrocur)
        return;
    // Done before the lookup, so an unknown course or teacher leaves the grid on its first row.
    DBGrid1->setCurrentRow(0);
    if (const std::optional<qint64> codpro = fprof_datos::profesorDelCurso(*Module1::baseDatos, *nrocur))
        posicionaEn(QStringLiteral("codigo"), *codpro);
    // Cleared even when no teacher was found; otherwise each later row change would go back to row
    // 0.
    Module1::seleccion.clear();
}

visor_datos::Detalle fprof::detalle(const db::TableRecordset &tabla)
{
    return fprof_datos::detalle(tabla);
}
