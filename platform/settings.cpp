/*
 * Reads the settings file into a Settings value and holds the one in use by the program. load()
 * finds the program folder, readFrom() fetches the bytes, parse() checks them and setCurrent()
 * stores the result, which current() then hands out. Failures on the way are thrown as
 * SettingsError before anything is stored. The folder override and the current settings are
 * process-wide state without locking.
 */
#include "platform/settings.h"

#include "platform/fs/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace settings {

namespace {

// A static inside a function is built on first use, so code running during static initialisation
// can call this too.
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

Settings &currentSettings()
{
    static Settings values;
    return values;
}

// One row of the table parse() walks: where a value is found, which Settings member receives it
// and what is checked.
struct KeyRule
{
    const char *section;
    const char *key;
    QString Settings::*field;
    bool required;
    bool path;  // must be an absolute path
};

// Row order decides which key is reported when several are missing. Keys found in the file but
// absent here are ignored, except time_limit, which parse() handles separately because it is a
// number.
const KeyRule keys[] = {
    {"database", "password", &Settings::password, true, false},
    {"database", "old_password", &Settings::oldPassword, true, false},
    {"courses", "unlink_word", &Settings::unlinkWord, true, false},
    {"folders", "orv_root", &Settings::orvRoot, true, true},
    {"folders", "pdf_printer", &Settings::pdfPrinter, false, true},
    {"programs", "archiver", &Settings::archiver, true, true},
    {"programs", "cobol_runtime", &Settings::cobolRuntime, true, true},
};

QString keyName(const QString &section, const QString &key)
{
    return QStringLiteral("[%1] %2").arg(section, key);
}

SettingsError missingKey(const QString &name, const QString &file)
{
    return SettingsError(QStringLiteral("Falta la clave %1 en el archivo de configuración %2.").arg(name, file));
}

SettingsError notAFullPath(const QString &name, const QString &file)
{
    return SettingsError(QStringLiteral("La clave %1 del archivo de configuración %2 debe ser una ruta "
                                        "completa (que empiece en /).")
                             .arg(name, file));
}

// cleanPath() removes the double slash of a root that ends in one: "/orv/" and "OCEN" give
// "/orv/OCEN". When nothing on disk resolves, that plain path is returned, so a result does not
// prove that the folder exists.
QString subfolder(const QString &root, const QString &name)
{
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + name);
    const auto found = files::resolve(path);
    return found ? *found : path;
}

} // namespace

SettingsError::SettingsError(const QString &message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

QString Settings::exchangeRoot() const
{
    const QString name = keyName(QStringLiteral("folders"), QStringLiteral("orv_root"));
    // The constant name stands in when no file was recorded, so the message still says where the
    // key belongs.
    const QString where = file.isEmpty() ? QString::fromLatin1(fileName) : file;
    if (orvRoot.isEmpty())
        throw missingKey(name, where);
    if (!QDir::isAbsolutePath(orvRoot))
        throw notAFullPath(name, where);
    return orvRoot;
}

QString Settings::filialFolder() const
{
    return subfolder(exchangeRoot(), QStringLiteral("FILIAL"));
}

QString Settings::ocenFolder() const
{
    return subfolder(exchangeRoot(), QStringLiteral("OCEN"));
}

QString Settings::fotosFolder() const
{
    return subfolder(exchangeRoot(), QStringLiteral("FOTOS"));
}

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    // applicationDirPath() needs the application object, hence the test before it.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists: the folder of the running executable.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
}

void setProgramFolder(const QString &folder)
{
    // An empty folder removes the override. A relative one is made absolute now, so a later change
    // of working directory does not move it.
    programFolderOverride() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

// Works in two passes: the lines are first gathered into a table, then the known keys are picked
// from it. A malformed line is therefore reported before a missing key, wherever it stands.
Settings parse(const QByteArray &content, const QString &file)
{
    // Values as found, by "section/key" in lower case.
    QHash<QString, QString> found;
    QString section;
    int lineNumber = 0;
    QByteArray body = content;
    if (body.startsWith("\xEF\xBB\xBF"))  // byte order mark left by some editors
        body.remove(0, 3);
    // Splitting the bytes before decoding is sound because a line feed byte never occurs inside a
    // longer UTF-8 sequence, and it lets a decoding error name its line.
    for (QByteArray line : body.split('\n')) {
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(line);
        if (utf8.hasError())
            throw SettingsError(QStringLiteral("La línea %1 del archivo de configuración %2 no es texto UTF-8.")
                                    .arg(lineNumber)
                                    .arg(file));
        // The trimmed copy only classifies the line; the value is later cut from the untrimmed
        // text to keep its blanks.
        const QString head = text.trimmed();
        if (head.isEmpty() || head.startsWith(QLatin1Char('#')) || head.startsWith(QLatin1Char(';')))
            continue;
        // Tested before looking for "=", so "[a=b]" opens a section named "a=b".
        if (head.startsWith(QLatin1Char('[')) && head.endsWith(QLatin1Char(']'))) {
            section = head.mid(1, head.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        // Key blanks are dropped but value blanks are not: "Archiver = /x" gives key "archiver"
        // and value " /x". A line without "=" and one starting with it both end up with an empty
        // key.
        const QString key = equals < 0 ? QString() : text.left(equals).trimmed().toLower();
        if (key.isEmpty())
            throw SettingsError(QStringLiteral("La línea %1 del archivo de configuración %2 no es una línea "
                                               "\"clave=valor\", una sección \"[nombre]\" ni un comentario.")
                                    .arg(lineNumber)
                                    .arg(file));
        // Also reached after "[]", which sets an empty section name.
        if (section.isEmpty())
            throw SettingsError(QStringLiteral("La clave \"%1\" de la línea %2 del archivo de configuración %3 "
                                               "está fuera de toda sección.")
                                    .arg(key)
                                    .arg(lineNumber)
                                    .arg(file));
        // The id ignores letter case and spans the whole file, so reopening a section cannot hide
        // a repeated key.
        const QString id = section + QLatin1Char('/') + key;
        if (found.contains(id))
            throw SettingsError(QStringLiteral("La clave %1 aparece más de una vez en el archivo de configuración %2.")
                                    .arg(keyName(section, key), file));
        found.insert(id, text.mid(equals + 1));
    }

    Settings values;
    values.file = file;
    for (const KeyRule &rule : keys) {
        const QString section = QString::fromLatin1(rule.section);
        const QString key = QString::fromLatin1(rule.key);
        const QString value = found.value(section + QLatin1Char('/') + key);
        // An absent key and an empty value look alike here. A value of blanks alone is not empty
        // and passes for a key that is not a path.
        if (value.isEmpty()) {
            if (rule.required)
                throw missingKey(keyName(section, key), file);
            continue;
        }
        // A blank before the slash makes the path relative, so it is refused.
        if (rule.path && !QDir::isAbsolutePath(value))
            throw notAFullPath(keyName(section, key), file);
        values.*rule.field = value;
    }
    // Trimmed, unlike the table's values, since blanks mean nothing around a number.
    const QString limit = found.value(QStringLiteral("programs/time_limit")).trimmed();
    if (!limit.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
        // Six digits at most keep toInt() from overflowing. "0600" gives 600, while "0" matches
        // the pattern and is refused by the second test.
        if (!digits.match(limit).hasMatch() || limit.toInt() < 1)
            throw SettingsError(QStringLiteral("La clave %1 del archivo de configuración %2 debe ser un número "
                                               "entero de segundos, de 1 a 999999.")
                                    .arg(keyName(QStringLiteral("programs"), QStringLiteral("time_limit")), file));
        values.timeLimitSeconds = limit.toInt();
    }
    return values;
}

Settings readFrom(const QString &folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(fileName));
    if (!files::fileExists(path))
        throw SettingsError(QStringLiteral("No se encuentra el archivo de configuración %1.").arg(path));
    QByteArray content;
    try {
        content = files::readAll(path);
    } catch (const files::FileError &error) {
        // Turned into a SettingsError so that callers have one exception type to catch for an
        // unreadable or invalid file.
        throw SettingsError(QStringLiteral("No se puede leer el archivo de configuración %1: %2 (error %3).")
                                .arg(path, error.message())
                                .arg(error.code()));
    }
    return parse(content, *files::resolve(path));
}

const Settings &load()
{
    // If reading throws, the assignment is not reached and the previous settings stay in force.
    setCurrent(readFrom(programFolder()));
    return current();
}

const Settings &current()
{
    return currentSettings();
}

void setCurrent(const Settings &values)
{
    // Assigns into the same object, so references obtained earlier from current() or load() see
    // the new values.
    currentSettings() = values;
}

} // namespace settings
