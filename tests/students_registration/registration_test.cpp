/*
 * Shared steps for the tests of the registration window: opening it, driving it by simulated mouse
 * and keys, and reading the results back from the database. SetUp prepares the dialogs and a
 * printer, then a test calls open(), which stores the window in w; the helpers that use w need
 * that first. The input helpers settle before returning, so a test can check the window straight
 * away. The database readers query maealu and tanumero directly instead of trusting what the
 * window shows.
 */
#include "registration_test.h"

#include <QKeyEvent>

namespace registration_test {

void RegistrationTest::SetUp()
{
    ProgramTest::SetUp();
    for (const char *name : {"fexist", "fasig", "fimpr"})
        standIn(QString::fromLatin1(name));
    printers(true);
}

faltalum *RegistrationTest::open()
{
    return w = showLoggedIn<faltalum>(QStringLiteral("ADMIN"), 1);
}

void RegistrationTest::standIn(const QString &name)
{
    // The maker runs when the dialog is asked for by name. It returns the form already loaded
    // under that name, if there is one, so a second request does not build a duplicate.
    ui::registerFormMaker(name, [name]() -> ui::Form * {
        if (ui::Form *loaded = ui::findForm(name))
            return loaded;
        auto *f = new Suplente(name);
        f->load();
        return f;
    });
}

void RegistrationTest::printers(bool any)
{
    Module1::setFuenteImpresoras([any] {
        // Without printers the list is empty, and names.value(0) then gives an empty string where
        // indexing would fail.
        const QStringList names = any ? QStringList{QStringLiteral("LASER")} : QStringList{};
        return std::make_unique<print::RecordingPrinters>(names, names.value(0));
    });
}

void RegistrationTest::type(QWidget *box, const QString &text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    settle();
    keys(box, text);
}

void RegistrationTest::keys(QWidget *box, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            // A character without a key of its own, as a keyboard layout types it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &release);
        }
    }
    settle();
}

void RegistrationTest::leave(QWidget *box)
{
    QTest::keyClick(box, Qt::Key_Tab);
    settle();
}

void RegistrationTest::click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

void RegistrationTest::typeDate(ui::DateBox *box, const QString &digits)
{
    QTest::mouseClick(box, Qt::LeftButton);   // into the middle: an empty box types from its start
    QTest::keyClicks(box, digits);
    settle();
}

void RegistrationTest::fillRequired(const QString &surname, const QString &names)
{
    type(w->text1[0], surname);
    type(w->text1[1], names);
}

void RegistrationTest::saveAnsweringNo()
{
    // Answers are queued before the click because the dialogs open while the click is being
    // handled: two No for the questions, then Ok for the message after them.
    script().answer(ui::Answer::No).answer(ui::Answer::No).answer(ui::Answer::Ok);
    click(w->command1[1]);
}

QVariantMap RegistrationTest::student(int code)
{
    db::Snapshot s = Module1::baseDatos->snapshot(QStringLiteral("select * from maealu where codalu = ?"), {code});
    QVariantMap row;
    // An unknown code gives an empty map, so a test can check with isEmpty() that nothing was
    // saved.
    if (s.eof())
        return row;
    for (int i = 0; i < s.fieldCount(); ++i)
        row.insert(s.fieldName(i), s.value(i));
    return row;
}

int RegistrationTest::studentCount()
{
    return Module1::baseDatos->scalar(QStringLiteral("select count(*) from maealu")).toInt();
}

QVariant RegistrationTest::counter()
{
    return Module1::baseDatos->scalar(
        QStringLiteral("select numero from tanumero where codcom = 'A' and period = 99"));
}

QString RegistrationTest::focusName() const
{
    QWidget *f = QApplication::focusWidget();
    // The focus may sit on an unnamed inner widget, so the nearest named ancestor stands for it.
    while (f && f->objectName().isEmpty())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

} // namespace registration_test
