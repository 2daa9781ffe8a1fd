#pragma once
// The import window: brings the head office's archive into the branch's
// database.
//
// The user types the branch code (one to three digits) twice and presses
// "Iniciar &Importación"; the whole import then runs inside that click
// (fimp_secuencia::importa): archive, converters, mode and branch checks,
// the readers in their order with their status texts in Label1(0), the
// summary; the window shows the run's status texts and, in message boxes,
// its messages as the run tells them. A finished import sets Module1::datosImportados and closes the
// window; a missing archive closes it; a wrong code, a branch check or a
// failed archiver or converter (fimp_archivo) leaves it idle. "&Cancelar"
// (also Esc) closes it.
//
// For the privileged account "QX" the window is taller and shows a console
// (Text2, Command3 "accionar") whose text runs as one SQL statement on the
// database, in a transaction; a statement the engine refuses, or whose
// commit it refuses, is rolled back and its error shown. Other users never
// see the console.
//
// Counted in Module1::ventanasAbiertas. Loading minimises the main window;
// unloading shows it again, restored.
#include "exchange/fimp_secuencia.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

class fimp : public ui::Form
{
    Q_OBJECT
public:
    fimp();
    ~fimp() override;

    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ui::ControlArray<QLineEdit> Text1{QStringLiteral("Text1")};
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};
    QPushButton *Command2 = nullptr;
    QPlainTextEdit *Text2 = nullptr;
    QPushButton *Command3 = nullptr;

    // How the last run ended (nothing before the first).
    const fimp_secuencia::Resultado &resultado() const { return resultado_; }
    bool conConsola() const { return conConsola_; }

    // A test's stand-ins, handed to every import this window runs: the
    // external steps in the place of the installed programs', and readers in
    // the place of steps' own (fimp_secuencia::Entorno::lectores).
    void usaSustitutos(std::unique_ptr<fimp_secuencia::PasosExternos> externos,
                       QHash<QString, fimp_secuencia::Lector> lectores = {});

protected:
    void onLoad() override;
    void onUnload() override;

private:
    void cargaTextosImportacion();
    void disponeControles();
    void iniciaImportacion();   // command1(0)
    void accionar();            // Command3
    void estado(const QString &texto);

    std::unique_ptr<fimp_secuencia::PasosExternos> externos_;
    QHash<QString, fimp_secuencia::Lector> lectores_;
    fimp_secuencia::Resultado resultado_;
    bool conConsola_ = false;
};
