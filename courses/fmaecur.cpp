/*
 * Sets up the browser over the maecur table on the Visor frame, with queries and detail texts
 * supplied by fmaecur_datos. It takes its starting course from Module1::seleccion, as a course
 * code. Unlike in fcursos, the detail needs nothing but the current table record.
 */
#include "courses/fmaecur.h"

#include "courses/fmaecur_datos.h"
#include "program/Module1.h"
#include "resources/strings.h"

fmaecur::fmaecur() : Visor(QStringLiteral("fmaecur"), definicion()) {}

courses::Visor::Definicion fmaecur::definicion()
{
    courses::Visor::Definicion d;
    d.titulo = 280;
    d.tabla = QStringLiteral("maecur");
    // The nine blanks only push the heading to the right inside its wide column.
    d.columnas = {{res(281), 600}, {QString(9, QLatin1Char(' ')) + res(282), 3100}, {res(283), 600},
                  {res(290), 600}};
    // Box numbers hold for this browser alone: caption 629 is on box 7 here and on box 1 in
    // fcursos, so keys cannot be copied from one detail to the other.
    d.cajas = {
        {0, 1680, 240, 975, 315, 0, 120, res(281)},
        {10, 1680, 675, 1215, 315, 10, 120, res(283)},
        {7, 1680, 1125, 2520, 315, 7, 120, res(629)},
        {1, 1680, 1560, 4935, 315, 1, 120, res(282)},
        {2, 1680, 2040, 7695, 1515, 2, 120, res(284), true},
        {6, 2280, 3720, 1335, 315, 6, 120, res(285)},
        {8, 2280, 4200, 1335, 315, 8, 120, res(286)},
        {12, 2280, 4680, 1335, 315, 16, 120, res(287)},
        {16, 2280, 5160, 1335, 315, 12, 120, res(288)},
        {5, 1680, 5640, 5775, 315, 5, 120, res(289)},
        {11, 6600, 3720, 1695, 315, 11, 5040, res(290)},
        {18, 6600, 4200, 1215, 315, 31, 5040, res(394)},
        {3, 6600, 4680, 1215, 315, 3, 5040, res(292)},
        {4, 6600, 5160, 1215, 315, 4, 5040, res(293)},
    };
    return d;
}

QString fmaecur::consultaInicial() const
{
    return fmaecur_datos::consultaInicial();
}

std::optional<QString> fmaecur::consultaOrdenada(int columna) const
{
    return fmaecur_datos::consultaOrdenada(columna);
}

void fmaecur::aplicaSeleccion()
{
    // The code is read into 16 bits, at most 32767, where fcursos reads its course number into 32.
    const std::optional<qint16> codcur = visor_datos::leeSeleccionCorta(Module1::seleccion);
    if (!codcur)
        return;
    posicionaEn(QStringLiteral("codcur"), int(*codcur));
    // Cleared whether or not a row was found, since the outcome of posicionaEn() is not looked at;
    // the early return above leaves the text in place.
    Module1::seleccion.clear();
}

visor_datos::Detalle fmaecur::detalle(const db::TableRecordset &tabla)
{
    return fmaecur_datos::detalle(tabla);
}
