/*
 * Builds the SQL texts of the master-course grid and turns one maecur record into pairs of box
 * index and text, using no widget and opening no connection. The queries serve the grid alone:
 * detalle reads its fields from the record the caller has positioned, so it can show columns that
 * the grid does not select. The case numbers of the sort switch follow the order of the select
 * list.
 */
#include "courses/fmaecur_datos.h"

#include "platform/db/recordset.h"

namespace fmaecur_datos {

namespace {

// Incomplete by itself: each query appends "basper from ...", which keeps the same four columns in
// every order. codcur must stay first, because the frame takes column 0 as the key when it seeks
// the detail.
const QString kConsulta = QStringLiteral("select codcur, descri, estado,");

} // namespace

QString consultaInicial()
{
    return kConsulta + QStringLiteral("basper from maecur order by descri");
}

std::optional<QString> consultaOrdenada(int columna)
{
    switch (columna) {
    case 0: return kConsulta + QStringLiteral("basper from maecur order by codcur");
    case 1: return kConsulta + QStringLiteral("basper from maecur order by descri");
    // descri orders the courses that share a state.
    case 2: return kConsulta + QStringLiteral("basper from maecur order by estado, descri");
    case 3: return kConsulta + QStringLiteral("basper from maecur order by basper, descri");
    default: return std::nullopt;
    }
}

visor_datos::Detalle detalle(const db::Recordset &curso)
{
    using namespace visor_datos;
    static const Codigos niveles{
        {QStringLiteral("B"), 323}, {QStringLiteral("P"), 324}, {QStringLiteral("I"), 325}};
    static const Codigos entregas{
        {QStringLiteral("A"), 294}, {QStringLiteral("D"), 295}, {QStringLiteral("C"), 296}};
    auto campo = [&curso](const char *nombre) { return curso.value(QString::fromLatin1(nombre)); };

    Detalle d;
    d.emplace_back(0, numero(campo("codcur")));
    d.emplace_back(7, codificado(campo("tipo"), tiposDeCurso()));
    d.emplace_back(1, texto(campo("descri")));
    // texto turns Null into "", so a missing part adds nothing: "ab", Null and "c" give "abc". No
    // separator is put between the parts.
    d.emplace_back(2, texto(campo("desext1")) + texto(campo("desext2")) + texto(campo("desext3")));
    d.emplace_back(6, numero(campo("cancla")));
    d.emplace_back(8, numero(campo("vezsem")));
    d.emplace_back(12, numero(campo("horcla")));
    d.emplace_back(16, numero(campo("hortot")));
    d.emplace_back(4, codificado(campo("certif"), entregas));
    d.emplace_back(11, codificado(campo("basper"), niveles));
    d.emplace_back(18, numero(campo("cancuo")));
    d.emplace_back(3, numero(campo("impcuo")));
    d.emplace_back(5, texto(campo("observ")));
    d.emplace_back(10, codificado(campo("estado"), estadosActivo()));
    return d;
}

} // namespace fmaecur_datos
