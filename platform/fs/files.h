#pragma once
// File operations of the program. Names are matched without regard to letter
// case, the way the data files have always been addressed: the head office,
// the installers and older versions spell the same file differently
// ("BASE1.MDB", "base1.mdb"), so every operation on an existing file first
// finds the name that is really on disk and then acts on that name.
//
// Files the program writes are never left half-written: they are written to
// a hidden temporary file in the same folder, flushed to disk and renamed into
// place. Hidden names (starting with ".") are invisible to the resolver, so a
// temporary file is never mistaken for the real one.
#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace files {

// The text of a system error number in the user's words: Spanish for the
// errors a user meets with files and folders, the system's own text for the
// rare others.
QString systemErrorText(int code);

// How every message of the program names an error: "Error <number>: <its
// text>", the number and the words apart; for a system error the text of
// systemErrorText.
QString errorText(int code, const QString &text);
QString errorText(int code);

// The sentence that tells a failed operation on a file: "No se puede
// <operation> el archivo <path>. Error <errno>: <its text>."
QString cannotText(const QString &operation, const QString &path, int code);

// A failed file operation: the system's errno and its text, plus what was
// being done to which path (for the message the caller shows).
class FileError : public std::runtime_error
{
public:
    FileError(int code, const QString &operation, const QString &path);

    int code() const { return code_; }            // errno
    QString message() const { return message_; }  // systemErrorText(code())
    QString operation() const { return operation_; }
    QString path() const { return path_; }

    // The sentence that tells it (cannotText).
    QString sentence() const;
    // Its errorText() with what was being done to which path,
    // "Error <errno>: <text> (<operation> <path>)": the failure named inside
    // a message about something larger.
    QString detail() const;

private:
    int code_;
    QString message_;
    QString operation_;
    QString path_;
};

// `name` in `folder`, joined by one "/"; nothing is looked up or cleaned.
QString joinPath(const QString &folder, const QString &name);

// The name under which `name` exists in `folder`, letter case aside: the exact
// spelling when that exists, otherwise the first match in code-point order.
// Hidden entries (names starting with ".") count as absent. Any kind of entry
// (file or folder) is found. No value when nothing matches or the folder
// cannot be read.
std::optional<QString> findName(const QString &folder, const QString &name);

// The path of an existing entry, every component matched without regard to
// letter case (a component spelt exactly is taken as it is). A relative path is
// taken from the current folder. The last component must not be hidden.
std::optional<QString> resolve(const QString &path);

// True when resolve() finds the path.
bool exists(const QString &path);
// True when resolve() finds the path and it is a regular file (or a link to one).
bool fileExists(const QString &path);
// True when resolve() finds the path and it is a folder.
bool folderExists(const QString &path);

// Renames the existing `from` (resolved) to `to`, written as given (files the
// program renames get one fixed spelling). Refuses (EEXIST) when another
// entry answers to `to`, letter case aside; a change of letter case alone of
// the same file is allowed.
void rename(const QString &from, const QString &to);

// Deletes the existing file `path` (resolved); ENOENT when there is none.
void remove(const QString &path);

// Copies the existing file `from` (resolved) to the new file `to`. Refuses
// (EEXIST) when `to` already exists, letter case aside. The copy is complete
// or absent: it is written to a temporary file and renamed into place.
void copy(const QString &from, const QString &to);

// Copies the existing file `from` (resolved) over `to`: the copy is written to
// a temporary file beside the target and renamed into place, so `to` holds
// either its old content or the whole new one. An existing target keeps the
// spelling it has on disk; a missing one gets the spelling given.
void replace(const QString &from, const QString &to);

// Writes `data` as the whole content of `path` the same way (temporary file,
// flushed, renamed into place). The folder must exist.
void writeAtomically(const QString &path, const QByteArray &data);

// Reads the whole existing file `path` (resolved).
QByteArray readAll(const QString &path);

// Makes the folder `path` and every missing folder above it. Existing folders
// are matched without regard to letter case; new ones get the spelling given.
// Returns the path of the folder as it is on disk. ENOTDIR when a component
// exists as a file.
QString makeFolders(const QString &path);

} // namespace files
