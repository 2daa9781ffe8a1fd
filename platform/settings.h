#pragma once
// The installation settings, read from filial.ini in the program folder.
//
// The file is read by a reader of our own, because a password may hold any
// printable character (QSettings' INI format would split a value at commas and
// take backslashes as escapes):
//   - "[section]" lines open a section;
//   - "key=value" lines: the value is the rest of the line after the first
//     "=", exactly as it stands (no quoting, no escapes, blanks kept);
//   - lines whose first non-blank character is "#" or ";" are comments, blank
//     lines are skipped; lines may end in CR LF.
// Section and key names are matched without regard to letter case. Every key
// but [folders] pdf_printer and [programs] time_limit is required; a missing file, a missing or empty
// required key, a key given twice or a line that is none of the above is a
// SettingsError whose message names the key (or line) and the file.
//
// Nothing here logs or shows a password: no message includes a value.
#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace settings {

class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString &message);
    QString message() const { return message_; }

private:
    QString message_;
};

struct Settings
{
    QString password;      // [database] password: the current database key
    QString oldPassword;   // [database] old_password: the key the start-up replaces
    QString unlinkWord;    // [courses] unlink_word: word of the unlink authorisation code
    QString orvRoot;       // [folders] orv_root: the exchange root folder
    QString pdfPrinter;    // [folders] pdf_printer: empty when not set
    QString archiver;      // [programs] archiver: absolute path
    QString cobolRuntime;  // [programs] cobol_runtime: absolute path
    // [programs] time_limit: seconds an external program (the archiver, a
    // converter) may run before it is stopped and its step counts as failed;
    // optional, a whole number from 1 on, kDefaultTimeLimit when not set.
    static constexpr int kDefaultTimeLimit = 600;
    int timeLimitSeconds = kDefaultTimeLimit;
    // The file these values were read from, which messages name (empty when
    // they were set otherwise: messages then name filial.ini).
    QString file;

    // The exchange root, and the folders under it with their fixed names. An
    // existing folder is given as spelt on disk (letter case aside). A root
    // that is empty or not absolute is a SettingsError naming the key and the
    // file, never a folder at the filesystem root or under the working folder
    // (reading the file refuses such a root already; this guards values set
    // otherwise).
    QString exchangeRoot() const;
    QString filialFolder() const;  // <orv_root>/FILIAL: head office's files, incoming archive
    QString ocenFolder() const;    // <orv_root>/OCEN: outgoing archive
    QString fotosFolder() const;   // <orv_root>/FOTOS: student photos
};

// Name of the settings file in the program folder.
inline constexpr const char *fileName = "filial.ini";

// The program folder: the folder of the executable unless set (tests set it).
QString programFolder();
void setProgramFolder(const QString &folder);

// Parses the content of a settings file; `file` names it in messages.
Settings parse(const QByteArray &content, const QString &file);

// Reads <folder>/filial.ini (the name found without regard to letter case).
Settings readFrom(const QString &folder);

// Reads filial.ini from the program folder and keeps it as the current
// settings of the program.
const Settings &load();

// The settings of the running program (those of the last load() or
// setCurrent()). Empty values before either.
const Settings &current();
void setCurrent(const Settings &values);

} // namespace settings
