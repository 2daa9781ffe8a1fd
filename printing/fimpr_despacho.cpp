#include "printing/fimpr_despacho.h"

#include "resources/strings.h"

#include <map>

namespace fimpr_despacho {

namespace {

std::map<int, Reporte> &tabla()
{
    static std::map<int, Reporte> reportes;
    return reportes;
}

} // namespace

QString titulo(int tipo)
{
    switch (tipo) {
    case 1:
    case 2:
        return res(413);
    case 3:
        return res(431);
    case 4:
        return res(441);
    case 5:
        return res(523);
    case 6:
        return res(552);
    default:
        return {};
    }
}

int preseleccion(const QStringList &nombres, const QString &elegida, const QString &enUso)
{
    if (!elegida.isEmpty()) {
        const qsizetype i = nombres.indexOf(elegida);
        if (i >= 0)
            return int(i);
    }
    if (!enUso.isEmpty())
        return int(nombres.indexOf(enUso));
    return -1;
}

void registra(int tipo, Reporte reporte)
{
    tabla()[tipo] = std::move(reporte);
}

const Reporte *reporte(int tipo)
{
    const auto it = tabla().find(tipo);
    return it == tabla().end() || !it->second ? nullptr : &it->second;
}

} // namespace fimpr_despacho
