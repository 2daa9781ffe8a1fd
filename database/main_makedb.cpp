// filial-makedb: writes a newly shipped base1.mdb (or, with --basen, a
// BASEN.MDB of the newer layout) with the accounts for the first log-in.
// Passwords never go on the command line, where other users of the machine
// could read them: the database password is the older password of an
// installation's filial.ini (--settings) or the first line of the standard
// input, and the accounts are read from the standard input.
#include "database/makedb.h"
#include "platform/db/error.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

const char *const kUsage =
    "Usage: filial-makedb [--basen] [--settings FOLDER] OUTPUT\n"
    "\n"
    "Writes a newly shipped database file OUTPUT (which must not exist): the\n"
    "shipped tables, empty, keyed with the older database password, and the\n"
    "accounts for the first log-in.\n"
    "\n"
    "  --basen            write a file of the newer layout that replaces an\n"
    "                     earlier working database (BASEN.MDB): the shipped\n"
    "                     tables and also pagos and Tabla1.\n"
    "  --settings FOLDER  take the database password from old_password of\n"
    "                     FOLDER/filial.ini; without it, the first line of the\n"
    "                     standard input is the database password.\n"
    "\n"
    "Then each line of the standard input is one account: NAME PASSWORD LEVEL\n"
    "(name up to 10 characters, password a number from 0 to 999, level 1 with\n"
    "the most rights to 3). Blank lines and lines starting with # are skipped.\n"
    "At least one account is required.\n";

void fail(const QString &message)
{
    std::fprintf(stderr, "filial-makedb: %s\n", qPrintable(message));
}

// "NAME PASSWORD LEVEL": the last two words are the numbers, the rest the name.
bool parseAccount(const QString &line, int lineNumber, datamodel::Account *account,
                  QString *problem)
{
    QStringList words = line.simplified().split(QLatin1Char(' '));
    if (words.size() < 3) {
        *problem = QStringLiteral("line %1: expected NAME PASSWORD LEVEL").arg(lineNumber);
        return false;
    }
    const QString level = words.takeLast();
    const QString password = words.takeLast();
    account->name = words.join(QLatin1Char(' '));
    bool ok = false;
    account->password = password.toInt(&ok);
    if (!ok)
        account->password = -1;   // refused below as not 0-999
    account->level = level.toInt(&ok);
    if (!ok)
        account->level = 0;       // refused below as not 1-3
    *problem = datamodel::accountProblem(*account);
    if (!problem->isEmpty()) {
        *problem = QStringLiteral("line %1: %2").arg(QString::number(lineNumber), *problem);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    QString settingsFolder;
    QString output;
    auto kind = datamodel::ShippedFile::WorkingDatabase;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == QLatin1String("--basen")) {
            kind = datamodel::ShippedFile::NewLayout;
        } else if (arg == QLatin1String("--settings") && i + 1 < args.size()) {
            settingsFolder = args[++i];
        } else if (arg.startsWith(QLatin1Char('-')) || !output.isEmpty()) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            output = arg;
        }
    }
    if (output.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly | QIODevice::Text)) {
        fail(QStringLiteral("cannot read the standard input"));
        return 1;
    }
    QTextStream in(&input);

    QString key;
    if (!settingsFolder.isEmpty()) {
        try {
            key = settings::readFrom(settingsFolder).oldPassword;
        } catch (const settings::SettingsError &e) {
            fail(e.message());
            return 1;
        }
    } else {
        // The line exactly as typed: a password may begin or end with blanks.
        key = in.readLine();
        if (key.isEmpty()) {
            fail(QStringLiteral("no database password on the first line of the standard input"));
            return 1;
        }
    }

    QList<datamodel::Account> accounts;
    for (int lineNumber = settingsFolder.isEmpty() ? 2 : 1; !in.atEnd(); ++lineNumber) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        datamodel::Account account;
        QString problem;
        if (!parseAccount(line, lineNumber, &account, &problem)) {
            fail(problem);
            return 1;
        }
        accounts.append(account);
    }
    if (accounts.isEmpty()) {
        fail(QStringLiteral("no account given: the first log-in needs at least one"));
        return 1;
    }

    try {
        datamodel::makeShippedDatabase(output, key, accounts, kind);
    } catch (const datamodel::MakeDbError &e) {
        fail(e.message());
        return 1;
    } catch (const db::Error &e) {
        fail(QStringLiteral("database error %1: %2").arg(e.code()).arg(e.message()));
        return 1;
    }
    std::printf("filial-makedb: wrote %s with %lld account(s)\n", qPrintable(output),
                static_cast<long long>(accounts.size()));
    return 0;
}
