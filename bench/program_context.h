#pragma once
// What a benchmark that runs a window of the program sets up around it: an
// offscreen display, the program's font and interface hooks, a shipped
// database filled with the benchmark's rows, and the context of a logged-in
// user on it.
#include "database/makedb.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/ui/controls.h"
#include "program/Module1.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace bench {

// Before the application exists: no display is needed unless one is asked for.
inline void sinPantalla()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Once the application exists: the program's font and interface hooks.
inline void preparaInterfaz()
{
    ui::applyProgramFont();
    Module1::conectaInterfaz();
}

// A shipped database at `path`, its rows written by `llena`.
inline void creaBase(const QString &path, const QString &key, const std::function<void(db::Database &)> &llena)
{
    datamodel::makeShippedDatabase(path, key, {});
    auto db = db::Database::open(path, key);
    llena(*db);
}

// The program on `path` in the program folder `carpeta` (also its ORV root):
// its settings, its connection, branch 012 "CENTRO" and a level-1 user.
inline void abreComoPrograma(const QString &carpeta, const QString &path, const QString &key)
{
    settings::setProgramFolder(carpeta);
    settings::Settings s;
    s.password = key;
    s.orvRoot = carpeta;
    settings::setCurrent(s);
    Module1::baseDatos = db::Database::open(path, key);
    Module1::datosFilial = QStringLiteral("012") + QStringLiteral("CENTRO").leftJustified(40);
    Module1::nivelUsuario = 1;
    Module1::usuarioActual = QStringLiteral("ADMIN").leftJustified(10);
}

} // namespace bench
