#pragma once
// The issue log of the certificates, certiemitidos: one row for each
// certificate printed, with its next code, the student (0 for a person typed
// in), the catalogue course and type, the date printed on it, the moment it
// was logged and the name under which it was printed.
#include <QDateTime>
#include <QString>
#include <functional>

namespace db { class Database; }

namespace printing {

struct RegistroCertificados
{
    bool registrado = false;   // every row of the run was logged
    int filas = 0;             // rows logged
    int codigo = 0;            // the engine's error code when not logged
    QString error;             // its text
};

// The clock of the log (the current date and time unless a test sets one).
using Reloj = std::function<QDateTime()>;

// Logs every row of the work table `tabla`, in the order of nroreg, in one
// write transaction: each row under the largest code plus 1 (1 on an empty
// log), so the codes of a run follow one another and another workstation
// logging at the same time waits for this one and then continues after it.
// `fecha` is the certificate date as typed (dd/mm/yyyy). The names are
// logged with every "'" replaced by "´". When the engine is busy or refuses
// a code (another workstation took it) the whole run is tried once more;
// when it fails again nothing of it is logged and the result says why.
RegistroCertificados registraCertificados(db::Database &base, const QString &tabla, const QString &fecha,
                                          const Reloj &reloj = {});

// What the user is told when the certificates were printed but not logged.
QString mensajeSinRegistro(const RegistroCertificados &registro);

} // namespace printing
