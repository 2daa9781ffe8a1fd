// One start of the program on a program folder, as a workstation switched on
// beside others: the settings come from the folder's filial.ini and every
// message box is recorded instead of shown. It prints "listo" when it is
// ready and starts once a line arrives on standard input, so that a test can
// let several go at the same moment. Then it prints "ingreso" and exits with
// 0 when the start reaches the log-in; otherwise it prints the messages shown
// and exits with 1.
#include "program_start.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "shell/flogo.h"

#include <QLabel>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    program_start::plataformaPorOmision();
    ui::Application app(argc, argv);
    Module1::conectaInterfaz();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    if (!program_start::cargaAjustes(QString::fromLocal8Bit(argv[1])))
        return 1;
    ui::setDialogFailureHandler([](const QString &) {});
    ui::DialogScript script;   // no answers: every box shown is recorded and closed
    flogo::setFinPrograma([](int) {});

    {
        // Fonts and styles load on the first window; done before "listo", so
        // that starts let go together reach their first steps together.
        QLabel calentar(QStringLiteral("listo"));
        calentar.sizeHint();
        calentar.grab();
    }
    std::printf("listo\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);

    ui::form<flogo>();
    const flogo *inicio = ui::loadedForm<flogo>();
    const bool ingreso = inicio && inicio->esperaIngreso();
    for (const QString &text : script.messageTexts())
        std::printf("%s\n", text.toUtf8().constData());
    if (ingreso)
        std::printf("ingreso\n");
    std::fflush(stdout);

    ui::unloadAll();
    Module1::tablaUsuarios.reset();
    Module1::baseDatos.reset();
    return ingreso ? 0 : 1;
}
