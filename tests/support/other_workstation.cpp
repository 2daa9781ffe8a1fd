/*
 * Runs a helper process that holds the database file until it is told to let go. The constructor
 * passes the path and the kind of hold as arguments and the key on standard input, holding() waits
 * for the helper's line saying that it has the file, and release() ends the process.
 */
#include "support/other_workstation.h"

#include <QElapsedTimer>

namespace {
const char *holderKind(OtherWorkstation::Holds holds)
{
    switch (holds) {
    case OtherWorkstation::Holds::Read: return "read";
    case OtherWorkstation::Holds::Write: return "write";
    case OtherWorkstation::Holds::Import: return "import";
    case OtherWorkstation::Holds::Exclusive: return "exclusive";
    }
    return "";
}
} // namespace

OtherWorkstation::OtherWorkstation(const QString &path, const QString &key, Holds holds)
{
    process_.start(QStringLiteral(FILIAL_DB_HOLDER), {path, QString::fromLatin1(holderKind(holds))});
    if (!process_.waitForStarted()) {
        failure_ = process_.errorString();
        // With no process to stop, release() and the destructor have nothing to do.
        released_ = true;
        return;
    }
    // The key on its standard input, never on its command line.
    process_.write(key.toUtf8() + '\n');
    process_.waitForBytesWritten();
}

OtherWorkstation::~OtherWorkstation()
{
    release();
}

bool OtherWorkstation::holding(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The wait is at least 1 ms, because a negative timeout would make waitForReadyRead() wait
    // without limit.
    while (!holding_ && !released_ && !process_.canReadLine() && clock.elapsed() < ms
           && process_.state() == QProcess::Running)
        process_.waitForReadyRead(int(qMax<qint64>(1, ms - clock.elapsed())));
    if (!holding_ && process_.canReadLine()) {
        const QByteArray line = process_.readLine();
        holding_ = line == "listo\n";
        if (!holding_)
            failure_ = QString::fromUtf8(line + process_.readAll());
    }
    return holding_;
}

void OtherWorkstation::release()
{
    if (released_)
        return;
    released_ = true;
    process_.write("\n");
    process_.closeWriteChannel();
    // A helper that has not ended after 30 seconds is killed, so that it does not outlive this
    // object.
    if (!process_.waitForFinished(30000)) {
        process_.kill();
        process_.waitForFinished();
    }
}
