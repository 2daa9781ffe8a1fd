/*
 * Builds the SQL for the course-instance grid and the texts of its detail boxes. The queries share
 * one select and differ only in their order by. The detail is a list of box number and text pairs,
 * filled from the bascur record, the type passed in and one look-up in maepro.
 */
#include "courses/fcursos_datos.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace fcursos_datos {

namespace {

// The blank at the end matters: the order by clauses are appended directly to this text.
const QString kConsulta = QStringLiteral("select b.nrocur, b.codcur, m.descri, b.estado, m.tipo "
                                         "from bascur b, maecur m "
                                         "where b.codcur = m.codcur ");

} // namespace

QString consultaInicial()
{
    return kConsulta + QStringLiteral("order by descri,b.nrocur");
}

// Sorts other than by nrocur end with it as tie-breaker, so rows with equal keys keep a fixed
// order: column 3 sorts by estado, then descri, then nrocur. The hidden column 4 falls to the
// default.
std::optional<QString> consultaOrdenada(int columna)
{
    switch (columna) {
    case 0: return kConsulta + QStringLiteral("order by b.nrocur");
    case 1: return kConsulta + QStringLiteral("order by b.codcur, b.nrocur");
    case 2: return kConsulta + QStringLiteral("order by descri, b.nrocur");
    case 3: return kConsulta + QStringLiteral("order by b.estado, descri, b.nrocur");
    default: return std::nullopt;
    }
}

visor_datos::Detalle detalle(const db::Recordset &curso, const QVariant &tipo, db::Database &base)
{
    using namespace visor_datos;
    Detalle d;
    d.emplace_back(0, numero(curso.value(QStringLiteral("nrocur"))));
    d.emplace_back(1, codificado(tipo, tiposDeCurso()));
    d.emplace_back(2, texto(curso.value(QStringLiteral("observ"))));

    const QVariant codpro = curso.value(QStringLiteral("codpro"));
    // Starts as the bare code, which is what remains when the seek fails. Code 12 with a name
    // found becomes "12 - " and the name.
    QString profesor = numero(codpro);
    {
        // The inner block ends the life of the maepro recordset as soon as the name is read.
        db::TableRecordset maepro = base.table(QStringLiteral("maepro"));
        maepro.setIndex(QStringLiteral("PrimaryKey"));
        if (maepro.seek(codpro))
            profesor += QStringLiteral(" - ") + texto(maepro.value(QStringLiteral("nombre")));
    }
    d.emplace_back(10, profesor);

    // The keys are box numbers, not positions: fecini goes to 16 and fecfin to 5. A number changed
    // here must change in fcursos::definicion() too.
    d.emplace_back(6, numero(curso.value(QStringLiteral("cancuo"))));
    d.emplace_back(8, importe(curso.value(QStringLiteral("impcuo"))));
    d.emplace_back(12, fecha(curso.value(QStringLiteral("fecres"))));
    d.emplace_back(16, fecha(curso.value(QStringLiteral("fecini"))));
    d.emplace_back(5, fecha(curso.value(QStringLiteral("fecfin"))));
    d.emplace_back(4, numero(curso.value(QStringLiteral("canini"))));
    d.emplace_back(11, numero(curso.value(QStringLiteral("canfin"))));
    d.emplace_back(18, texto(curso.value(QStringLiteral("horario"))));
    d.emplace_back(3, numero(curso.value(QStringLiteral("clatot"))));
    d.emplace_back(7, importe(curso.value(QStringLiteral("valcur"))));
    return d;
}

} // namespace fcursos_datos
