// The helpers of Module1 that windows of several subsystems call.
#include "platform/print/recording_canvas.h"
#include "platform/settings.h"
#include "platform/ui/dialogs.h"
#include "resources/strings.h"
#include "program/Module1.h"
#include "support/param_name.h"
#include "support/program_fixture.h"
#include "support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each row pairs a key with the two flags and the code that must come back: the key itself when it
// is let through, 0 when it is dropped. The flags work separately: '.' with only the dot flag
// gives '.', with only the minus flag it gives 0.
TEST(Helpers, FiltraTeclaKeepsOnlyTheKeysOfANumber)
{
    // Keys are ints because a key code can lie outside the range of a char, as 0x0661 does.
    struct Case { int key; bool dot; bool minus; int result; };
    const Case cases[] = {
        {'0', false, false, '0'}, {'5', false, false, '5'}, {'9', false, false, '9'},
        {8, false, false, 8},                                  // Backspace
        {'.', false, false, 0}, {'-', false, false, 0},
        {'a', false, false, 0}, {'Z', false, false, 0}, {' ', false, false, 0},
        {13, false, false, 0},                                 // Enter
        {',', true, true, 0}, {'+', true, true, 0}, {'/', false, false, 0}, {':', false, false, 0},
        {'.', true, false, '.'}, {'-', true, false, 0},
        {'-', false, true, '-'}, {'.', false, true, 0},
        {'.', true, true, '.'}, {'-', true, true, '-'}, {'7', true, true, '7'},
        {0x0661, false, false, 0},                             // a digit of another script
        {0, false, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Module1::filtraTecla(c.key, c.dot, c.minus), c.result)
            << c.key << " dot " << c.dot << " minus " << c.minus;
}

// Letters are put in upper case and each character that is still no A-Z or 0-9 becomes one
// underscore, so the length is kept: the seven characters of "a b'c;d" give the seven of
// "A_B_C_D". An empty name stays empty.
TEST(Helpers, NombreEquipoIsUpperCaseLettersDigitsAndUnderscores)
{
    struct Case { const char *host; const char *name; };
    const Case cases[] = {
        {"caja-1", "CAJA_1"},
        {"CAJA1", "CAJA1"},
        {"Recepcion-PC-02", "RECEPCION_PC_02"},
        {"pc.local", "PC_LOCAL"},
        {"a b'c;d", "A_B_C_D"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Module1::nombreEquipoDe(QString::fromUtf8(c.host)), QString::fromLatin1(c.name)) << c.host;
    // The ñ is a letter to Unicode but not one of A-Z. It counts as one character, not as its two
    // UTF-8 bytes, hence a single underscore.
    EXPECT_EQ(Module1::nombreEquipoDe(QStringLiteral("peña")), QStringLiteral("PE_A"));
    // Two computers whose names differ only in a hyphen stay apart.
    EXPECT_NE(Module1::nombreEquipoDe(QStringLiteral("caja-1")), Module1::nombreEquipoDe(QStringLiteral("caja1")));

    // The name of the computer running the test can't be known here, so only its form is checked.
    const QString own = Module1::nombreEquipo();
    EXPECT_FALSE(own.isEmpty());
    for (const QChar c : own)
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') << own.toStdString();
}

// These tests run without the program fixture, so they install their own handler, which turns a
// dialog failure into a test failure.
class HayImpresora : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler is shared by the whole process. The one it replaces is kept and put back in
        // TearDown(), so that later tests don't report through this one.
        previous_ = ui::setDialogFailureHandler(
            [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    }
    void TearDown() override { ui::setDialogFailureHandler(previous_); }
    ui::DialogFailureHandler previous_;
};

TEST_F(HayImpresora, WithoutPrintersSaysSoOnceAndAnswersNo)
{
    ui::DialogScript script;
    // The answer has to be queued before the call, because the message box asks for it while
    // hayImpresora() is still running.
    script.answer(ui::Answer::Ok);
    EXPECT_FALSE(Module1::hayImpresora(print::RecordingPrinters({}, QString())));
    EXPECT_EQ(script.messageTexts(), QStringList{res(539)});
    EXPECT_EQ(script.shown()[0].buttons, ui::Buttons::Ok);
}

TEST_F(HayImpresora, WithPrintersAnswersYesSilently)
{
    ui::DialogScript script;
    // The default printer is an empty name here and the answer is still yes: what decides is the
    // list of printers, not the default.
    EXPECT_TRUE(Module1::hayImpresora(print::RecordingPrinters({QStringLiteral("Laser")}, QString())));
    EXPECT_TRUE(Module1::hayImpresora(
        print::RecordingPrinters({QStringLiteral("Laser"), QStringLiteral("PDF")}, QStringLiteral("Laser"))));
    EXPECT_TRUE(script.shown().isEmpty());
}

// The PDF printer of filial.ini counts as a printer, also once
// Module1::reset() has forgotten the printers a test had set.
TEST_F(HayImpresora, ThePdfPrinterOfTheSettingsCounts)
{
    Module1::setFuenteImpresoras([] { return std::make_unique<print::RecordingPrinters>(QStringList{}, QString()); });
    Module1::reset();
    TestDir pdf;
    settings::Settings values;
    values.pdfPrinter = pdf.path();
    // The settings go in after the reset, so that what is tested is the state the reset leaves
    // plus the PDF printer alone.
    settings::setCurrent(values);
    ui::DialogScript script;
    EXPECT_TRUE(Module1::hayImpresora());
    EXPECT_TRUE(script.shown().isEmpty());
    // The settings are global: without this the next tests would still find a PDF printer. The
    // checks above are EXPECTs, so a failed one doesn't skip this line.
    settings::setCurrent({});
}

// The printers a test sets are the ones hayImpresora() looks at, whatever
// the computer has installed.
struct SetPrintersCase
{
    const char *name;
    QStringList printers;
    bool answer;
    // Texts expected in the message boxes, in order; empty when the answer is yes.
    QStringList messages;
};

class SetPrinters : public ProgramTest, public ::testing::WithParamInterface<SetPrintersCase>
{
protected:
    SetPrinters() : ProgramTest(Base::None) {}
};

TEST_P(SetPrinters, DecideWhetherThereIsAPrinter)
{
    const SetPrintersCase &c = GetParam();
    // The source is a function that makes a new list of printers at each call. value(0) names the
    // first printer as the default and gives an empty string for the empty list, where at(0) would
    // be out of range.
    Module1::setFuenteImpresoras([&c] {
        return std::make_unique<print::RecordingPrinters>(c.printers, c.printers.value(0));
    });
    // An answer is queued only for the case that must show a message.
    if (!c.answer)
        script().answer(ui::Answer::Ok);
    EXPECT_EQ(Module1::hayImpresora(), c.answer);
    EXPECT_EQ(script().messageTexts(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    HayImpresora, SetPrinters,
    ::testing::Values(SetPrintersCase{"none", {}, false, {res(539)}},
                      SetPrintersCase{"pdf", {QStringLiteral("PDF")}, true, {}}),
    ParamName{});

// The child programs are small shell scripts whose traces are an exit code or a file. The files
// have relative names, so finding them in the program folder also proves where the child ran.
TEST(Helpers, EjecutaYEsperaRunsFromTheProgramFolderAndReportsTheEnd)
{
    TestDir folder;
    settings::setProgramFolder(folder.path());

    // A program that ends at once.
    EXPECT_TRUE(Module1::ejecutaYEspera(QStringLiteral("/bin/true"), {}).succeeded());
    // One that fails is reported as such, with its code.
    const process::Outcome failed =
        Module1::ejecutaYEspera(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    // A program that starts and then fails is a normal outcome with its exit code; only one that
    // can't start throws, as the next test checks.
    EXPECT_FALSE(failed.succeeded());
    EXPECT_EQ(failed.exitCode, 3);

    // The program folder is the child's folder; the arguments reach it as given.
    EXPECT_TRUE(Module1::ejecutaYEspera(QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" > salida.txt"),
                                         QStringLiteral("sh"), QStringLiteral("a b; rm -rf x")})
                    .succeeded());
    // After -c and the script, sh takes the next argument as $0 and the one after it as $1. The
    // text therefore arrives as one argument, and its blanks and semicolon are neither split nor
    // run.
    QFile out(folder.file(QStringLiteral("salida.txt")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("a b; rm -rf x"));

    // It waits for the end.
    EXPECT_TRUE(Module1::ejecutaYEspera(QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"), QStringLiteral("sleep 0.3; : > hecho")})
                    .succeeded());
    // The child creates this file only after sleeping 0.3 seconds, so a call that returned early
    // would not find it.
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("hecho"))));
}

TEST(Helpers, EjecutaYEsperaThrowsWhenTheProgramCannotStart)
{
    TestDir folder;
    settings::setProgramFolder(folder.path());
    EXPECT_THROW(Module1::ejecutaYEspera(folder.file(QStringLiteral("NOHAY.EXE")), {}), process::StartError);
    EXPECT_THROW(Module1::ejecutaYEspera(QStringLiteral("true"), {}), process::StartError);   // not absolute
    // This file exists but is created without permission to execute, unlike NOHAY.EXE above, which
    // doesn't exist at all.
    QFile file(folder.file(QStringLiteral("ARJ.EXE")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_THROW(Module1::ejecutaYEspera(folder.file(QStringLiteral("ARJ.EXE")), {}), process::StartError);
}

// The three parts are joined with dots and no padding.
TEST(Helpers, VersionIsTheBuildVersion)
{
    EXPECT_EQ(Module1::versionPrograma(), QStringLiteral("%1.%2.%3")
                                              .arg(FILIAL_VERSION_MAJOR)
                                              .arg(FILIAL_VERSION_MINOR)
                                              .arg(FILIAL_VERSION_PATCH));
}

} // namespace
