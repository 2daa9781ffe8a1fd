/*
 * Describes the course-instance browser to the Visor frame and gives the frame what it asks for.
 * The constructor passes definicion() (table, grid columns, detail boxes) to the base class; the
 * queries and the detail texts come from fcursos_datos. Opening on a given course instance goes
 * through the shared text Module1::seleccion, which is emptied once used.
 */
#include "courses/fcursos.h"

#include "courses/fcursos_datos.h"
#include "platform/db/database.h"
#include "platform/ui/datagrid.h"
#include "program/Module1.h"
#include "resources/strings.h"

fcursos::fcursos() : Visor(QStringLiteral("fcursos"), definicion())
{
    // The course type is read from the grid's row, not shown as a column.
    DBGrid1->setColumnVisible(4, false);
}

courses::Visor::Definicion fcursos::definicion()
{
    const QString dos(2, QLatin1Char(' '));
    courses::Visor::Definicion d;
    d.titulo = 280;
    d.tabla = QStringLiteral("bascur");
    // Same order as the first four fields of the select in fcursos_datos: nrocur, codcur, descri,
    // estado. Its sort switch counts by the same positions, so the three change together.
    d.columnas = {{res(122) + dos, 600}, {res(389) + dos, 600},
                  {QString(22, QLatin1Char(' ')) + res(282), 3000}, {res(283), 600}};
    // The first number of a box is the key under which fcursos_datos::detalle() delivers its text,
    // so box 10 gets the teacher.
    d.cajas = {
        {0, 1680, 240, 975, 315, 0, 120, res(403)},
        {1, 1680, 945, 2520, 315, 1, 120, res(629)},
        {10, 1680, 1860, 4275, 315, 10, 120, res(335)},
        {2, 1680, 2385, 7695, 555, 2, 120, res(289), true},
        {6, 2280, 3540, 1335, 315, 6, 120, res(394)},
        {8, 2280, 4020, 1335, 315, 8, 120, res(395)},
        {12, 2280, 4500, 1335, 315, 16, 120, res(396)},
        {16, 2280, 4980, 1335, 315, 12, 120, res(179)},
        {5, 2280, 5460, 1335, 315, 5, 120, res(398)},
        {4, 7380, 3540, 1215, 315, 4, 4200, res(401)},
        {11, 7380, 4020, 1215, 315, 11, 4200, res(399)},
        {18, 5520, 4500, 3855, 315, 31, 4200, res(170)},
        {3, 7380, 4980, 1215, 315, 3, 4200, res(400)},
        // This label keeps the caption it was designed with.
        {7, 7395, 5460, 1215, 315, 7, 4200, QStringLiteral("Valor del curso")},
    };
    return d;
}

QString fcursos::consultaInicial() const
{
    return fcursos_datos::consultaInicial();
}

std::optional<QString> fcursos::consultaOrdenada(int columna) const
{
    return fcursos_datos::consultaOrdenada(columna);
}

void fcursos::aplicaSeleccion()
{
    const std::optional<qint32> nrocur = visor_datos::leeSeleccionLarga(Module1::seleccion);
    // Without a readable number the selection text stays as it was and the browser does not move.
    if (!nrocur)
        return;
    posicionaEn(QStringLiteral("nrocur"), qlonglong(*nrocur));
    Module1::seleccion.clear();
}

visor_datos::Detalle fcursos::detalle(const db::TableRecordset &tabla)
{
    // `tabla` is a bascur record, while the type belongs to maecur and is found only in the joined
    // grid row. Both must stand on the same course instance, or the type shown is another
    // course's.
    return fcursos_datos::detalle(tabla, DBGrid1->value(DBGrid1->currentRow(), QStringLiteral("tipo")),
                                  *Module1::baseDatos);
}
