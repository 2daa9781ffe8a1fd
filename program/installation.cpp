/*
 * Joins folder and file name, and keeps the joined path when files::resolve() finds none.
 */
#include "program/installation.h"

#include "platform/fs/files.h"

namespace installation {

QString workingDatabasePath(const QString &folder)
{
    const QString path = files::joinPath(folder, QString::fromLatin1(kWorkingDatabaseFile));
    return files::resolve(path).value_or(path);
}

} // namespace installation
