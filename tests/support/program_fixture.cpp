/*
 * Sets up and takes down the program's global state around each test, so that tests can share one
 * process. SetUp() saves the handlers, folder and settings it replaces, then makes and opens a
 * sample database when the test asks for one; TearDown() unloads the windows and the database
 * first and then puts the saved values back.
 */
#include "support/program_fixture.h"

#include "database/makedb.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "shell/finicio.h"
#include "shell/flogo.h"
#include "shell/forms.h"
#include "support/fixtures_database.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

void ProgramTest::SetUp()
{
    previousHandler_ = ui::setDialogFailureHandler(
        [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    const auto record = [this](int code) { ends.append(code); };
    previousStartEnd_ = flogo::setFinPrograma(record);
    previousMainEnd_ = finicio::setFinPrograma(record);
    previousFolder_ = settings::programFolder();
    previousSettings_ = settings::current();
    settings::setProgramFolder(dir.path());
    settings::setCurrent(values);

    Module1::reset();
    if (base_ == Base::Sample) {
        datamodel::makeShippedDatabase(base1(), values.password, {});
        {
            // This handle lasts only for the block, so the filling is over before the program
            // opens the file for itself.
            auto database = db::Database::open(base1(), values.password);
            fixtures::addSampleData(*database);
            addData(*database);
        }
        Module1::baseDatos = db::Database::open(base1(), values.password);
        Module1::datosFilial = fixtures::sampleBranchRecord();
    }
    script_.emplace();
}

void ProgramTest::TearDown()
{
    // Done while the test's handlers are still in place, so a dialog failure during the unloading
    // still counts against this test.
    unloadProgram();
    script_.reset();
    Module1::reset();
    settings::setCurrent(previousSettings_);
    settings::setProgramFolder(previousFolder_);
    finicio::setFinPrograma(previousMainEnd_);
    flogo::setFinPrograma(previousStartEnd_);
    ui::setDialogFailureHandler(previousHandler_);
    // A test may stand a maker of its own in for a window (often one that
    // holds the test's locals): the next test of the program, which runs in
    // the same process, opens the program's own windows again.
    shell::registerAllForms();
}

void ProgramTest::unloadProgram()
{
    ui::unloadAll();
    // Objects given to deleteLater() are destroyed now, before the database is let go below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Module1::tablaUsuarios.reset();
    Module1::baseDatos.reset();
}

void ProgramTest::showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    settle();
}

void ProgramTest::settle()
{
    // Handling one round of events can queue more, hence several passes.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void ProgramTest::makeDemo(const QString &folder)
{
    QProcess make;
    // Standard error joins standard output, so the failure message below shows both.
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral(FILIAL_SOURCE_DIR "/scripts/make-demo"), {QStringLiteral(FILIAL_BINARY_DIR), folder});
    // A failed ASSERT leaves only this function; the caller has to check for the failure before it
    // uses the folder.
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAll().toStdString();
}
