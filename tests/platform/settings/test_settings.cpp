/*
 * Checks how the settings file is read and how folders are derived from it. Most tests take the
 * complete file from completeIni, change one thing in it and hand the bytes to settings::parse,
 * while the load tests put a real file in a temporary program folder. Failures are expected as
 * SettingsError, whose message must name the setting or line and the file without showing a
 * password. The program folder is state shared by the whole process, so tests that set it rely on
 * the fixture to put the default back.
 */
#include "platform/settings.h"

#include "support/tempdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A failed ASSERT returns only from this helper, not from the test that called it. The file is
// closed when the function returns, so its content is complete for the code that reads it next.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A complete settings file; `password` is put in as given.
QByteArray completeIni(const QByteArray &password = "Clave.Actual#1", const QByteArray &eol = "\n")
{
    QList<QByteArray> lines = {
        "[database]",
        "password=" + password,
        "old_password=abc",
        "[courses]",
        "unlink_word=PALABRA",
        "[folders]",
        "orv_root=/srv/orv",
        "pdf_printer=/srv/pdf",
        "[programs]",
        "archiver=/usr/bin/arj",
        "cobol_runtime=/opt/cobol/runcobol",
    };
    // join puts the line end only between lines; the one added here ends the last line, so that
    // text appended by a test starts on a line of its own.
    return lines.join(eol) + eol;
}

// Every way the file can name a setting wrongly ends in an error that names the
// setting and the file; the message must never carry a value.
QString errorOf(const QByteArray &content)
{
    // An empty result means that the content was accepted. Exceptions of another type are not
    // caught and fail the test that called.
    try {
        settings::parse(content, QStringLiteral("/inst/filial.ini"));
    } catch (const settings::SettingsError &error) {
        return error.message();
    }
    return QString();
}

// An empty folder restores the default, the folder of the executable. Without this, a later test
// would look for its file in a temporary folder that is gone.
class SettingsTest : public ::testing::Test
{
protected:
    void TearDown() override { settings::setProgramFolder(QString()); }
};

TEST_F(SettingsTest, ReadsEveryKey)
{
    const settings::Settings s = settings::parse(completeIni(), QStringLiteral("filial.ini"));
    EXPECT_EQ(s.password, QStringLiteral("Clave.Actual#1"));
    EXPECT_EQ(s.oldPassword, QStringLiteral("abc"));
    EXPECT_EQ(s.unlinkWord, QStringLiteral("PALABRA"));
    EXPECT_EQ(s.orvRoot, QStringLiteral("/srv/orv"));
    EXPECT_EQ(s.pdfPrinter, QStringLiteral("/srv/pdf"));
    EXPECT_EQ(s.archiver, QStringLiteral("/usr/bin/arj"));
    EXPECT_EQ(s.cobolRuntime, QStringLiteral("/opt/cobol/runcobol"));
}

// The value is the rest of the line exactly as written, whatever it holds.
TEST_F(SettingsTest, PasswordIsTakenExactly)
{
    // The values hold characters that INI readers often treat specially: quotes, backslashes,
    // comment signs, separators, brackets and blanks at the ends. None of them may be trimmed,
    // unescaped or cut.
    const QList<QByteArray> passwords = {
        "a,b;c\"d\\e@f=g#h",
        "\\\\server\\share",
        "\"quoted\"",
        "a=b=c",
        "#notacomment",
        ";notacomment",
        " leading and trailing blanks ",
        "[notasection]",
        "ñandú€",
        "x\\ny",
    };
    for (const QByteArray &password : passwords) {
        // With Windows line ends the carriage return belongs to the line end and must not become
        // part of the password.
        for (const QByteArray &eol : {QByteArray("\n"), QByteArray("\r\n")}) {
            SCOPED_TRACE(password.toStdString());
            const auto s = settings::parse(completeIni(password, eol), QStringLiteral("filial.ini"));
            EXPECT_EQ(s.password, QString::fromUtf8(password));
            // The key on the next line is checked too, so a password that disturbs the reading of
            // what follows it does not pass.
            EXPECT_EQ(s.oldPassword, QStringLiteral("abc"));
        }
    }
}

TEST_F(SettingsTest, CommentsBlankLinesCaseAndLayout)
{
    // Starts with a UTF-8 byte order mark, which must not hide the comment sign behind it. Section
    // and key names match in any letter case, blanks around a section or before the equals sign
    // are dropped, and an unknown key is ignored.
    const QByteArray content =
        "\xEF\xBB\xBF# installation of branch 012\r\n"
        "; written by the installer\r\n"
        "\r\n"
        "  [Database]  \r\n"
        "PASSWORD=p;w\r\n"
        "   # indented comment\r\n"
        "old_password =old\r\n"
        "[programs]\r\n"
        "archiver=/usr/bin/arj\r\n"
        "cobol_runtime=/opt/rc\r\n"
        "[courses]\r\n"
        "unlink_word=W\r\n"
        "[folders]\r\n"
        "orv_root=/o\r\n"
        "some_future_key=ignored\r\n";
    const auto s = settings::parse(content, QStringLiteral("filial.ini"));
    // A semicolon starts a comment only at the beginning of a line; within a value it is kept.
    EXPECT_EQ(s.password, QStringLiteral("p;w"));
    EXPECT_EQ(s.oldPassword, QStringLiteral("old"));
    EXPECT_EQ(s.unlinkWord, QStringLiteral("W"));
    EXPECT_EQ(s.orvRoot, QStringLiteral("/o"));
    EXPECT_TRUE(s.pdfPrinter.isEmpty());  // optional
}

TEST_F(SettingsTest, MissingOrEmptyRequiredKeyNamesKeyAndFile)
{
    // The required keys, each with the form in which a message names it. pdf_printer is not among
    // them because it may be left out.
    const struct
    {
        const char *line;
        const char *named;
    } cases[] = {
        {"password=", "[database] password"},
        {"old_password=", "[database] old_password"},
        {"unlink_word=", "[courses] unlink_word"},
        {"orv_root=", "[folders] orv_root"},
        {"archiver=", "[programs] archiver"},
        {"cobol_runtime=", "[programs] cobol_runtime"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The part up to and including the equals sign. Matching it at the start of a line keeps
        // "password=" from also taking out the old_password line.
        const QByteArray prefix = QByteArray(c.line).left(QByteArray(c.line).indexOf('=') + 1);
        // Two files are built from the complete one: in the first the key's line is gone, in the
        // second the key is there with nothing after the equals sign. Both have to give the same
        // kind of error.
        QList<QByteArray> without, emptied;
        for (const QByteArray &line : completeIni().split('\n')) {
            if (line.startsWith(prefix)) {
                emptied.append(prefix);
                continue;
            }
            without.append(line);
            emptied.append(line);
        }
        for (const QByteArray &content : {without.join('\n'), emptied.join('\n')}) {
            const QString message = errorOf(content);
            EXPECT_TRUE(message.contains(QLatin1String(c.named))) << message.toStdString();
            EXPECT_TRUE(message.contains(QLatin1String("/inst/filial.ini"))) << message.toStdString();
            EXPECT_FALSE(message.contains(QLatin1String("Clave.Actual#1")));
        }
    }
}

TEST_F(SettingsTest, MalformedFilesAreRefusedWithoutShowingValues)
{
    const struct
    {
        QByteArray content;
        const char *mentions;
    } cases[] = {
        {completeIni() + "[database]\npassword=Clave.Actual#1\n", "[database] password"},  // given twice
        {"password=Clave.Actual#1\n" + completeIni(), "password"},                        // before any section
        {completeIni() + "this line has no equals sign Clave.Actual#1\n", "12"},           // line number
        {completeIni() + "=Clave.Actual#1\n", "12"},                                       // no key
        {completeIni().replace("archiver=/usr/bin/arj", "archiver=arj"), "[programs] archiver"},
        {completeIni().replace("orv_root=/srv/orv", "orv_root=orv"), "[folders] orv_root"},
        {completeIni().replace("pdf_printer=/srv/pdf", "pdf_printer=pdf"), "[folders] pdf_printer"},
        {completeIni().replace("old_password=abc", "old_password=\xff\xfe"), "3"},  // not UTF-8
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const QString message = errorOf(c.content);
        // An empty message means that the file was accepted, so the test stops before it examines
        // a text that is not there.
        ASSERT_FALSE(message.isEmpty());
        EXPECT_TRUE(message.contains(QLatin1String(c.mentions))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("/inst/filial.ini"))) << message.toStdString();
        // Several of these lines contain the password in the very place that is wrong, where
        // quoting the line in the message would reveal it.
        EXPECT_FALSE(message.contains(QLatin1String("Clave.Actual#1"))) << message.toStdString();
    }
}

TEST_F(SettingsTest, ProgramFolderDefaultsToTheExecutableFolder)
{
    EXPECT_EQ(settings::programFolder(), QCoreApplication::applicationDirPath());
    TestDir dir;
    settings::setProgramFolder(dir.path());
    EXPECT_EQ(settings::programFolder(), dir.path());
    // An empty folder means the default again, not the current folder. The fixture depends on this
    // when it cleans up.
    settings::setProgramFolder(QString());
    EXPECT_EQ(settings::programFolder(), QCoreApplication::applicationDirPath());
}

TEST_F(SettingsTest, LoadReadsTheProgramFolderWhateverTheLetterCase)
{
    TestDir dir;
    // The file on disk is in capitals while the program asks for filial.ini, so on a file system
    // that tells letter case apart it is found only by a search that ignores it.
    writeFile(dir.file(QStringLiteral("FILIAL.INI")), completeIni("desde el archivo"));
    settings::setProgramFolder(dir.path());
    const settings::Settings &s = settings::load();
    EXPECT_EQ(s.password, QStringLiteral("desde el archivo"));
    // load both returns the settings and makes them the ones that current() gives afterwards.
    EXPECT_EQ(settings::current().password, QStringLiteral("desde el archivo"));
    EXPECT_EQ(settings::current().archiver, QStringLiteral("/usr/bin/arj"));
}

TEST_F(SettingsTest, MissingFileNamesTheFile)
{
    TestDir dir;
    settings::setProgramFolder(dir.path());
    try {
        settings::load();
        // Reached only when load returns without an error, so the test cannot pass merely because
        // nothing was thrown.
        FAIL() << "no error without filial.ini";
    } catch (const settings::SettingsError &error) {
        EXPECT_TRUE(error.message().contains(QDir(dir.path()).filePath(QStringLiteral("filial.ini"))))
            << error.message().toStdString();
    }
}

TEST_F(SettingsTest, DerivedFoldersKeepTheirNamesOrTheSpellingOnDisk)
{
    TestDir dir;
    settings::Settings s;
    s.orvRoot = dir.path();
    // None of the folders exists yet, so the names come out in their default capitals; asking for
    // a folder does not require it to be there.
    EXPECT_EQ(s.filialFolder(), dir.path() + QStringLiteral("/FILIAL"));
    EXPECT_EQ(s.ocenFolder(), dir.path() + QStringLiteral("/OCEN"));
    EXPECT_EQ(s.fotosFolder(), dir.path() + QStringLiteral("/FOTOS"));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Fotos")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("OCEN")));
    // The folder made as "Fotos" now gives its own spelling instead of FOTOS. The same object
    // answered differently a moment ago, so the disk is looked at on each call and the name is not
    // remembered.
    EXPECT_EQ(s.fotosFolder(), dir.path() + QStringLiteral("/Fotos"));
    EXPECT_EQ(s.ocenFolder(), dir.path() + QStringLiteral("/OCEN"));

    // A root that already ends in a slash must not produce a double one in the derived path.
    s.orvRoot = dir.path() + QStringLiteral("/");
    EXPECT_EQ(s.filialFolder(), dir.path() + QStringLiteral("/FILIAL"));
}

// No folder is ever made from an empty or relative exchange root (it would be
// the filesystem root, or a folder under wherever the program was started):
// asking for one is the error reading the file gives, naming the key and the
// file the values came from.
TEST_F(SettingsTest, NoFolderFromAnEmptyOrRelativeExchangeRoot)
{
    // One object comes from a parsed file and remembers its path; the other is filled in by hand
    // and has only the default name filial.ini to report.
    settings::Settings read = settings::parse(completeIni(), QStringLiteral("/inst/filial.ini"));
    settings::Settings set;
    for (settings::Settings *s : {&read, &set}) {
        const QString file = s == &read ? QStringLiteral("/inst/filial.ini") : QStringLiteral("filial.ini");
        // "FOTOS/.." is there because it contains a real folder name and a step upwards but is
        // still relative, so it has to be refused like the others.
        for (const QString &root : {QString(), QStringLiteral("orv"), QStringLiteral("./orv"), QStringLiteral("FOTOS/..")}) {
            SCOPED_TRACE((file + QLatin1Char(' ') + root).toStdString());
            s->orvRoot = root;
            // The lambdas hold the call back until it is inside the try block, so the four ways to
            // obtain a folder share one check.
            const std::function<QString()> folders[] = {
                [&] { return s->exchangeRoot(); },
                [&] { return s->filialFolder(); },
                [&] { return s->ocenFolder(); },
                [&] { return s->fotosFolder(); },
            };
            for (const auto &folder : folders) {
                try {
                    const QString made = folder();
                    // Records the failure without leaving the test, so the remaining accessors and
                    // roots are still tried.
                    ADD_FAILURE() << "a folder from an unusable root: " << made.toStdString();
                } catch (const settings::SettingsError &error) {
                    EXPECT_TRUE(error.message().contains(QLatin1String("[folders] orv_root"))) << error.message().toStdString();
                    EXPECT_TRUE(error.message().contains(file)) << error.message().toStdString();
                }
            }
        }
    }
    // The refusals leave nothing behind in the object: with an absolute root the same settings
    // give folders again.
    read.orvRoot = QStringLiteral("/srv/orv");
    EXPECT_EQ(read.exchangeRoot(), QStringLiteral("/srv/orv"));
    EXPECT_EQ(read.fotosFolder(), QStringLiteral("/srv/orv/FOTOS"));
}

} // namespace

namespace {

TEST(SettingsTimeLimit, OptionalWholeSecondsFromOne)
{
    // Without the key the default limit applies, so its absence is not an error, unlike that of a
    // required key.
    EXPECT_EQ(settings::parse(completeIni(), QStringLiteral("filial.ini")).timeLimitSeconds,
              settings::Settings::kDefaultTimeLimit);
    // The added line falls under [programs], the last section of the complete file, which is where
    // this key belongs.
    EXPECT_EQ(settings::parse(completeIni() + "time_limit=45\n", QStringLiteral("filial.ini")).timeLimitSeconds, 45);
    // Zero, text, a negative number and a fraction are each refused with an error, not replaced by
    // the default or rounded.
    for (const QByteArray &bad : {QByteArray("0"), QByteArray("abc"), QByteArray("-5"), QByteArray("1.5")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(settings::parse(completeIni() + "time_limit=" + bad + "\n", QStringLiteral("filial.ini")),
                     settings::SettingsError);
    }
}

} // namespace
