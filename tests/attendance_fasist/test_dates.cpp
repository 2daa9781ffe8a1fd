// Choosing and typing class dates, view and load modes, the roll generation
// and the question for a date outside the class calendar.
#include "fasist_test.h"
#include "support/busy_file.h"
#include "support/param_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace fasist_test;

namespace {

const QDate k11(2024, 3, 11);
const QDate k15(2024, 3, 15);

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TEST_F(FasistTest, ATypedDateIsRewrittenAndApplied)
{
    open(QStringLiteral("1001"));
    typeDate(QStringLiteral("6/3/2024"));
    EXPECT_EQ(w->textoFecha(), QStringLiteral("06/03/2024"));
    EXPECT_EQ(roll(), QList<int>{1});
    typeDate(QStringLiteral("1/2/24"));
    EXPECT_EQ(w->textoFecha(), QStringLiteral("01/02/2024"));
    EXPECT_EQ(roll(), QList<int>{});
    EXPECT_EQ(label(0), QStringLiteral("0"));
}

TEST_F(FasistTest, AnEmptyDateBoxTakesTodaysDate)
{
    open(QStringLiteral("1001"));
    typeDate(QString());
    EXPECT_EQ(w->textoFecha(), today());
}

TEST_F(FasistTest, ATextThatIsNoDateIsRefusedAndKeepsTheFocus)
{
    open(QStringLiteral("1001"));
    script().answer(ui::Answer::Ok);
    typeDate(QStringLiteral("31/02/2024"));
    EXPECT_EQ(script().messageTexts(), QStringList{res(260)});
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(1)"));
    EXPECT_EQ(roll(), (QList<int>{1, 2}));   // 04/03 still shown
}

TEST_F(FasistTest, EnterInTheDateBoxMovesOnAndAppliesTheDate)
{
    open(QStringLiteral("1001"));
    QLineEdit *edit = w->Combo1[1]->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("06/03/2024"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_NE(focusName(), QStringLiteral("Combo1(1)"));
    EXPECT_EQ(roll(), QList<int>{1});
}

TEST_F(FasistTest, ViewModeWritesNothing)
{
    open(QStringLiteral("1001"));
    const int before = count(QStringLiteral("select count(*) from basasi"));
    w->Combo1[1]->setListIndex(2);   // 11/03/2024: no roll yet
    settle();
    typeDate(QStringLiteral("15/03/2024"));   // outside the calendar: no question
    EXPECT_EQ(count(QStringLiteral("select count(*) from basasi")), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from clases")), 3);
    EXPECT_TRUE(script().messageTexts().isEmpty());
}

// The roll is made while another workstation holds the file past the
// wait: the user is told, the date shows its roll as stored (none yet), and
// choosing the date again once the file is free makes it.
TEST_F(FasistTest, ABusyFileWhileTheRollIsMadeIsToldAndTheNextChoiceMakesIt)
{
    open(QStringLiteral("1001"));
    w->Combo1[1]->setListIndex(2);   // 11/03/2024
    settle();
    {
        BusyFile busy(base1(), values.password);
        script().answer(ui::Answer::Ok);
        loadMode();
        EXPECT_EQ(script().messageTexts(), QStringList{db::busyMessage()});
        EXPECT_EQ(roll(), QList<int>{});
        EXPECT_FALSE(presence(1001, 1, k11).isValid());
        EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("11/03/2024"));
    }
    EXPECT_TRUE(ends.isEmpty());
    script().clearShown();
    w->Combo1[1]->setListIndex(0);
    settle();
    w->Combo1[1]->setListIndex(2);
    settle();
    EXPECT_EQ(roll(), QList<int>{1});
    EXPECT_EQ(presence(1001, 1, k11), QVariant(1));
    EXPECT_TRUE(script().messageTexts().isEmpty());
}

// How the program's connection comes to be one that can never write: the
// engine holds the file read-only, or this user may not write its folder.
struct FileItCannotWrite
{
    const char *name;
    bool permissions;   // made with permissions, which do not stop root from writing
    // Opens the program's connection to the database `path` (a full path)
    // as the case has it; gives back what it took away.
    std::function<std::unique_ptr<db::Database>(const QString &path, const QString &key)> open;
    std::function<void(const QString &path)> giveBack;
    std::function<QString(const QString &path)> refusal;   // the words, of the database's full path
};

class FasistOnAFileItCannotWrite : public FasistTest, public ::testing::WithParamInterface<FileItCannotWrite>
{
};

// Load mode makes the roll and takes marks and payments: on a file this
// workstation cannot write, or in a folder it cannot write, choosing it is
// refused at once in words that name what cannot be written, before the
// question of a date outside the calendar, and the window stays in view mode
// with the roll it showed; nothing is written, and the program goes on.
TEST_P(FasistOnAFileItCannotWrite, LoadModeIsRefusedAndTheWindowStaysInViewModeWithItsRoll)
{
    const FileItCannotWrite &c = GetParam();
    if (c.permissions && ::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from writing";
    Module1::baseDatos.reset();
    const QString path = QFileInfo(base1()).absoluteFilePath();
    // Given back however the test ends: the folder must be removable.
    struct GiveBack
    {
        const FileItCannotWrite &c;
        QString path;
        ~GiveBack() { c.giveBack(path); }
    } giveBack{c, path};
    Module1::baseDatos = c.open(path, values.password);
    const QString refusal = c.refusal(path);
    const int rows = count(QStringLiteral("select count(*) from basasi"));
    const int classes = count(QStringLiteral("select count(*) from clases"));
    open(QStringLiteral("1001"));

    struct Date
    {
        const char *name;
        std::function<void()> choose;
        QList<int> roll;
        const char *students;
    };
    const Date dates[] = {
        {"a class date with its roll", [] {}, {1, 2}, "2"},
        {"a class date without one", [this] { w->Combo1[1]->setListIndex(2); settle(); }, {}, "0"},
        {"a date outside the calendar", [this] { typeDate(QStringLiteral("15/03/2024")); }, {}, "0"},
    };
    for (const Date &d : dates) {
        SCOPED_TRACE(d.name);
        d.choose();
        script().clearShown();
        script().answer(ui::Answer::Ok);
        loadMode();
        EXPECT_EQ(script().messageTexts(), QStringList{refusal});
        EXPECT_TRUE(w->Option1[0]->isChecked());
        EXPECT_FALSE(w->Option1[1]->isChecked());
        EXPECT_EQ(roll(), d.roll);
        EXPECT_EQ(label(0), QString::fromLatin1(d.students));
        EXPECT_FALSE(w->DBGrid4->isEnabled());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from basasi")), rows);
    EXPECT_EQ(count(QStringLiteral("select count(*) from clases")), classes);
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_EQ(ui::findForm(QStringLiteral("fasist")), w);
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// The folder that base1.mdb `path` is moved into by linkIntoFolder().
QString linkedFolder(const QString &path)
{
    return QDir(folderOf(path)).filePath(QStringLiteral("datos"));
}

// Moves base1.mdb `path` into a folder of its own beside it, and leaves in
// its place a symbolic link to it.
bool linkIntoFolder(const QString &path)
{
    const QString target = QDir(linkedFolder(path)).filePath(QFileInfo(path).fileName());
    return QDir().mkpath(linkedFolder(path)) && QFile::rename(path, target)
           && ::symlink("datos/base1.mdb", QFile::encodeName(path).constData()) == 0;
}

// Undoes linkIntoFolder().
void unlinkFromFolder(const QString &path)
{
    QFile::remove(path);
    QFile::rename(QDir(linkedFolder(path)).filePath(QFileInfo(path).fileName()), path);
}

const FileItCannotWrite kFilesItCannotWrite[] = {
    {"opened_read_only",
     false,
     [](const QString &path, const QString &key) {
         return db::Database::open(path, key, db::Sharing::Shared, db::Access::ReadOnly);
     },
     [](const QString &) {},
     [](const QString &path) { return db::readOnlyMessage(path); }},
    {"file_this_user_cannot_write",
     true,
     [](const QString &path, const QString &key) {
         EXPECT_TRUE(setMode(path, 0444));
         return db::Database::open(path, key);
     },
     [](const QString &path) { setMode(path, 0644); },
     [](const QString &path) { return db::fileNotWritableMessage(path); }},
    // The file itself may be written: the engine holds it for writing, and
    // only the rollback journal that every write makes beside it cannot be.
    {"folder_this_user_cannot_write",
     true,
     [](const QString &path, const QString &key) {
         EXPECT_TRUE(setMode(folderOf(path), 0555));
         return db::Database::open(path, key);
     },
     [](const QString &path) { setMode(folderOf(path), 0755); },
     [](const QString &path) { return db::folderNotWritableMessage(folderOf(path)); }},
    // Neither: both named in one message, everything to grant at once.
    {"file_and_folder_this_user_cannot_write",
     true,
     [](const QString &path, const QString &key) {
         EXPECT_TRUE(setMode(path, 0444));
         EXPECT_TRUE(setMode(folderOf(path), 0555));
         return db::Database::open(path, key);
     },
     [](const QString &path) {
         setMode(folderOf(path), 0755);
         setMode(path, 0644);
     },
     [](const QString &path) { return db::fileAndFolderNotWritableMessage(path, folderOf(path)); }},
    // base1.mdb a symbolic link, in a folder this user may write, to a file
    // in one it cannot, where the engine makes the journal: named is the
    // target's folder. The lock file beside the file was made there while
    // the folder could be written, as the first workstation that may write
    // there makes it.
    {"link_to_a_file_in_a_folder_this_user_cannot_write",
     true,
     [](const QString &path, const QString &key) {
         EXPECT_TRUE(linkIntoFolder(path));
         db::Database::open(path, key)->close();
         EXPECT_TRUE(setMode(linkedFolder(path), 0555));
         return db::Database::open(path, key);
     },
     [](const QString &path) {
         setMode(linkedFolder(path), 0755);
         unlinkFromFolder(path);
     },
     [](const QString &path) {
         return db::folderNotWritableMessage(QFileInfo(linkedFolder(path)).canonicalFilePath());
     }},
};
INSTANTIATE_TEST_SUITE_P(FasistTest, FasistOnAFileItCannotWrite, ::testing::ValuesIn(kFilesItCannotWrite),
                         ParamName{});

// base1.mdb a symbolic link in a folder this user cannot write to a file in
// one it can, where the engine makes the journal of every write: load mode
// is let in and makes the roll as anywhere.
TEST_F(FasistTest, LoadModeThroughALinkInAFolderItCannotWriteToAFileInOneItCanMakesTheRoll)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from writing";
    Module1::baseDatos.reset();
    const QString path = QFileInfo(base1()).absoluteFilePath();
    ASSERT_TRUE(linkIntoFolder(path));
    ASSERT_TRUE(setMode(folderOf(path), 0555));
    struct GiveBack
    {
        QString path;
        ~GiveBack()
        {
            setMode(folderOf(path), 0755);
            unlinkFromFolder(path);
        }
    } giveBack{path};
    Module1::baseDatos = db::Database::open(path, values.password);
    open(QStringLiteral("1001"));
    w->Combo1[1]->setListIndex(2);   // 11/03/2024
    settle();
    script().clearShown();
    loadMode();
    EXPECT_TRUE(script().messageTexts().isEmpty()) << script().messageTexts().join('\n').toStdString();
    EXPECT_TRUE(w->Option1[1]->isChecked());
    EXPECT_EQ(roll(), QList<int>{1});
    EXPECT_EQ(presence(1001, 1, k11), QVariant(1));
    EXPECT_TRUE(w->DBGrid4->isEnabled());
}

TEST_F(FasistTest, LoadModeGeneratesTheRollOfAClassDate)
{
    open(QStringLiteral("1001"));
    w->Combo1[1]->setListIndex(2);   // 11/03/2024
    settle();
    EXPECT_EQ(roll(), QList<int>{});
    loadMode();
    // Student 1 studies from 240304; student 2 abandoned.
    EXPECT_EQ(roll(), QList<int>{1});
    EXPECT_EQ(presence(1001, 1, k11), QVariant(1));
    EXPECT_FALSE(presence(1001, 2, k11).isValid());
    EXPECT_EQ(label(0), QStringLiteral("1"));
    EXPECT_EQ(label(2), QStringLiteral("1"));
    EXPECT_EQ(label(1), QStringLiteral("0"));
    EXPECT_TRUE(w->DBGrid4->isEnabled());

    // Choosing the date again adds nothing.
    const int rows = count(QStringLiteral("select count(*) from basasi"));
    w->Combo1[1]->setListIndex(2);
    settle();
    EXPECT_EQ(count(QStringLiteral("select count(*) from basasi")), rows);

    // Back to view mode: the payments grid closes, the roll stays.
    click(w->Option1[0]);
    EXPECT_FALSE(w->DBGrid4->isEnabled());
    EXPECT_EQ(roll(), QList<int>{1});
}

TEST_F(FasistTest, AStudentEnrolledAfterTheRollWasMadeIsAddedNextTime)
{
    open(QStringLiteral("1001"));
    loadMode();   // 04/03/2024: students 1 and 2 have their rows
    Module1::baseDatos->execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini) "
                                               "values (1001, 3, ?, 0, '240301')"),
                                {QDate(1900, 1, 1)});
    w->Combo1[1]->setListIndex(0);
    settle();
    EXPECT_EQ(roll(), (QList<int>{1, 3, 2}));   // GARCIA, MUÑOZ, PEREZ
    EXPECT_EQ(presence(1001, 3, k04), QVariant(1));
}

TEST_F(FasistTest, ADateOutsideTheCalendarAnsweredNoWritesNothing)
{
    open(QStringLiteral("1001"));
    loadMode();
    const int before = count(QStringLiteral("select count(*) from basasi"));
    script().answer(ui::Answer::No);
    typeDate(QStringLiteral("15/03/2024"));
    EXPECT_EQ(script().messageTexts(), QStringList{res(362)});
    EXPECT_EQ(script().shown().value(0).buttons, ui::Buttons::YesNo);
    EXPECT_EQ(count(QStringLiteral("select count(*) from basasi")), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from clases")), 3);
    EXPECT_EQ(roll(), QList<int>{});
    EXPECT_EQ(w->textoCurso(), QStringLiteral("01001 - PEINADO"));
}

TEST_F(FasistTest, ADateOutsideTheCalendarAnsweredYesAddsTheClassAndItsRoll)
{
    open(QStringLiteral("1001"));
    loadMode();
    script().answer(ui::Answer::Yes);
    typeDate(QStringLiteral("15/03/2024"));
    EXPECT_EQ(script().messageTexts(), QStringList{res(362)});
    EXPECT_EQ(count(QStringLiteral("select count(*) from clases where nrocur = 1001 and feccla = ? "
                                   "and diasem = '6' and aula = 0 and cancla = 0 and hordes = '' and horhas = ''"),
                    {k15}),
              1);
    EXPECT_EQ(roll(), QList<int>{1});
    EXPECT_EQ(presence(1001, 1, k15), QVariant(1));
    // Now a class date: applied again, no question.
    w->Combo1[1]->setListIndex(0);
    settle();
    typeDate(QStringLiteral("15/03/2024"));
    EXPECT_EQ(script().messageTexts().size(), 1);
}

TEST_F(FasistTest, ADateWithAttendanceRowsButNoCalendarRowAsksNothing)
{
    Module1::baseDatos->execute(QStringLiteral("delete from clases where nrocur = 1001 and feccla = ?"),
                                {QDate(2024, 3, 6)});
    open(QStringLiteral("1001"));
    loadMode();
    typeDate(QStringLiteral("06/03/2024"));
    EXPECT_TRUE(script().messageTexts().isEmpty());
    EXPECT_EQ(roll(), QList<int>{1});
}

TEST_F(FasistTest, ACourseWithoutClassDatesAsksForTodayInLoadMode)
{
    open(QStringLiteral("1001"));
    loadMode();
    script().answer(ui::Answer::Yes);
    w->Combo1[0]->setListIndex(0);   // 1002: no class dates
    settle();
    EXPECT_EQ(script().messageTexts(), QStringList{res(362)});
    EXPECT_EQ(w->textoFecha(), today());
    EXPECT_EQ(count(QStringLiteral("select count(*) from clases where nrocur = 1002")), 1);
    // Student 3 studies 1002 from 250303, with no end.
    EXPECT_EQ(roll(), QList<int>{3});
}

TEST_F(FasistTest, TodaysClassDateIsChosenFirst)
{
    Module1::baseDatos->execute(QStringLiteral("insert into clases (nrocur, feccla, diasem, aula, cancla, hordes, "
                                               "horhas) values (1001, ?, '1', 0, 0, '', '')"),
                                {QDate::currentDate()});
    open(QStringLiteral("1001"));
    EXPECT_EQ(w->Combo1[1]->listIndex(), 3);
    EXPECT_EQ(w->textoFecha(), today());
}

TEST_F(FasistTest, WithoutACourseNothingIsWritten)
{
    open(QStringLiteral("1003"));   // not open: nothing chosen
    ASSERT_EQ(w->Combo1[0]->listIndex(), -1);
    const int rows = count(QStringLiteral("select count(*) from clases"));
    loadMode();
    EXPECT_TRUE(script().messageTexts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from clases")), rows);
    EXPECT_EQ(roll(), QList<int>{});
}

TEST_F(FasistTest, RetypingTheDateShownAppliesNothing)
{
    open(QStringLiteral("1001"));
    loadMode();
    script().answer(ui::Answer::No);
    typeDate(QStringLiteral("15/03/2024"));
    ASSERT_EQ(script().messageTexts().size(), 1);
    // The box shows 15/03/2024 when it takes the focus again: no question.
    typeDate(QStringLiteral("15/3/2024"));
    EXPECT_EQ(script().messageTexts().size(), 1);
    EXPECT_EQ(w->textoFecha(), QStringLiteral("15/03/2024"));
}

TEST_F(FasistTest, TheScrollBarCoversTheRowsThatDoNotFit)
{
    for (int codalu = 10; codalu < 40; ++codalu) {
        Module1::baseDatos->execute(QStringLiteral("insert into maealu (codalu, apellido, nombres) values (?, ?, 'X')"),
                                    {codalu, QStringLiteral("ZZ%1").arg(codalu)});
        Module1::baseDatos->execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) "
                                                   "values (1001, ?, ?, 1)"),
                                    {codalu, QDate(2024, 3, 4)});
    }
    open(QStringLiteral("1001"));
    EXPECT_EQ(w->cantidadAlumnos(), 32);
    EXPECT_EQ(w->VScroll1->maximum(), 32 - w->DBGrid2->visibleRowCount());
    w->Combo1[1]->setListIndex(2);   // 11/03/2024: nothing on the roll
    settle();
    EXPECT_EQ(w->VScroll1->maximum(), 0);
}
