#pragma once
// The start-up window: the first window of the program. Loading it runs the
// start-up, before anything is shown:
//
//   1. the version label;
//   2. the head office's set-up file FILIAL/TATITULO.DAT of the exchange root
//      must be there (otherwise string 469 and the program ends, nothing
//      touched);
//   3. the update files V001.ORV..V008.ORV of the program folder are installed;
//   4. a newly shipped BASEN.MDB starts the migration (its message, when it
//      could not be done, shown once it has ended);
//   5. the working database is given the current password when it still has
//      the older one (every failure passed over);
//   6. Module1::baseDatos is opened, shared, with the current password; while
//      another workstation's start holds it to itself (its rotation or a
//      migration) the window shows that it waits and steps 5-6 are tried
//      again, for up to 30 s (setEsperaBase), before "in use" is the error;
//   7. Module1::datosFilial is read and the prospects of other branches are
//      deleted;
//   8-9. caption and texts;
//   10-11. the users table "usuarios" is named "usuarios_1" and opened as
//      Module1::tablaUsuarios;
//   12. the counters are set to zero;
//   13. the schema steps run (the catalogue update's message, when its file
//      does not open, shown after the step);
//   14. the version marker decides whether the version-2.0.0 upgrade runs:
//      the notice "Atención", then the upgrade, then its closing message
//      (when base1.mdb is not in the program folder, that message instead,
//      and the program ends with code 1);
//   15. the index step makes the indexes the file lacks, each in a
//      transaction of its own; meanwhile the window shows "Preparando la
//      base de datos… (índice n de m)" and keeps painting. An index it cannot
//      make (the file busy, any error) is written to the program's log and
//      left for the next start: the step never ends the program.
//
// Any other failure shows its error in a message box and ends the program
// with the database closed. When the load is through, the window is the
// log-in: a user name, a password of up to three digits and the choice of the
// window to open. Enter in the password box checks them; three failed
// attempts, or "&Cancelar" (also Esc), close the database and end the
// program. A success sets Module1::usuarioActual and nivelUsuario, closes the
// users table and this window, and opens the main window "finicio"
// ("Ingresar al Sistema") or user management "fseg" ("Seguridad") by name
// (ui::formByName); when the program has no window of that name it ends,
// rather than go on without a window.
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <optional>

class flogo : public ui::Form
{
    Q_OBJECT
public:
    flogo();

    // ---- how the program ends

    // Ends the program with an exit code (0 after a cancel, three failed
    // log-ins or a start-up refused by its own message; 1 after an error).
    // The program's own ends the event loop once it runs; tests record the call.
    using FinPrograma = std::function<void(int codigo)>;
    static FinPrograma setFinPrograma(FinPrograma fin);

    // How long the start waits for a working database that another program
    // holds to itself, in milliseconds (flogo_arranque::kEsperaBaseMs). Returns the
    // one set before.
    static int setEsperaBase(int ms);

    // True once the start-up is through and the window waits for the log-in.
    bool esperaIngreso() const { return esperaIngreso_; }

    // Failed log-in attempts since the start, for every user name together.
    quint8 intentosFallidos = 0;

    // Captions and tooltips of the log-in controls from the string table.
    void cargaTextosIngreso();

    ui::ControlArray<QLineEdit> Text1{QStringLiteral("Text1")};
    ui::ControlArray<QRadioButton> Option1{QStringLiteral("Option1")};
    ui::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};
    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;     // "waiting for the database" or the index step, shown only then

protected:
    void onLoad() override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The start-up; the exit code when it refused to go on (0 after its own
    // message, 1 when the upgrade found no base1.mdb), nothing when the
    // log-in waits.
    std::optional<int> arranca();
    void muestraSiHay(const QString &mensaje);   // a message box unless empty
    void muestraEspera();         // between two tries to open the database
    void muestraAvance(const QString &texto);   // Label3 shown with `texto`, the window painted
    void preparaIndices();        // the index step
    void compruebaIngreso();      // Enter in the password box
    void ingresa(const QString &usuario, int nivel);
    void fallaIntento();
    void cancela();               // Command1(1), Esc
    void termina(int codigo);     // closes the database and this window, ends
    void terminaPorError(const std::exception &error);

    bool esperaIngreso_ = false;
    bool terminando_ = false;
};
