#include "exchange/fexp_externos.h"

#include "platform/settings.h"
#include "program/Module1.h"

namespace fexp_externos {

namespace {

Fabrica &fabrica()
{
    static Fabrica f;
    return f;
}

Ejecucion ejecuta(const QString &programa, const QStringList &argumentos)
{
    Ejecucion e;
    try {
        const process::Outcome fin = Module1::ejecutaYEspera(programa, argumentos);
        if (fin.succeeded())
            e.ok = true;
        else if (fin.crashed)
            e.error = QStringLiteral("El programa %1 terminó de forma anormal.").arg(programa);
        else
            e.error = QStringLiteral("El programa %1 terminó con el código %2.").arg(programa).arg(fin.exitCode);
    } catch (const process::StartError &error) {
        e.error = QStringLiteral("No se pudo ejecutar %1: %2").arg(error.program(), error.message());
    }
    return e;
}

class Instalados : public Programas
{
public:
    Ejecucion convierte() override
    {
        return ejecuta(settings::current().cobolRuntime, {QStringLiteral("ORV903")});
    }
    Ejecucion comprime(const QString &archivo, const QStringList &archivos) override
    {
        return ejecuta(settings::current().archiver, argumentosArchivador(archivo, archivos));
    }
};

} // namespace

QStringList argumentosArchivador(const QString &archivo, const QStringList &archivos)
{
    QStringList a{QStringLiteral("a"), QStringLiteral("-e"), QStringLiteral("-2d"), QStringLiteral("-y"),
                  QStringLiteral("-i"), archivo};
    a += archivos;
    return a;
}

std::unique_ptr<Programas> programasInstalados()
{
    return std::make_unique<Instalados>();
}

void setFabrica(Fabrica f)
{
    fabrica() = std::move(f);
}

std::unique_ptr<Programas> creaProgramas()
{
    if (fabrica())
        return fabrica()();
    return programasInstalados();
}

} // namespace fexp_externos
