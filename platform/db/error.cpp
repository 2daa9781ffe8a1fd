/*
 * Builds the database layer's errors and sorts a caught one into the kinds of unusable file, each
 * with its Spanish wording.
 */
#include "platform/db/error.h"

#include <sqlite3.h>

namespace db {

// The number goes in before the message, so a "%1" inside the message stays as it is.
Error::Error(Origin origin, int code, const QString &message)
    : std::runtime_error(QStringLiteral("%1 %2").arg(code).arg(message).toStdString()),
      origin_(origin), code_(code), message_(message)
{
}

FileProblem fileProblem(const std::exception &error)
{
    const auto *e = dynamic_cast<const Error *>(&error);
    // System errors carry errno values that overlap the engine's: on Linux EWOULDBLOCK (file in
    // use) is 11, as is SQLITE_CORRUPT.
    if (!e || e->origin() != Error::Origin::Engine)
        return FileProblem::None;
    // The low byte is the primary code: SQLITE_CORRUPT_VTAB, 267, gives 11, so Damaged.
    switch (e->code() & 0xFF) {
    case SQLITE_EMPTY:
        return FileProblem::Empty;
    case SQLITE_CORRUPT:
        return FileProblem::Damaged;
    case SQLITE_NOTADB:
        return FileProblem::NotADatabase;
    default:
        return FileProblem::None;
    }
}

QString fileProblemText(FileProblem problem)
{
    switch (problem) {
    case FileProblem::Empty:
        return QStringLiteral("está vacío");
    case FileProblem::Damaged:
        return QStringLiteral("está dañado");
    case FileProblem::NotADatabase:
        return QStringLiteral("no es una base de datos de este programa o tiene otra contraseña");
    case FileProblem::None:
        break;
    }
    return QString();
}

// Returned, not thrown; fileProblem() gives None for it.
Error writeConflictError()
{
    return Error(Error::Origin::Engine, SQLITE_ABORT,
                 QStringLiteral("Otro usuario modificó el registro; se vuelve a leer."));
}

} // namespace db
