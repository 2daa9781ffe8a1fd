/*
 * Gives each report kind its caption and its runner, looked up in a table that registra() fills.
 */
#include "printing/fimpr_despacho.h"

#include "resources/strings.h"

#include <map>

namespace fimpr_despacho {

namespace {

std::map<informe::Tipo, Reporte> &tabla()
{
    // Built on first use, so registering works even during static initialisation.
    static std::map<informe::Tipo, Reporte> reportes;
    return reportes;
}

} // namespace

QString titulo(informe::Tipo tipo)
{
    switch (tipo) {
    case informe::Tipo::AsistenciaParcial:
    case informe::Tipo::AsistenciaCompleta:
        return res(413);
    case informe::Tipo::Cursos:
        return res(431);
    case informe::Tipo::Interesados:
        return res(441);
    case informe::Tipo::Alumnos:
        return res(523);
    case informe::Tipo::Ficha:
        return res(552);
    default:
        return {};
    }
}

int preseleccion(const QStringList &nombres, const QString &elegida, const QString &enUso)
{
    if (!elegida.isEmpty()) {
        // A choice no longer listed falls through: names {A, B}, chosen C, in use B give 1.
        const qsizetype i = nombres.indexOf(elegida);
        if (i >= 0)
            return int(i);
    }
    if (!enUso.isEmpty())
        return int(nombres.indexOf(enUso));
    return -1;
}

void registra(informe::Tipo tipo, Reporte reporte)
{
    tabla()[tipo] = std::move(reporte);
}

const Reporte *reporte(informe::Tipo tipo)
{
    const auto it = tabla().find(tipo);
    // An empty function counts as unregistered, so a non-null result can be called; registering
    // the kind again replaces what it points to.
    return it == tabla().end() || !it->second ? nullptr : &it->second;
}

} // namespace fimpr_despacho
