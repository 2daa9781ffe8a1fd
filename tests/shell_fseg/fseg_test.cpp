/*
 * Builds a small user table for the tests of the fseg window and drives that window through the
 * keyboard and mouse. SetUp must create the database before it adds users, because the helpers
 * work through Module1::baseDatos. Input goes to the widget that has the focus, so a test follows
 * the same focus moves as a user. Results are read straight from usuarios_1, not from the window.
 */
#include "fseg_test.h"

void FsegTest::SetUp()
{
    ProgramTest::SetUp();
    Module1::baseDatos = db::Database::create(base1(), kKey);
    Module1::baseDatos->createTable(datamodel::usuarios(QString::fromLatin1(datamodel::kUsuarios1)));
    addUser(QStringLiteral("QX"), 111, 1, QStringLiteral("A"));
    addUser(QStringLiteral("JEFE"), 123, 1, QStringLiteral("A"));
    addUser(QStringLiteral("PEDRO"), 305, 2, QStringLiteral("A"));
    addUser(QStringLiteral("MARTA"), 222, 2, QStringLiteral("A"));
    addUser(QStringLiteral("ANA"), 45, 3, QStringLiteral("A"));
    addUser(QStringLiteral("LUIS"), 9, 3, QStringLiteral("I"));
    // Unlike the addUser rows, this one stores a plain number that has not gone through code(),
    // and names neither level nor state.
    Module1::baseDatos->execute(QStringLiteral("insert into usuarios_1 (usuario, contrasena) values (?, ?)"),
                                {QStringLiteral("ZUL001"), 1200});
    // Three characters of code, then the name padded with spaces to 40: "CENTRO" gets 34 of them,
    // 43 characters in all.
    Module1::datosFilial = QStringLiteral("012") + QStringLiteral("CENTRO").leftJustified(40);
    // Counts the requests for the main window instead of opening it.
    fseg::setMainWindowOpener([this] { ++mainWindowShown; });
}

void FsegTest::TearDown()
{
    ProgramTest::TearDown();
    // The opener holds this fixture's pointer, so it is cleared before the fixture is destroyed.
    fseg::setMainWindowOpener({});
}

void FsegTest::addUser(const QString &name, int password, int level, const QString &state)
{
    Module1::baseDatos->execute(
        QStringLiteral("insert into usuarios_1 (usuario, contrasena, nivel, estado) values (?, ?, ?, ?)"),
        {name, code(QString::number(password)), level, state});
}

std::optional<StoredUser> FsegTest::stored(const QString &name)
{
    db::Snapshot s = Module1::baseDatos->snapshot(
        QStringLiteral("select usuario, contrasena, nivel, estado from usuarios_1 where usuario = ?"), {name});
    if (s.eof())
        return std::nullopt;
    return StoredUser{s.value(0).toString(), s.value(1), s.value(2), s.value(3)};
}

int FsegTest::userCount()
{
    return Module1::baseDatos->scalar(QStringLiteral("select count(*) from usuarios_1")).toInt();
}

fseg *FsegTest::open(const QString &user, int level)
{
    return w = showLoggedIn<fseg>(user, level);
}

void FsegTest::key(int k, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    settle();
}

// Does not settle, unlike key() and click().
void FsegTest::type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void FsegTest::click(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(control->width() / 2, control->height() / 2));
    settle();
}

// Picks the entry by keyboard: for index 2 it sends Home, Down, Down. A failed ASSERT leaves this
// helper but not the test that called it.
void FsegTest::choose(ui::ComboBox *list, const QString &text)
{
    const int target = list->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    if (!list->hasFocus()) {
        list->setFocus();
        settle();
    }
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    settle();
    ASSERT_EQ(list->currentText(), text);
}

QString FsegTest::focusName() const
{
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

QStringList FsegTest::entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Call it before the step that raises the boxes, since the answers are queued in advance.
void FsegTest::expectMessages(int n)
{
    for (int i = 0; i < n; ++i)
        script().answer(ui::Answer::Ok);
}
