#pragma once
// The steps of the start-up that the log-in window runs when it loads, as
// plain functions on a program folder and a database, without windows or
// program-wide state (flogo.cpp puts them in order and keeps their results).
#include "platform/settings.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace db { class Database; class TableRecordset; }

namespace flogo_arranque {

// The head office's branch set-up file, in the FILIAL folder of the exchange root.
inline constexpr const char *kHabilitacion = "TATITULO.DAT";
// A newly shipped database in the program folder: its presence starts the migration.
inline constexpr const char *kBaseNueva = "BASEN.MDB";

// An update file and the name it is installed under.
struct Actualizacion
{
    QString archivo;
    QString destino;
};

// V001.ORV to V008.ORV with their targets, in the order they are installed.
QList<Actualizacion> actualizaciones();

// True when the exchange root holds FILIAL/TATITULO.DAT (names in any letter
// case; a hidden file does not count).
bool hayHabilitacion(const settings::Settings &valores);

// Installs the update files found in `carpeta`: an update file whose target
// is there (in any letter case) is deleted and the target stays as it is;
// otherwise the update file is renamed to its target's fixed spelling. An
// update file that is gone when it is deleted or renamed counts as installed
// (another workstation's start, switched on at the same moment, installed
// it). Throws files::FileError when a delete or a rename fails otherwise; the
// files handled before it stay handled.
void instalaActualizaciones(const QString &carpeta);

// The shipped working database V001.ORV comes from the head office's tools,
// which order its text indexes for another collation: when `carpeta` holds
// it and no working database (so that instalaActualizaciones will install
// it), its text indexes are rebuilt in this program's order under whichever
// of the two passwords opens it, and the whole file is checked. Done before
// the installation, so a start that stops in between does it again. A file
// gone by now is passed over, and so is one that another start is working
// on at the same moment; the start-up meets them at its own open. A UNIQUE
// index that cannot be rebuilt is thrown (db::Error, naming the table), and
// a file that cannot be used (empty, damaged, under neither password) is
// thrown as std::runtime_error whose text names it and says what to do:
// either way the file stays as it was, not installed.
void reindexaBaseEntregada(const QString &carpeta, const QString &clave, const QString &claveAnterior);

// True when `carpeta` holds BASEN.MDB (in any letter case).
bool hayBaseNueva(const QString &carpeta);

// The path of the working database of `carpeta`: as spelt on disk when it is
// there, otherwise with its fixed spelling.
QString rutaBase(const QString &carpeta);

// Gives the working database the current password when it still carries the
// older one: opens it exclusively with `claveAnterior`, changes the key to
// `claveActual` and closes it. A failure of the open is passed over: a file
// already under the current password, a missing file, a file that another
// program holds open (the exclusive open is refused and nothing changes).
// A change of key that fails is thrown (db::Error as db::Database::rekey
// throws it: a file or folder this user cannot write is refused in the words
// of a refused write), the file still under the older password. True when
// the exclusive open was refused because another program holds the file.
bool rotaClave(const QString &carpeta, const QString &claveAnterior, const QString &claveActual);

// How long a start waits, at most, while another program holds the working
// database to itself: another workstation's start that rotates its password
// or migrates it holds it a moment.
inline constexpr int kEsperaBaseMs = 30000;

// The rotation (rotaClave) and the shared open of the working database with
// the current password. While another program holds the file to itself the
// start waits for it: it calls `esperando` (to show that it waits), pauses a
// moment and tries both again, for up to `esperaMs`. A hold longer than that
// ends with the error of the last open ("in use"). Throws db::Error as
// db::Database::open does, and the rotation's failed change of key. Its pauses and the engine's waits inside its
// opens are one wait of the start (db::ActionWait): the pauses count against
// the limits of the start's later waits, and what the engine waited against
// `esperaMs`.
std::unique_ptr<db::Database> abreBase(const QString &carpeta, const QString &claveAnterior,
                                       const QString &claveActual, int esperaMs = kEsperaBaseMs,
                                       const std::function<void()> &esperando = {});

// The message of a working database `ruta` that cannot be used (empty,
// damaged, no database of this program or under another key:
// db::fileProblem), naming the file and saying what to do. Empty for any
// other error.
QString mensajeBaseInutilizable(const QString &ruta, const std::exception &error);

// The branch identity: maefil1 followed by maefil2 of the first row of
// tatitulomaefil; empty when the table has no row. Throws db::Error when the
// table is missing.
QString leeDatosFilial(db::Database &base);

// The branch code of a branch identity: its first three characters when they
// are three digits; no value otherwise (a blank identity, before the first
// import, or one that does not start with a code).
std::optional<int> codigoFilial(const QString &datosFilial);

// Deletes the prospects (intcur) of every other branch than the one of
// `datosFilial`. Does nothing without a branch code; a failure of the delete
// is passed over.
void purgaInteresados(db::Database &base, const QString &datosFilial);

// Gives a table named exactly "usuarios" (letter case included) the name
// "usuarios_1". Throws db::Error when the rename fails (a "usuarios_1" beside it).
void renombraUsuarios(db::Database &base);

// The version marker of the users table: seeks "ZUL001" through the index
// "usu" of `usuarios` (a table recordset on usuarios_1 of `base`) and adds it
// with 1001 when it is missing. True when the version-2.0.0 upgrade is to run
// (the marker added now or holding 1001).
bool marcadorPideActualizacion(db::Database &base, db::TableRecordset &usuarios);

} // namespace flogo_arranque
