#pragma once
// Course assignment: the modal dialog in which the staff enrol one student in
// the branch's open course instances ("&Ligar", also a double click on the
// available list), unlink a course with the day's authorisation code from
// head office ("&Desligar", also a double click on the assigned list: the
// first press shows the code box, the second checks the code), mark a course
// abandoned or resumed, and mark it finished, each on the date of the date
// box within the course's dates.
//
// The caller sets Module1::alumnoActual to the student and
// Module1::origenAsignacion to 1 (registration) or 2 (modification) and shows
// the dialog modally by name ("fasig"). Opened from modification it lists the
// student's enrolments; from registration the list starts empty. Once the
// student is found alumnoActual is set to 0; origenAsignacion is left alone.
//
// Nothing the dialog does is written before "&Aceptar": the changes wait in a
// pending set (fasig_operaciones::Asignacion) and the lists show the database
// with them laid over it, so no transaction is open while the user works.
// "&Aceptar" writes them in one short transaction and closes; when another
// workstation changed this student's courses meanwhile so that a change no
// longer applies, nothing is written, a message says so, the lists are read
// again from the database and the dialog stays open. Any other close
// ("&Cancelar", Esc, the close box) writes nothing.
//
// After a new enrolment the prospects who match the student and chose that
// course are put in `aux`, and the coincidence dialog ("fexist") is shown when
// there are any; it removes a course from a prospect through
// registraDesvinculo(), which waits with the other changes.
//
// The dialog is not counted in ventanasAbiertas.
#include "courses/fasig_operaciones.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/datebox.h"
#include "platform/ui/form.h"
#include "students/fexist_asignacion.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>
#include <optional>
#include <vector>

class fasig : public ui::Form, public AsignacionConInteresados
{
    Q_OBJECT
public:
    fasig();
    ~fasig() override;

    // Which list gives the course for the date check: 0 the available list,
    // 1 the assigned list.
    int cursoDeAsignados = 0;
    // 1 once "&Aceptar" has written the changes.
    int confirmado = 0;
    // The prospects of the last look-up, read by the coincidence dialog.
    std::vector<fasig_operaciones::Interesado> aux;

    // True when the date to register lies within the dates of the course of
    // the list cursoDeAsignados designates; otherwise says why.
    bool validfec();
    // True when the code typed in Text1 is the day's unlink code.
    bool validaclave();
    // Records that the course `codcur` leaves the prospect's courses of
    // interest when the changes are accepted; false when the prospect is gone
    // or no longer has it.
    bool registraDesvinculo(qint32 codfil, qint32 tipdni, qint64 nrodni, qint32 codcur);
    // The coincidence dialog's view of aux and its removal of a course.
    QList<AsignacionConInteresados::Interesado> interesadosCoincidentes() const override;
    void desvinculaInteresado(const fexist_datos::ClaveInteresado &clave, int codcur) override;
    // The pending changes (tests look at them).
    fasig_operaciones::Asignacion *asignacion() const { return asignacion_.get(); }

    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ui::ComboBox *Combo1 = nullptr;
    QListWidget *List2 = nullptr;
    QListWidget *List1 = nullptr;
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};
    QLineEdit *Text1 = nullptr;
    ui::ControlArray<ui::DateBox> MaskEdBox1{QStringLiteral("MaskEdBox1")};

protected:
    void onLoad() override;

private:
    void disponeControles();
    void cargaTextosAsignacion();
    void cargaCursosDisponibles();
    void llenaDisponibles();
    void cargaCursosAsignados();
    void seleccionaAlumnoActual();
    bool validaFechaCaja();              // MaskEdBox1(0) Validate
    std::optional<QDate> fechaARegistrar();
    qint32 cursoDe(const QListWidget *lista) const;   // selected line's course, 0 without one
    bool hayAlumno() const;
    bool hayAsignadoElegido() const;

    void ligaCurso();
    void verificaInteresados(qint32 nrocur);
    void autorizaDesligue();
    void desligaCurso();
    void abandonaRetoma();
    void finalizaCurso();
    void confirmaAsignacion();

    std::unique_ptr<fasig_operaciones::Asignacion> asignacion_;
};
