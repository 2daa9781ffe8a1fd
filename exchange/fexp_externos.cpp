/*
 * Runs the converter and the archiver and turns the outcome into an Ejecucion, so a program that
 * cannot be started or ends badly reaches the export as a text to show, not as a
 * process::StartError. creaProgramas() hands out these installed programs, or those of the factory
 * plugged in with setFabrica().
 */
#include "exchange/fexp_externos.h"

#include "platform/settings.h"
#include "program/Module1.h"

namespace fexp_externos {

namespace {

Fabrica &fabrica()
{
    // Built at first use, so setFabrica() works even from the static initialisation of another
    // source file.
    static Fabrica f;
    return f;
}

Ejecucion ejecuta(const QString &programa, const QStringList &argumentos)
{
    Ejecucion e;
    try {
        // Stopped past time_limit like the import's programs: a hung
        // converter or archiver is a failure, never a wait without end.
        const process::Outcome fin = Module1::ejecutaYEspera(programa, argumentos);
        if (fin.succeeded())
            e.ok = true;
        else
            e.error = QStringLiteral("El programa %1 %2.")
                          .arg(programa, Module1::motivoDeFalla(fin, settings::current().timeLimitSeconds));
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
        // The settings are read at each call, not when the object is made.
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
    // An empty std::function tests false, which is how setFabrica() with an empty factory brings
    // the installed programs back.
    if (fabrica())
        return fabrica()();
    return programasInstalados();
}

} // namespace fexp_externos
