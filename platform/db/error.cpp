#include "platform/db/error.h"

namespace db {

Error::Error(Origin origin, int code, const QString &message)
    : std::runtime_error(QStringLiteral("%1 %2").arg(code).arg(message).toStdString()),
      origin_(origin), code_(code), message_(message)
{
}

} // namespace db
