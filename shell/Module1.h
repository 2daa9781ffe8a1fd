#pragma once
// Program-wide state shared by the windows: set by one window before it shows
// another, read by the next. One thread, so plain variables.
#include <QString>
#include <memory>

namespace db { class Database; }

namespace Module1 {

// The one open connection to base1.mdb (null while closed, e.g. during a backup).
extern std::unique_ptr<db::Database> baseDatos;

// Branch identity: characters 1-3 the branch code, 4-43 the branch name.
extern QString datosFilial;

extern QString usuarioActual;   // 10 characters, space-padded
extern int nivelUsuario;        // 1 most rights, 3 fewest

extern int ventanasAbiertas;    // open secondary windows (+ printing dialog, backup)
extern QString seleccion;       // pending selection handed to the next window
extern QString cursoSeleccionado;
extern long alumnoActual;       // student handed to course assignment / student card
extern int origenAsignacion;    // who opened course assignment
extern int tipoImpresion;       // report code for the printing window (0 none)
extern QString impresoraElegida;// device name of the printer chosen last
extern int modoBusqueda;        // 0 students, 1 courses, 2 certificates
extern QString busqCodigo;
extern QString busqDescripcion;
extern QString busqNombre;
extern int modoCoincidentes;    // 1 from registration, 0 from course assignment
extern int reabrirBase;         // the main window reopens the connection
extern int datosImportados;     // 1 first import, 2 regular import

// Branch name as shown in window captions: characters 4-43 of datosFilial, trimmed.
QString nombreFilial();

} // namespace Module1
