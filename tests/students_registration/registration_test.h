#pragma once
// Fixture of the registration tests: the program fixture's sample
// installation (branch 012, students 1-3, the counter at 3), the window
// opened as the main window opens it, and stand-ins for the dialogs it
// shows by name.
#include "platform/db/database.h"
#include "platform/print/recording_canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "students/faltalum.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace registration_test {

// A dialog built elsewhere, shown here by its name only.
class Suplente : public ui::Form
{
public:
    explicit Suplente(const QString &name) { setObjectName(name); }
};

class RegistrationTest : public ProgramTest
{
protected:
    void SetUp() override;

    faltalum *open();

    // Registers a stand-in for the dialog `name` (fexist, fasig, fimpr).
    static void standIn(const QString &name);
    // With or without a printer for hayImpresora().
    static void printers(bool any);

    // The user types into a box (its focus taken by a click) / leaves it with Tab.
    void type(QWidget *box, const QString &text);
    void keys(QWidget *box, const QString &text);   // into the focused box
    void leave(QWidget *box);
    void click(QWidget *button);
    void typeDate(ui::DateBox *box, const QString &digits);

    // Surname and names typed, ready to save.
    void fillRequired(const QString &surname = QStringLiteral("ROMERO"),
                      const QString &names = QStringLiteral("LUCIA"));
    // "Dar de &Alta" answered No to both questions.
    void saveAnsweringNo();

    QVariantMap student(int code);
    int studentCount();
    QVariant counter();
    QString focusName() const;

    faltalum *w = nullptr;
};

} // namespace registration_test
