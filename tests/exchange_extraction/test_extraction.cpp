// The import with the real archiver and the project's stand-in for the head
// office's converters: an ARJ archive made in the test, extracted, converted,
// read and cleaned up; and the failures that stop an import before anything
// is renamed or read.
#include "attendance/fasist_asistencia.h"
#include "exchange/fimp_archivo.h"
#include "exchange/fimp_secuencia.h"
#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "platform/process/process.h"
#include "platform/settings.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "support/param_name.h"
#include "support/program_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

namespace {

const QString kArj = QStringLiteral("/usr/bin/arj");
const QString kStandIn = QStringLiteral(FILIAL_SOURCE_DIR "/scripts/runcobol-standin");

// A student line of branch 012 (684 positions): a new code.
QByteArray studentLine(int codalu)
{
    QByteArray l(684, ' ');
    auto put = [&l](int position, const QByteArray &v) { l.replace(position - 1, v.size(), v); };
    put(1, QByteArray::number(codalu).rightJustified(6, '0'));
    put(7, "NUEVO");
    put(231, "012012");
    put(241, "1");
    put(242, "030111222");
    put(287, "20250101");
    put(613, "000000000000");
    return l + "\r\n";
}

int students(db::Database &base)
{
    return base.scalar(QStringLiteral("select count(*) from maealu")).toInt();
}

class ExtractionTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        values.orvRoot = dir.file(QStringLiteral("ORV"));
        values.archiver = kArj;
        values.cobolRuntime = kStandIn;
        ProgramTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(filial()));
        ASSERT_TRUE(QDir().mkpath(stage()));
        // The stand-in finds the exchange root in the program folder's settings.
        files::writeAtomically(dir.file(QStringLiteral("filial.ini")),
                               "[folders]\norv_root=" + QFile::encodeName(values.orvRoot) + "\n");
        programas = fimp_archivo::programasInstalados();
        programas.limiteSegundos = 20;
    }

    QString filial() const { return files::joinPath(values.orvRoot, QStringLiteral("FILIAL")); }
    QString stage() const { return dir.file(QStringLiteral("stage")); }
    QString archive() const { return files::joinPath(filial(), QStringLiteral("FILIAL.012")); }

    // The head office's files of branch 012 in the stand-in's format (the
    // data files hold the text records), one of them stored under a folder.
    QMap<QString, QByteArray> headOffice() const
    {
        QByteArray maefil(468, ' ');
        maefil.replace(0, 14, "012FILIAL PRUE");
        return {
            {QStringLiteral("MAEALU.012"), studentLine(345)},
            {QStringLiteral("CENTRAL/BASCUR.012"), QByteArray()},
            {QStringLiteral("MAEFIL.012"), maefil + "\r\n"},
            {QStringLiteral("MAECUR.DAT"), QByteArray()},
            {QStringLiteral("MAEACT.DAT"), QByteArray()},
            {QStringLiteral("MAEPRO.DAT"), QByteArray()},
            {QStringLiteral("PROCUR.DAT"), QByteArray()},
            {QStringLiteral("TANUMERO.DAT"), QByteArray("000000001\r\n")},
            {QStringLiteral("TATITULO.DAT"), QByteArray(128, 'T') + "\r\n"},
            {QStringLiteral("BASASI.DAT"), QByteArray()},
            {QStringLiteral("INTCUR.DAT"), QByteArray()},
        };
    }

    // Archives `entries` (paths relative to the stage folder) as FILIAL.012.
    void makeArchive(const QMap<QString, QByteArray> &entries)
    {
        QStringList arguments = {QStringLiteral("a"), QStringLiteral("-y"), QStringLiteral("-i"), archive()};
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const QString path = files::joinPath(stage(), it.key());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(it.value());
            arguments << it.key();
        }
        process::Options options;
        options.workingFolder = stage();
        options.captureOutput = true;
        ASSERT_TRUE(process::run(kArj, arguments, options).succeeded());
    }

    void writeFile(const QString &name, const QByteArray &content)
    {
        files::writeAtomically(files::joinPath(filial(), name), content);
    }
    QStringList filialFiles() const
    {
        QStringList l = QDir(filial()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        l.sort();
        return l;
    }

    // A stand-in COBOL run time made of the shell script `body`, in place of
    // the installed one.
    void useRunTime(const QByteArray &body)
    {
        const QString path = dir.file(QStringLiteral("runcobol"));
        files::writeAtomically(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        programas.ejecutorCobol = path;
    }

    // `pinta`: what the window does to paint meanwhile.
    fimp_secuencia::Resultado run(std::function<void()> pinta = {})
    {
        std::unique_ptr<fimp_secuencia::PasosExternos> steps = fimp_archivo::creaPasos(programas);
        fimp_secuencia::Entorno entorno;
        entorno.estado = [this](const QString &s) { shown << s; };
        entorno.alFrente = [] {};
        entorno.pinta = std::move(pinta);
        return fimp_secuencia::importa(*Module1::baseDatos, QStringLiteral("12"), QStringLiteral("12"), *steps,
                                       entorno);
    }

    // The single message of a stopped import.
    QString stopMessage() const
    {
        const QStringList texts = script_->messageTexts();
        return texts.size() == 1 ? texts.at(0) : QStringLiteral("<%1 messages>").arg(texts.size());
    }

    fimp_archivo::Programas programas;
    QStringList shown;   // the status texts, in order
};

TEST_F(ExtractionTest, FirstImportExtractsConvertsReadsAndCleansUp)
{
    ASSERT_NO_FATAL_FAILURE(makeArchive(headOffice()));
    writeFile(QStringLiteral("TATITULO.DAT"), "old\r\n");
    // Leftovers of an earlier import, in the root and in the FILIAL folder.
    files::writeAtomically(files::joinPath(values.orvRoot, QStringLiteral("maealu.dat")), "old");
    writeFile(QStringLiteral("MAECUR.DAT"), "old");
    script().answer(ui::Answer::Ok).answer(ui::Answer::Ok);   // summary, "Importación terminada"

    const fimp_secuencia::Resultado r = run();

    EXPECT_EQ(r.fin, fimp_secuencia::Fin::Terminada) << script().messageTexts().join(" | ").toStdString();
    EXPECT_EQ(r.modo, fimp_secuencia::kImportacionInicial);
    EXPECT_EQ(r.cuentas.altas, 1);
    EXPECT_EQ(students(*Module1::baseDatos), 4);
    EXPECT_EQ(Module1::datosImportados, 1);
    EXPECT_TRUE(shown.contains(res(521)));
    EXPECT_TRUE(shown.contains(res(522)));
    EXPECT_LT(shown.indexOf(res(522)), shown.indexOf(res(487)));
    // The archive, the intermediate files, the flags and the work folder are
    // gone; what the next import reads stays.
    EXPECT_EQ(filialFiles(), QStringList({QStringLiteral("MAEFIL.TXT"), QStringLiteral("TATITULO.DAT"),
                                          QStringLiteral("TATITULO.TXT")}));
    EXPECT_FALSE(files::exists(files::joinPath(values.orvRoot, QStringLiteral("MAEALU.DAT"))));
    EXPECT_EQ(files::readAll(files::joinPath(filial(), QStringLiteral("TATITULO.TXT"))), QByteArray(128, 'T') + "\r\n");
}

TEST_F(ExtractionTest, RegularImportRunsOnlyTheSecondConverter)
{
    QMap<QString, QByteArray> entries = headOffice();
    for (const char *setUp : {"TANUMERO.DAT", "TATITULO.DAT", "BASASI.DAT", "INTCUR.DAT"})
        entries.remove(QString::fromLatin1(setUp));
    ASSERT_NO_FATAL_FAILURE(makeArchive(entries));
    writeFile(QStringLiteral("TATITULO.TXT"), "title\r\n");
    writeFile(QStringLiteral("MAEFIL.TXT"), "012 previous\r\n");
    script().answer(ui::Answer::Ok).answer(ui::Answer::Ok);

    const fimp_secuencia::Resultado r = run();

    EXPECT_EQ(r.fin, fimp_secuencia::Fin::Terminada) << script().messageTexts().join(" | ").toStdString();
    EXPECT_EQ(r.modo, fimp_secuencia::kImportacionRegular);
    EXPECT_EQ(students(*Module1::baseDatos), 4);
    EXPECT_EQ(filialFiles(), QStringList({QStringLiteral("MAEFIL.TXT"), QStringLiteral("TATITULO.TXT")}));
}

// A converter that ends without its flag (a flag of the same name left from
// earlier does not count) stops the import: nothing is read.
TEST_F(ExtractionTest, AMissingFlagStopsTheImport)
{
    ASSERT_NO_FATAL_FAILURE(makeArchive(headOffice()));
    useRunTime("exit 0\n");
    const QString flag = fimp_archivo::nombreBandera(1, QDate::currentDate());
    writeFile(flag, "");
    script().answer(ui::Answer::Ok);

    const fimp_secuencia::Resultado r = run();

    EXPECT_EQ(r.fin, fimp_secuencia::Fin::FallaExterna);
    EXPECT_TRUE(stopMessage().contains(flag)) << stopMessage().toStdString();
    EXPECT_EQ(students(*Module1::baseDatos), 3);
    EXPECT_FALSE(files::exists(files::joinPath(filial(), flag)));
    EXPECT_EQ(shown.value(shown.size() - 1), QString());
    EXPECT_EQ(Module1::datosImportados, 0);
}

struct RefusedCase
{
    std::string name;
    QString add;        // an entry added to the head office's files
    QString remove;     // an entry taken out
    const char *says;   // part of the message
};

class RefusedArchive : public ExtractionTest, public ::testing::WithParamInterface<RefusedCase>
{
};

// A refused archive stays where it is and nothing is extracted into the
// FILIAL folder.
TEST_P(RefusedArchive, StaysInPlaceAndNothingIsImported)
{
    QMap<QString, QByteArray> entries = headOffice();
    if (!GetParam().add.isEmpty())
        entries.insert(GetParam().add, "x\r\n");
    entries.remove(GetParam().remove);
    ASSERT_NO_FATAL_FAILURE(makeArchive(entries));
    script().answer(ui::Answer::Ok);

    const fimp_secuencia::Resultado r = run();

    EXPECT_EQ(r.fin, fimp_secuencia::Fin::FallaExterna);
    EXPECT_TRUE(stopMessage().contains(QString::fromUtf8(GetParam().says))) << stopMessage().toStdString();
    EXPECT_TRUE(stopMessage().contains(QStringLiteral("quedó en su lugar")));
    EXPECT_EQ(filialFiles(), QStringList({QStringLiteral("FILIAL.012")}));
    EXPECT_EQ(students(*Module1::baseDatos), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedArchive,
    ::testing::Values(RefusedCase{"LongName", QStringLiteral("NOMBRELARGO.DAT"), {}, "NOMBRELARGO.DAT"},
                      RefusedCase{"NoDot", QStringLiteral("LEEME"), {}, "LEEME"},
                      RefusedCase{"Sign", QStringLiteral("MAE-CUR.DAT"), {}, "MAE-CUR.DAT"},
                      RefusedCase{"SameNameTwice", QStringLiteral("OTRA/MAECUR.DAT"), {}, "más de una vez"},
                      RefusedCase{"SameNameOtherCase", QStringLiteral("maecur.dat"), {}, "más de una vez"},
                      RefusedCase{"ExpectedFileMissing", {}, QStringLiteral("PROCUR.DAT"), "PROCUR.DAT"}),
    ParamName());

TEST_F(ExtractionTest, AFileThatIsNoArchiveIsAnArchiverFailure)
{
    writeFile(QStringLiteral("FILIAL.012"), "not an archive");
    script().answer(ui::Answer::Ok);

    const fimp_secuencia::Resultado r = run();

    EXPECT_EQ(r.fin, fimp_secuencia::Fin::FallaExterna);
    EXPECT_TRUE(stopMessage().contains(QStringLiteral("código de error"))) << stopMessage().toStdString();
    EXPECT_EQ(filialFiles(), QStringList({QStringLiteral("FILIAL.012")}));
}

TEST_F(ExtractionTest, AConverterThatRunsTooLongIsStopped)
{
    ASSERT_NO_FATAL_FAILURE(makeArchive(headOffice()));
    useRunTime("exec sleep 30\n");
    programas.limiteSegundos = 1;
    script().answer(ui::Answer::Ok);
    QElapsedTimer clock;
    clock.start();

    const fimp_secuencia::Resultado r = run();

    // Stopped at its limit, not run to its end (30 s): a bound only a hang
    // of the machine reaches.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(r.fin, fimp_secuencia::Fin::FallaExterna);
    EXPECT_TRUE(stopMessage().contains(QStringLiteral("no terminó en 1 segundos"))) << stopMessage().toStdString();
    EXPECT_EQ(students(*Module1::baseDatos), 3);
}

// While a converter runs, the status label says for how long, and the window
// is let paint.
TEST_F(ExtractionTest, WhileAConverterRunsTheStatusSaysForHowLong)
{
    ASSERT_NO_FATAL_FAILURE(makeArchive(headOffice()));
    useRunTime("sleep 1.5\n");
    script().answer(ui::Answer::Ok);   // it leaves no flag: the import stops
    int paints = 0;

    run([&paints] { ++paints; });

    EXPECT_TRUE(shown.contains(res(487) + QStringLiteral(" ORV901  (1 s)"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(paints, 5);
}

TEST_F(ExtractionTest, AConverterThatCannotStartStopsTheImport)
{
    ASSERT_NO_FATAL_FAILURE(makeArchive(headOffice()));
    programas.ejecutorCobol = dir.file(QStringLiteral("missing/runcobol"));
    script().answer(ui::Answer::Ok);

    const fimp_secuencia::Resultado r = run();

    EXPECT_EQ(r.fin, fimp_secuencia::Fin::FallaExterna);
    EXPECT_TRUE(stopMessage().startsWith(QStringLiteral("No se pudo ejecutar"))) << stopMessage().toStdString();
    EXPECT_EQ(students(*Module1::baseDatos), 3);
}

TEST(ExtractionNames, FlagsAndArchive)
{
    EXPECT_EQ(fimp_archivo::nombreBandera(2, QDate(2026, 3, 5)), QStringLiteral("02260305.BAN"));
    EXPECT_EQ(fimp_archivo::nombreBandera(1, QDate(2031, 12, 24)), QStringLiteral("01311224.BAN"));
    EXPECT_EQ(fimp_archivo::nombreArchivo(45), QStringLiteral("FILIAL.045"));
    EXPECT_EQ(fimp_archivo::esperados(7).first(), QStringLiteral("MAEALU.007"));
}

// The demo installation's sample archive goes through a whole first import,
// as README's "Importación" with code 1 runs it on a fresh demo.
class DemoImportTest : public ProgramTest
{
protected:
    DemoImportTest() : ProgramTest(Base::None) {}

    // A fresh demo installation in `demo`, its database open.
    void makeFreshDemo(const TestDir &demo)
    {
        ASSERT_NO_FATAL_FAILURE(makeDemo(demo.path()));
        settings::setProgramFolder(demo.path());
        const settings::Settings s = settings::readFrom(demo.path());
        settings::setCurrent(s);
        Module1::baseDatos = db::Database::open(demo.file(QStringLiteral("base1.mdb")), s.oldPassword);
    }

    fimp_secuencia::Resultado importSample()
    {
        std::unique_ptr<fimp_secuencia::PasosExternos> steps =
            fimp_archivo::creaPasos(fimp_archivo::programasInstalados());
        fimp_secuencia::Entorno entorno;
        entorno.estado = [](const QString &) {};
        entorno.alFrente = [] {};
        script().answer(ui::Answer::Ok).answer(ui::Answer::Ok);
        return fimp_secuencia::importa(*Module1::baseDatos, QStringLiteral("1"), QStringLiteral("1"), *steps, entorno);
    }

    // Every row of `table`, in a fixed order, as text.
    static QStringList rowsOf(const QString &table)
    {
        QStringList rows;
        Module1::baseDatos->forEachRow(QStringLiteral("select * from %1 order by 1, 2, 3").arg(table), {},
                                       [&rows](const db::Row &row) {
                                           QStringList values;
                                           for (int c = 0; c < row.columnCount(); ++c)
                                               values << row.toString(c);
                                           rows << values.join(QLatin1Char('|'));
                                       });
        return rows;
    }
};

TEST_F(DemoImportTest, TheSampleArchiveImports)
{
    TestDir demo;
    ASSERT_NO_FATAL_FAILURE(makeFreshDemo(demo));
    const int before = students(*Module1::baseDatos);

    const fimp_secuencia::Resultado r = importSample();

    EXPECT_EQ(r.fin, fimp_secuencia::Fin::Terminada) << script().messageTexts().join(" | ").toStdString();
    EXPECT_EQ(r.modo, fimp_secuencia::kImportacionInicial);
    EXPECT_EQ(students(*Module1::baseDatos), before + 2);
    EXPECT_FALSE(files::exists(demo.file(QStringLiteral("orv/FILIAL/FILIAL.001"))));
}

// The sample import rebuilds the class calendar from the archive, which
// carries the demo's own course instances and class dates: afterwards the
// demo is the demo it was, with the two new students, and the class-day
// window still finds the class dates of every course.
TEST_F(DemoImportTest, TheDemoKeepsItsCoursesAndClassCalendar)
{
    TestDir demo;
    ASSERT_NO_FATAL_FAILURE(makeFreshDemo(demo));
    const QStringList kept{QStringLiteral("bascur"), QStringLiteral("clases"),  QStringLiteral("maecur"),
                           QStringLiteral("maepro"), QStringLiteral("basasi"),  QStringLiteral("tanumero"),
                           QStringLiteral("intcur"), QStringLiteral("maeact"), QStringLiteral("procur")};
    QHash<QString, QStringList> before;
    for (const QString &table : kept)
        before.insert(table, rowsOf(table));
    const QStringList studentsBefore = rowsOf(QStringLiteral("maealu"));
    const QString branchBefore = Module1::baseDatos->scalar(QStringLiteral("select maefil1 from tatitulomaefil "
                                                                           "order by rowid limit 1")).toString();
    const QList<int> courses = [] {
        QList<int> numbers;
        Module1::baseDatos->forEachRow(QStringLiteral("select nrocur from bascur order by nrocur"), {},
                                       [&numbers](const db::Row &row) { numbers << row.value(0).toInt(); });
        return numbers;
    }();
    ASSERT_FALSE(courses.isEmpty());

    ASSERT_EQ(importSample().fin, fimp_secuencia::Fin::Terminada) << script().messageTexts().join(" | ").toStdString();

    for (const QString &table : kept)
        EXPECT_EQ(rowsOf(table), before.value(table)) << table.toStdString();
    const QStringList studentsAfter = rowsOf(QStringLiteral("maealu"));
    EXPECT_EQ(studentsAfter.size(), studentsBefore.size() + 2);
    for (const QString &row : studentsBefore)
        EXPECT_TRUE(studentsAfter.contains(row)) << row.toStdString();
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select maefil1 from tatitulomaefil order by rowid limit 1"))
                  .toString()
                  .left(43),
              branchBefore.left(43));
    for (int nrocur : courses)
        EXPECT_FALSE(fasist_asistencia::fechasDeClase(*Module1::baseDatos, nrocur).isEmpty()) << nrocur;
}

} // namespace
