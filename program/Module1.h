#pragma once
// Program-wide state shared by the windows: set by one window before it shows
// another, read by the next. One thread, so plain variables.
#include "platform/process/process.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db { class Database; class TableRecordset; }
namespace print { class Printers; }

namespace Module1 {

// The one open connection to base1.mdb (null while closed, e.g. during a backup).
extern std::unique_ptr<db::Database> baseDatos;

// Branch identity: characters 1-3 the branch code, 4-43 the branch name.
extern QString datosFilial;

// The users table open for the start-up and the log-in (index "usu"); the
// log-in closes it.
extern std::unique_ptr<db::TableRecordset> tablaUsuarios;

extern QString usuarioActual;   // 10 characters, space-padded
extern int nivelUsuario;        // 1 most rights, 3 fewest

extern int ventanasAbiertas;    // open secondary windows (+ printing dialog, backup)
extern QString seleccion;       // pending selection handed to the next window
extern QString cursoSeleccionado;
extern long alumnoActual;       // student handed to course assignment / student card
extern int origenAsignacion;    // who opened course assignment
extern int tipoImpresion;       // report code for the printing window (0 none)
extern QString impresoraElegida;// device name of the printer chosen last
// The printer in use: the one the last report printed on; empty until a
// report has chosen one, when the default printer is the one in use.
extern QString impresoraEnUso;
extern int modoBusqueda;        // 0 students, 1 courses, 2 certificates
extern QString busqCodigo;
extern QString busqDescripcion;
extern QString busqNombre;
extern int modoCoincidentes;    // 1 from registration, 0 from course assignment
extern int reabrirBase;         // the main window reopens the connection
extern int datosImportados;     // 1 first import, 2 regular import

// Puts every variable above back as it is when the program starts: the users
// table and the connection closed, texts empty, numbers 0.
void reset();

// Hands the window layer what it takes from the program: ventanasAbiertas as
// its open-window counter, nombreFilial() for captions and baseDatos as the
// default database of grids. Called once at start, before any window loads.
void conectaInterfaz();

// Branch name as shown in window captions: characters 4-43 of datosFilial, trimmed.
QString nombreFilial();

// The program's version as shown to the user: major, minor and revision, each
// a plain number, joined by "." ("2.0.61").
QString versionPrograma();

// ---- helpers of several windows

// Runs `programa` (an absolute path) with `argumentos`, no shell, with the
// program folder as its working folder, and waits for its end, at most the
// installation's [programs] time_limit: a program still running then is
// stopped (with what it started) and its outcome says it timed out. No event
// of this program runs meanwhile, but that the window of a long work
// (ui::LongWork) keeps painting. Throws process::StartError when it cannot be started. The
// caller decides what a failed end means (Outcome::succeeded()).
process::Outcome ejecutaYEspera(const QString &programa, const QStringList &argumentos);

// Why an external program's run did not succeed, in the user's words ("no
// terminó en 60 segundos y se lo detuvo", "terminó con el código de error
// 2", "terminó de forma anormal"), for a run limited to `limiteSegundos`;
// empty when it succeeded.
QString motivoDeFalla(const process::Outcome &fin, int limiteSegundos);

// True when at least one printer is there to print on: the installed
// printers and the PDF printer of filial.ini. With none, says so in a message
// box (string 539) and returns false.
bool hayImpresora();
bool hayImpresora(const print::Printers &impresoras);

// Where hayImpresora() takes the printers from: by default the installed
// printers and the PDF printer of filial.ini, read at each call; a test sets
// a list of its own. An empty source puts the default back, as reset() does.
using FuenteImpresoras = std::function<std::unique_ptr<print::Printers>()>;
void setFuenteImpresoras(FuenteImpresoras fuente);
// The printers as hayImpresora() sees them, for the printing dialog.
std::unique_ptr<print::Printers> impresoras();
// The device name of the printer in use: impresoraEnUso, or the default
// printer of `lista` while no report has chosen one.
QString nombreImpresoraEnUso(const print::Printers &lista);

// The key to type for the key `tecla` typed: itself for a digit or Backspace,
// for "." when permitePunto and for "-" when permiteMenos; 0 (swallowed) for
// every other key, Enter included.
int filtraTecla(int tecla, bool permitePunto, bool permiteMenos);

// The computer's name in the form that names per-computer tables
// ("TEMP_certificado_" + the result).
QString nombreEquipo();
// The same form of a given host name: upper case, every character other than
// A-Z and 0-9 turned into "_". A host name may hold "." and other characters
// that are no part of a table name; "-" becomes "_" so that "caja-1" and
// "caja1" stay two computers.
QString nombreEquipoDe(const QString &nombreHost);

} // namespace Module1
