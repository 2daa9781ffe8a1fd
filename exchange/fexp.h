#pragma once
// The export window: makes the archive the branch sends to the head office.
//
// "Iniciar &Exportación" runs the whole export inside its click
// (fexp_secuencia::exporta): the text files, the photo copies, the
// conversion, the archive FILIAL.nnn and the clean-up, with their status
// texts in Label2, then the message with the archive's name; the window
// shows the run's status texts and, in message boxes, its messages as the run
// tells them. An export that
// gets past the branch code closes the window, whether the archive was made
// or not; an empty branch table (or a code that is not three digits) leaves
// it idle. "&Cancelar" (also Esc) closes it.
//
// Counted in Module1::ventanasAbiertas. Loading minimises the main window;
// unloading shows it again, restored.
#include "exchange/fexp_externos.h"
#include "exchange/fexp_secuencia.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

class fexp : public ui::Form
{
    Q_OBJECT
public:
    fexp();
    ~fexp() override;

    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    QLabel *Label2 = nullptr;
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};
    QPushButton *Command2 = nullptr;

    // How the last run ended (nothing before the first).
    const fexp_secuencia::Resultado &resultado() const { return resultado_; }

protected:
    void onLoad() override;
    void onUnload() override;

private:
    void cargaTextosExportacion();
    void disponeControles();
    void iniciaExportacion();   // command1(0)
    void estado(const QString &texto);

    std::unique_ptr<fexp_externos::Programas> programas_;
    fexp_secuencia::Resultado resultado_;
};
