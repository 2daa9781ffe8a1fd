#pragma once
// Errors of the database layer. Every failure of the engine, of a database
// file or of a call into the layer is thrown as db::Error; callers that show
// it write "error number + text", i.e. code() followed by message().
#include <QString>
#include <stdexcept>

namespace db {

class Error : public std::runtime_error
{
public:
    // Where code() comes from: the engine (an SQLite result code) or the
    // operating system (an errno value, e.g. a missing file or a held lock).
    enum class Origin { Engine, System };

    Error(Origin origin, int code, const QString &message);

    Origin origin() const { return origin_; }
    int code() const { return code_; }
    const QString &message() const { return message_; }

private:
    Origin origin_;
    int code_;
    QString message_;
};

// Why a database file cannot be used at all, from the error of its open (or
// of a later read that found it damaged): None for any other error.
enum class FileProblem {
    None,
    Empty,          // a file of no bytes (SQLITE_EMPTY)
    Damaged,        // cut short or overwritten in part (SQLITE_CORRUPT)
    NotADatabase,   // no database of this program, or under another key (SQLITE_NOTADB)
};
FileProblem fileProblem(const std::exception &error);
// What is wrong with the file, as the end of a sentence that names it: "está
// vacío", "está dañado", "no es una base de datos de este programa o tiene
// otra contraseña". Empty for None.
QString fileProblemText(FileProblem problem);

// The refusal of a write to a record that another user changed after this
// workstation read it: nothing was written, and the writer has read the
// record again. One message for every writer of the layer.
Error writeConflictError();

// What an execution without fail-on-error gives back instead of throwing.
struct Status
{
    int code = 0;          // 0 when the statement ran; otherwise the SQLite code
    QString message;       // the engine's text when code != 0
    int changes = 0;       // rows inserted, updated or deleted
    bool ok() const { return code == 0; }
};

} // namespace db
