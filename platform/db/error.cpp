#include "platform/db/error.h"

#include <sqlite3.h>

namespace db {

Error::Error(Origin origin, int code, const QString &message)
    : std::runtime_error(QStringLiteral("%1 %2").arg(code).arg(message).toStdString()),
      origin_(origin), code_(code), message_(message)
{
}

Error writeConflictError()
{
    return Error(Error::Origin::Engine, SQLITE_ABORT,
                 QStringLiteral("Otro usuario modificó el registro; se vuelve a leer."));
}

} // namespace db
