#pragma once
// The quick search as every window calls it: one call hands the dialog its
// query, title and mode, shows it modally and gives back the row the user
// chose, its code as a number. The shell owns the dialog (fBusqRapida) and
// answers the call (aplicacion::Servicios); no window includes it.
//
// The program-wide state stays as the dialog's callers have always left it:
// Module1::modoBusqueda holds the request's mode (the caller puts it back
// where it must), and Module1::busqCodigo, busqDescripcion and busqNombre the
// dialog's results, the code as text; the choice below is read from them.
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <optional>

namespace busqueda_rapida {

// The modes of Module1::modoBusqueda: what the dialog lists.
enum class Modo { Alumnos = 0, Cursos = 1, Certificados = 2 };

struct Pedido
{
    Modo modo = Modo::Alumnos;
    QString titulo;            // kept by the dialog, not shown
    QString sql;               // a fixed query of the program: code, description (, names); no order
    QVariantList parametros;   // the values of sql's "?" marks, in order
};

struct Eleccion
{
    // The chosen row's code (a student, a course instance, a certificate);
    // none when what the dialog left is not a whole number.
    std::optional<qint64> codigo;
    QString descripcion;   // the row's description as stored
    QString nombre;        // students: surname and names; otherwise an earlier search's
};

// Shows the quick search for `pedido` and returns the choice: nullopt when
// Module1::busqCodigo is blank afterwards (the user cancelled), or when the
// program has no quick search. Closing the dialog from its title bar leaves
// the results of an earlier search, which come back as the choice, as they
// always have for the callers.
std::optional<Eleccion> elige(const Pedido &pedido);

// The choice the dialog's results make: nullopt for a blank code, else the
// code read as a whole number (trimmed) beside the description and the name.
std::optional<Eleccion> eleccionDe(const QString &codigo, const QString &descripcion, const QString &nombre);

} // namespace busqueda_rapida
