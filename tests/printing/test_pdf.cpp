// A real print: the course list on the PDF printer of the installation, read
// back as text; and a document the printer cannot take.
#include "printing/fimpr.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "shell/finicio.h"
#include "support/program_fixture.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PdfPrintTest : public ProgramTest
{
protected:
    void usePdfFolder(const QString &folder)
    {
        // The settings in force are copied and put back whole, so only the folder changes. It is
        // not created here, which lets a test name one that does not exist.
        settings::Settings s = settings::current();
        s.pdfPrinter = folder;
        settings::setCurrent(s);
    }

    // Prints the course list of the main window on the PDF printer.
    void printOnPdf(bool failureExpected = false)
    {
        finicio *main = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
        // The dialog's steps are handed over before the click that opens it, because a modal
        // dialog keeps that click from returning until it closes.
        script().modal(QStringLiteral("fimpr"), [](ui::Form &f) {
            auto &d = *qobject_cast<fimpr *>(&f);
            // ASSERT_TRUE leaves only this lambda: without a "PDF" entry the button is not
            // clicked, but printOnPdf itself is not ended.
            ASSERT_TRUE(d.Combo1[0]->selectText(QStringLiteral("PDF")));
            QTest::mouseClick(d.command1[1], Qt::LeftButton);
        });
        if (failureExpected)
            script().answer(ui::Answer::Ok);
        QTest::mouseClick(main->command1[9], Qt::LeftButton);
        settle();
    }
};

TEST_F(PdfPrintTest, TheCourseListComesOutOnThePdfPrinter)
{
    const QString folder = dir.file(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    usePdfFolder(folder);
    printOnPdf();

    const QString pdf = folder + QStringLiteral("/0001.pdf");
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // Kept beside the window pictures, to be looked at.
    const QString kept = QStringLiteral(FILIAL_BINARY_DIR "/screenshots/listado-cursos.pdf");
    QDir().mkpath(QFileInfo(kept).path());
    // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
    QFile::remove(kept);
    QFile::copy(pdf, kept);
    QProcess p;
    // The last "-" sends the text to standard output, and -layout keeps the columns in place. If
    // pdftotext cannot start, waitForFinished returns false and the test stops there.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString &expected :
         {res(465), QStringLiteral("Página 1/1"), QStringLiteral("CENTRO"),
          res(419) + res(108), QStringLiteral("COLORIMETRIA"), QStringLiteral("PEINADO"),
          QStringLiteral("PEREZ JUAN"), QStringLiteral("Cursos listados: 2")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(PdfPrintTest, ADocumentThePrinterCannotTakeIsReported)
{
    usePdfFolder(dir.file(QStringLiteral("no-such-folder")));
    printOnPdf(true);
    const QStringList messages = script().messageTexts();
    // The count is asserted first because messages[0] must not be read from an empty list.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("No se pudo imprimir en la impresora \"PDF\"")))
        << messages[0].toStdString();
}

} // namespace
