/*
 * Holds the teacher browser's SQL, the lookup from a course number to its teacher's code, and the
 * formatting of one maepro record. The grid queries are returned as text for the caller to run,
 * while profesorDelCurso runs its own on the connection it is given. detalle pairs each text with
 * a box index, so the order of its lines does not decide where a text appears.
 */
#include "courses/fprof_datos.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace fprof_datos {

namespace {

// Needs "celular from ..." after it. codigo stays first, since the frame seeks the detail by
// column 0.
const QString kConsulta = QStringLiteral("select codigo, nombre, telefo, ");

} // namespace

QString consultaInicial()
{
    return kConsulta + QStringLiteral("celular from maepro order by nombre");
}

std::optional<QString> consultaOrdenada(int columna)
{
    switch (columna) {
    case 0: return kConsulta + QStringLiteral("celular from maepro order by codigo");
    case 1: return kConsulta + QStringLiteral("celular from maepro order by nombre");
    default: return std::nullopt;
    }
}

std::optional<qint64> profesorDelCurso(db::Database &base, qint32 nrocur)
{
    const QVariant codpro = base.scalar(QStringLiteral("select codpro from bascur where nrocur = ?"), {nrocur});
    bool ok = false;
    const qint64 codigo = codpro.toLongLong(&ok);
    // Null is tested apart from ok, because a typed Null can convert to 0 with ok true and would
    // then pass for teacher code 0.
    if (codpro.isNull() || !ok)
        return std::nullopt;
    return codigo;
}

QString provincia(const QVariant &letra)
{
    // The letters of the ISO 3166-2:AR subdivision codes, "I" for another country.
    static const visor_datos::Codigos provincias{
        {QStringLiteral("A"), 183}, {QStringLiteral("B"), 184}, {QStringLiteral("C"), 185},
        {QStringLiteral("D"), 193}, {QStringLiteral("E"), 194}, {QStringLiteral("F"), 195},
        {QStringLiteral("G"), 196}, {QStringLiteral("H"), 197}, {QStringLiteral("J"), 198},
        {QStringLiteral("K"), 199}, {QStringLiteral("L"), 200}, {QStringLiteral("M"), 201},
        {QStringLiteral("I"), 202}, {QStringLiteral("N"), 203}, {QStringLiteral("P"), 204},
        {QStringLiteral("Q"), 205}, {QStringLiteral("R"), 206}, {QStringLiteral("S"), 207},
        {QStringLiteral("T"), 208}, {QStringLiteral("U"), 209}, {QStringLiteral("V"), 210},
        {QStringLiteral("W"), 211}, {QStringLiteral("X"), 212}, {QStringLiteral("Y"), 213},
        {QStringLiteral("Z"), 214}};
    // For example, "X" gives string 212, while "x" or "X " matches no entry and gives "".
    return visor_datos::codificado(letra, provincias);
}

visor_datos::Detalle detalle(const db::Recordset &profesor)
{
    using namespace visor_datos;
    auto campo = [&profesor](const char *nombre) { return profesor.value(QString::fromLatin1(nombre)); };

    Detalle d;
    d.emplace_back(0, numero(campo("codigo")));
    d.emplace_back(10, texto(campo("nombre")));
    d.emplace_back(1, texto(campo("domici")));
    d.emplace_back(2, texto(campo("locali")));
    d.emplace_back(6, texto(campo("codpos")));
    d.emplace_back(12, texto(campo("telefo")));
    d.emplace_back(4, codificado(campo("estado"), estadosActivo()));
    d.emplace_back(16, texto(campo("celular")));
    d.emplace_back(5, texto(campo("email")));
    // The three remarks stay separate, in boxes 11, 18 and 3, which the form places one below the
    // other.
    d.emplace_back(11, texto(campo("obser1")));
    d.emplace_back(18, texto(campo("obser2")));
    d.emplace_back(3, texto(campo("obser3")));
    d.emplace_back(7, fecha(campo("fecnac")));
    d.emplace_back(9, fecha(campo("fecalt")));
    d.emplace_back(13, texto(campo("titulo")));
    d.emplace_back(14, texto(campo("califi")));
    // In maepro, codpro is the province letter; in bascur the same name holds the teacher code
    // that profesorDelCurso reads.
    d.emplace_back(8, provincia(campo("codpro")));
    return d;
}

} // namespace fprof_datos
