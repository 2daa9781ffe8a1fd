#pragma once
// User management: the accounts with which the branch's staff log in.
//
// Reached from the log-in with the option "Seguridad". The window lists the
// logged-in user (Module1::usuarioActual) and every account of his level or a
// lower one (a level number equal to or greater than Module1::nivelUsuario),
// never the privileged account "QX" nor the version marker row. The user
// browses the list, adds accounts ("&Nuevo") and modifies the chosen one
// ("&Modificar"): its level and state, and its password when it is his own
// account or when "QX" is logged in. Passwords are stored through the
// password encoding. It works on Module1::baseDatos, reads usuarioActual and
// nivelUsuario and changes neither; it is not counted in ventanasAbiertas.
//
// "&Cancelar" (also Esc) first leaves an open addition or modification; while
// browsing it closes the window and shows the main window. Closing by the
// title bar saves nothing and shows no other window.
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

class fseg : public ui::Form
{
    Q_OBJECT
public:
    enum class Modo { Consulta, Alta, Modificacion };

    fseg();

    Modo modo() const { return modo_; }

    // How leaving the window shows the main window (restoring it when it is
    // minimised). The main window's module puts it in place; until then
    // leaving shows no other window.
    static void setMainWindowOpener(std::function<void()> opener);

    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};
    ui::ControlArray<QLineEdit> Text1{QStringLiteral("Text1")};
    ui::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};
    QFrame *Line1 = nullptr;

protected:
    void onLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cargaTextosSeguridad();
    void disponeControles();
    int ownEntry() const;
    void eligeUsuario();            // click of Combo1(0)
    void nuevo();                   // Command1(1)
    void modificar();               // Command1(0)
    void aceptar();                 // Command1(2)
    void cancelar();                // Command1(3)
    void altaUsuario();
    void modificaUsuario();
    void vuelveAConsulta();         // leaves an addition or modification
    void muestraNivel(int nivel);
    QString estadoElegido() const;  // "A" or "I" from the state list

    bool claveVaciaALaVista() const;
    bool validaNombre();
    bool validaClave();
    bool validaConfirmacion();

    Modo modo_ = Modo::Consulta;
    bool cambiaClave_ = false;      // the modification under way may change the password
    bool pulsacionDesviada_ = false; // a press on the level list went to the password box
};
