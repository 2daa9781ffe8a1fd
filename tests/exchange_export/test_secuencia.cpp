// The export's run without the window: the archive's contents, the clean-up,
// the cut exports and the refusals before anything is written.
#include "fexp_test.h"

#include "platform/dates.h"
#include "support/children_cpu.h"
#include "support/param_name.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

using namespace fexp_test;

namespace {

// Runs the export against the fake with an environment that sets only estado. The messages
// therefore come out as dialogs, and each test queues the answers before it calls run().
class Sequence : public ExportTest
{
protected:
    fexp_secuencia::Resultado run()
    {
        fexp_secuencia::Entorno entorno;
        entorno.estado = [this](const QString &t) { status << t; };
        // The fake's own date is passed on, so the flag the fake drops and the one the run looks
        // for carry the same day even if midnight passes during the test.
        return fexp_secuencia::exporta(base(), fake, entorno, fake.hoy);
    }
    // A student modified today falls within the period whose photos are sent, so his photo, if
    // there is one, is copied and archived.
    void modifiedToday(int codalu)
    {
        student(codalu, {{QStringLiteral("fechamodificacion"), dates::canonical(fake.hoy)}});
    }
    // One answer is queued for each dialog expected: one for the final message, two when a warning
    // comes before it.
    void answerOk(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            script().answer(ui::Answer::Ok);
    }
    QStringList status;
};

// The converted files as the archiver gets them, with the branch code as extension in place of
// .DAT. The order matters, since the tests compare whole lists.
const QStringList kConverted{QStringLiteral("BASASI.012"), QStringLiteral("INTCUR.012"),
                             QStringLiteral("MAEALU.012"), QStringLiteral("PAGOS.012")};

} // namespace

// Students 1 and 2 were modified recently and student 3 twenty days ago, while photos exist for 1
// and 3. Only student 1 meets both conditions, so a single photo is archived.
TEST_F(Sequence, TheArchiveHoldsExactlyTheFilesOfThisRun)
{
    modifiedToday(1);   // with photo
    modifiedToday(2);   // without photo
    student(3, {{QStringLiteral("fechamodificacion"), dates::canonical(fake.hoy.addDays(-20))}});
    writePhoto(1);
    writePhoto(3);
    QDir().mkpath(ocen());
    // Left by someone else: never sent, never deleted.
    files::writeAtomically(files::joinPath(ocen(), QStringLiteral("VIEJO.012")), "x");
    // This has the form of a photo copy but belongs to no student of the run. A clean-up that
    // deleted by pattern, and not by the list of what the run made, would take it.
    files::writeAtomically(files::joinPath(fotos(), QStringLiteral("000009.012")), "x");
    answerOk();

    const fexp_secuencia::Resultado r = run();

    EXPECT_EQ(r.fin, fexp_secuencia::Fin::Terminada);
    EXPECT_EQ(r.codFilial, QStringLiteral("012"));
    EXPECT_EQ(fake.llamadas, (QStringList{QStringLiteral("ORV903"), QStringLiteral("ARJ")}));
    EXPECT_EQ(fake.archivo, files::joinPath(ocen(), QStringLiteral("FILIAL.012")));
    // Photo copies come first and the four converted files after them. Comparing the whole list
    // also shows that VIEJO.012 and 000009.012 were not picked up.
    EXPECT_EQ(fake.entradas, QStringList{QStringLiteral("000001.012")} + kConverted);
    // The text files, the converted files and the flag were all in this folder during the run and
    // must be gone by its end.
    EXPECT_EQ(names(ocen()), (QStringList{QStringLiteral("FILIAL.012"), QStringLiteral("VIEJO.012")}));
    EXPECT_EQ(names(fotos()), (QStringList{QStringLiteral("000009.012"), QStringLiteral("012000001.jpg"),
                                           QStringLiteral("012000003.jpg")}));
    EXPECT_EQ(modeOf(files::joinPath(ocen(), QStringLiteral("FILIAL.012"))), 0600);
    // The first four texts come from writing the text files; 512 to 514 accompany the work of the
    // external programs, and 518 is told once the archive is made.
    EXPECT_EQ(status, (QStringList{res(509), res(510), res(511), res(621), res(512), res(513), res(514),
                                   res(518)}));
    EXPECT_EQ(script().messageTexts(),
              QStringList{res(515) + QStringLiteral("012") + QStringLiteral(" en ") + ocen() + QLatin1Char('\r')
                          + res(519)});
    EXPECT_EQ(script().shown().value(0).icon, ui::Icon::None);
}

// The last message sends the user to the folder the archive is in: the
// exchange root of the settings, absolute, with the OCEN folder as it is
// spelt on disk; the rest of the message as ever.
TEST_F(Sequence, TheLastMessageNamesTheFolderTheArchiveIsIn)
{
    const QString root = dir.file(QStringLiteral("Casa central/orv"));
    // The folder is made beforehand as Ocen, so the run has to find it whatever the case of its
    // name and then use that spelling. The blank in the root's name must come through as well.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Ocen")));
    modifiedToday(1);
    // Three spellings of one folder: plain, with a closing slash, and with detours. The folder
    // otra is not created here, so the path has to be tidied as text and not by walking through it
    // on disk.
    const struct { QString setting; } cases[] = {
        {root},
        {root + QStringLiteral("/")},
        {dir.file(QStringLiteral("Casa central/./otra/../orv"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        settings::Settings s = settings::current();
        s.orvRoot = c.setting;
        settings::setCurrent(s);
        // ocen() follows the settings just changed; without this the fake would go on looking for
        // the text files in the previous folder.
        fake.ocen = ocen();
        // The fake and the script gather over the rounds, so their records are emptied each time.
        // The archive of the round before is still on disk and the run replaces it.
        fake.llamadas.clear();
        fake.entradas.clear();
        script().clearShown();
        answerOk();

        EXPECT_EQ(run().fin, fexp_secuencia::Fin::Terminada);
        const QString expected = res(515) + QStringLiteral("012") + QStringLiteral(" en ") + root
                                 + QStringLiteral("/Ocen") + QLatin1Char('\r') + res(519);
        EXPECT_EQ(script().messageTexts(), QStringList{expected});
        EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Ocen/FILIAL.012")));
        EXPECT_FALSE(script().messageTexts().value(0).contains(QStringLiteral("c:\\"), Qt::CaseInsensitive));
    }
}

TEST_F(Sequence, LeftoversOfAnEarlierExportAreReplaced)
{
    modifiedToday(1);
    writePhoto(1, "NUEVA");
    QDir().mkpath(ocen());
    // The lower-case basasi.012 stands for a leftover whose name differs only in case from the
    // file this run makes. The folder listing at the end shows that it does not survive beside the
    // new one.
    for (const QString &name : {fexp_secuencia::nombreBandera(fake.hoy), QStringLiteral("FILIAL.012"),
                                QStringLiteral("basasi.012")})
        files::writeAtomically(files::joinPath(ocen(), name), "viejo");
    files::writeAtomically(files::joinPath(fotos(), QStringLiteral("000001.012")), "VIEJA");
    fake.escribeArchivo = true;
    answerOk();

    const fexp_secuencia::Resultado r = run();

    EXPECT_EQ(r.fin, fexp_secuencia::Fin::Terminada);
    // The flag is what tells the run that the converter finished. An old one still in place would
    // let a converter that failed pass for one that worked.
    EXPECT_FALSE(fake.banderaAlConvertir) << "the old flag is deleted before ORV903 starts";
    // The same goes for the archive: a leftover would hide an archiver that made nothing.
    EXPECT_FALSE(fake.archivoAlComprimir) << "the old archive is deleted before the archiver starts";
    EXPECT_EQ(fake.entradas, QStringList{QStringLiteral("000001.012")} + kConverted);
    EXPECT_FALSE(there(ocen(), fexp_secuencia::nombreBandera(fake.hoy)));
    EXPECT_EQ(names(ocen()), QStringList{QStringLiteral("FILIAL.012")});
}

TEST_F(Sequence, PhotoCopy)
{
    // The photo is stored as 012000007.jpg and copied as 000007.012, so the branch moves from the
    // front of the name to the extension. An older copy under that name is overwritten.
    writePhoto(7, "FOTO");
    files::writeAtomically(files::joinPath(fotos(), QStringLiteral("000007.012")), "VIEJA");
    const auto copy = fexp_secuencia::copiaFoto(fotos(), QStringLiteral("012"), 7);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(*copy, files::joinPath(fotos(), QStringLiteral("000007.012")));
    EXPECT_EQ(read(fotos(), QStringLiteral("000007.012")), QByteArray("FOTO"));
    EXPECT_EQ(modeOf(*copy), 0600);
    // Student 8 has no photo. That is no error: the result is empty and no file is made.
    EXPECT_FALSE(fexp_secuencia::copiaFoto(fotos(), QStringLiteral("012"), 8).has_value());
    EXPECT_FALSE(there(fotos(), QStringLiteral("000008.012")));
}

// The fake converter still reports success and leaves its .DAT files here. Only the flag is
// missing, and that alone must keep the archiver from being called.
TEST_F(Sequence, WithoutFlagTheExportIsCut)
{
    modifiedToday(1);
    writePhoto(1);
    fake.dejaBandera = false;
    answerOk();

    const fexp_secuencia::Resultado r = run();

    EXPECT_EQ(r.fin, fexp_secuencia::Fin::Cortada);
    EXPECT_EQ(script().messageTexts(), QStringList{QStringLiteral("Se cortó la importación")});
    EXPECT_EQ(fake.llamadas, QStringList{QStringLiteral("ORV903")});
    // The converter's files stay; the text files and the photo copy are gone.
    EXPECT_EQ(names(ocen()), (QStringList{QStringLiteral("BASASI.DAT"), QStringLiteral("INTCUR.DAT"),
                                          QStringLiteral("MAEALU.DAT"), QStringLiteral("PAGOS.DAT")}));
    EXPECT_FALSE(there(fotos(), QStringLiteral("000001.012")));
    EXPECT_FALSE(status.contains(res(518)));
}

namespace {

// writes and exitCode are set on the fake; message is the whole text expected, with the archiver's
// own error after a carriage return when it gave one.
struct ArchiverFailure
{
    const char *name;
    bool writes;
    int exitCode;
    const char *message;
};

// In the first row the archiver reports success but makes no file; in the second it makes the file
// but ends with code 2. Either one is enough to cut the export.
const ArchiverFailure kArchiverFailures[] = {
    {"NoArchive", false, 0, "Se cortó la importación"},
    {"ExitCode", true, 2, "Se cortó la importación\rEl programa arj terminó con el código 2."},
};

class ArchiverFails : public Sequence, public ::testing::WithParamInterface<ArchiverFailure>
{
};

} // namespace

TEST_P(ArchiverFails, CutsTheExportAndLeavesNothing)
{
    modifiedToday(1);
    writePhoto(1);
    fake.escribeArchivo = GetParam().writes;
    fake.codigoArchivador = GetParam().exitCode;
    answerOk();

    const fexp_secuencia::Resultado r = run();

    EXPECT_EQ(r.fin, fexp_secuencia::Fin::Cortada);
    EXPECT_EQ(script().messageTexts(), QStringList{QString::fromUtf8(GetParam().message)});
    // In the ExitCode row an archive was written, so the empty folder shows that the archive of a
    // failed run is deleted too and cannot be sent by mistake.
    EXPECT_EQ(names(ocen()), QStringList());
    // The copy 000001.012 is gone, while the photo it was made from is left alone.
    EXPECT_EQ(names(fotos()), QStringList{QStringLiteral("012000001.jpg")});
}

INSTANTIATE_TEST_SUITE_P(Export, ArchiverFails, ::testing::ValuesIn(kArchiverFailures), ParamName{});

TEST_F(Sequence, AnEmptyBranchTableWritesNothing)
{
    sql(QStringLiteral("delete from tatitulomaefil"));
    answerOk();
    const fexp_secuencia::Resultado r = run();
    EXPECT_EQ(r.fin, fexp_secuencia::Fin::SinDatos);
    ASSERT_EQ(script().shown().size(), 1);
    EXPECT_EQ(script().shown()[0].text, QStringLiteral("No hay datos para exportar"));
    EXPECT_EQ(script().shown()[0].title, QStringLiteral("Atención"));
    EXPECT_EQ(script().shown()[0].icon, ui::Icon::Information);
    // The fixture does not create this folder, so its absence shows that the run stopped before
    // touching the disk.
    EXPECT_FALSE(QFileInfo::exists(ocen()));
    EXPECT_TRUE(fake.llamadas.isEmpty());
    EXPECT_TRUE(status.isEmpty());
}

TEST_F(Sequence, ABranchCodeThatIsNotThreeDigitsWritesNothing)
{
    // The message quotes 1*2, the first three characters of maefil1. The asterisk makes it unfit,
    // although the length is right.
    sql(QStringLiteral("update tatitulomaefil set maefil1 = ?"), {QStringLiteral("1*2CENTRO")});
    answerOk();
    const fexp_secuencia::Resultado r = run();
    EXPECT_EQ(r.fin, fexp_secuencia::Fin::CodigoInvalido);
    EXPECT_EQ(script().messageTexts(),
              QStringList{QStringLiteral("El código de la filial (\"1*2\") no tiene tres dígitos: no se puede exportar.")});
    EXPECT_FALSE(QFileInfo::exists(ocen()));
    EXPECT_TRUE(fake.llamadas.isEmpty());
}

TEST_F(Sequence, ARefusedRecordStopsTheExportAndCleansUp)
{
    modifiedToday(1);
    writePhoto(1);
    // filact has three positions and 1000 needs four. Student 1 is acceptable and has a photo, so
    // a copy of it may already exist when student 2 is refused, and the clean-up has to cover
    // that.
    student(2, {{QStringLiteral("filact"), 1000}});
    answerOk();
    const fexp_secuencia::Resultado r = run();
    EXPECT_EQ(r.fin, fexp_secuencia::Fin::Rechazada);
    EXPECT_EQ(script().messageTexts(),
              QStringList{QStringLiteral("No se puede exportar el alumno 2: el campo filact (1000) no cabe en 3 posiciones.")});
    // A refused record is shown as an error, unlike a cut export, which has no icon.
    EXPECT_EQ(script().shown().value(0).icon, ui::Icon::Critical);
    EXPECT_TRUE(fake.llamadas.isEmpty());
    EXPECT_EQ(names(ocen()), QStringList());
    EXPECT_EQ(names(fotos()), QStringList{QStringLiteral("012000001.jpg")});
}

TEST_F(Sequence, AFileTheCleanUpCannotDeleteIsReported)
{
    modifiedToday(1);
    writePhoto(1);
    fake.escribeArchivo = true;
    // One answer for the warning about the files left behind and one for the final message.
    answerOk(2);
    // The text files and the photo copy are refused, as a share that does
    // not allow deletions would refuse them; the clean-up goes on past them.
    QStringList tried;
    fexp_secuencia::Entorno entorno;
    // Takes the place of the run's own deletion. A refusal is told by throwing FileError, and the
    // other files really are deleted, so the folder can be checked afterwards.
    entorno.borra = [&tried](const QString &ruta) {
        tried << QFileInfo(ruta).fileName();
        if (ruta.endsWith(QLatin1String(".TXT")) || ruta.endsWith(QLatin1String("000001.012")))
            throw files::FileError(EACCES, QStringLiteral("borrar"), ruta);
        files::remove(ruta);
    };
    const fexp_secuencia::Resultado r = fexp_secuencia::exporta(base(), fake, entorno, fake.hoy);

    // The archive is made by then, so a clean-up that fails in part does not turn the run into a
    // cut one.
    EXPECT_EQ(r.fin, fexp_secuencia::Fin::Terminada);
    // Text files, converted files and photo copies are tried in that order, and a refusal does not
    // end the list. The flag is not among them, yet the folder listing below shows it gone.
    EXPECT_EQ(tried, (QStringList{QStringLiteral("BASASI.TXT"), QStringLiteral("INTCUR.TXT"),
                                  QStringLiteral("MAEALU.TXT"), QStringLiteral("PAGOS.TXT")}
                      + kConverted + QStringList{QStringLiteral("000001.012")}));
    const QString copy = files::joinPath(fotos(), QStringLiteral("000001.012"));
    // Four text files and one photo copy were refused, which makes five entries, each with the
    // path, a colon and the system's error text, in the order they were tried.
    ASSERT_EQ(r.noBorrados.size(), 5);
    EXPECT_EQ(r.noBorrados.first(), files::joinPath(ocen(), QStringLiteral("BASASI.TXT")) + QStringLiteral(": ")
                                        + files::systemErrorText(EACCES));
    EXPECT_EQ(r.noBorrados.last(), copy + QStringLiteral(": ") + files::systemErrorText(EACCES));
    // The others are gone; the archive stays for the user to send.
    EXPECT_EQ(names(ocen()), (QStringList{QStringLiteral("BASASI.TXT"), QStringLiteral("FILIAL.012"),
                                          QStringLiteral("INTCUR.TXT"), QStringLiteral("MAEALU.TXT"),
                                          QStringLiteral("PAGOS.TXT")}));
    EXPECT_TRUE(QFileInfo::exists(copy));
    // The warning with the list comes before the final message.
    ASSERT_EQ(script().messageTexts().size(), 2);
    EXPECT_EQ(script().messageTexts()[0],
              QStringLiteral("No se pudieron borrar estos archivos de la exportación:\n")
                  + r.noBorrados.join(QLatin1Char('\n')));
    EXPECT_EQ(script().shown().value(0).icon, ui::Icon::Warning);
    EXPECT_TRUE(script().messageTexts()[1].startsWith(res(515)));
}

// ---- the installed archiver

TEST(InstalledArchiver, StoresExactlyTheGivenFilesUnderTheirBareNames)
{
    const QString arj = QStringLiteral("/usr/bin/arj");
    if (!QFileInfo(arj).isExecutable())
        GTEST_SKIP() << "arj is not installed";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString ocen = tmp.filePath(QStringLiteral("OCEN"));
    const QString fotos = tmp.filePath(QStringLiteral("FOTOS"));
    QDir().mkpath(ocen);
    QDir().mkpath(fotos);
    const QString a = files::joinPath(ocen, QStringLiteral("BASASI.012"));
    const QString b = files::joinPath(fotos, QStringLiteral("000001.012"));
    files::writeAtomically(a, "uno");
    files::writeAtomically(b, "dos");
    // Lies beside a file that is archived but is not handed over, so it must not show up in the
    // listing.
    files::writeAtomically(files::joinPath(ocen, QStringLiteral("VIEJO.012")), "tres");
    const QString archivo = files::joinPath(ocen, QStringLiteral("FILIAL.012"));

    QProcess p;
    p.setWorkingDirectory(tmp.path());
    // With empty input, a question from arj meets the end of the input and does not wait for
    // somebody to type.
    p.setStandardInputFile(QProcess::nullDevice());
    // The two files come from different folders and the photo copy is given first. The listing
    // must show the names without their folders and in this same order.
    p.start(arj, fexp_externos::argumentosArchivador(archivo, {b, a}));
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();

    QProcess list;
    list.setStandardInputFile(QProcess::nullDevice());
    list.start(arj, {QStringLiteral("l"), archivo});
    ASSERT_TRUE(list.waitForFinished(30000));
    const QString listing = QString::fromLatin1(list.readAllStandardOutput());
    // The entries: the first word of each line between the two rules.
    QStringList entries;
    bool inside = false;
    for (const QString &l : listing.split(QLatin1Char('\n'))) {
        if (l.startsWith(QStringLiteral("------------"))) {
            if (inside)
                break;
            inside = true;
        } else if (inside) {
            // Empty sections are skipped, so blanks in front of a name do not count as the first
            // word.
            entries << l.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        }
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("000001.012"), QStringLiteral("BASASI.012")}))
        << listing.toStdString();
}

// The installed programs, stood in for by scripts: one that runs past
// [programs] time_limit is stopped and the export is cut with a message.
struct TooLongCase
{
    std::string name;
    bool converterHangs;   // otherwise the archiver hangs
};

class ProgramsPastTheTimeLimit : public Sequence, public ::testing::WithParamInterface<TooLongCase>
{
protected:
    // Writes a shell script into the test's folder and returns its path. It hides the fixture's
    // script(), which is why the test below reaches the dialogs through ProgramTest::script().
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = dir.file(name);
        files::writeAtomically(path, "#!/bin/sh\n" + body);
        // Without the execute permission the program could not be started, and the test would see
        // a failed start, not a time limit.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

TEST_P(ProgramsPastTheTimeLimit, AreStoppedAndCutTheExport)
{
    settings::Settings s = settings::current();
    s.timeLimitSeconds = 1;
    // Busy until it has used 20 s of the processor: one not stopped still
    // ends, its export not cut.
    const QByteArray hang = "ulimit -t 20; while :; do :; done\n";
    // The folder is put in single quotes in the script, so blanks in its name are kept. The flag
    // comes last, after &&, and appears only when all four copies succeeded.
    const QByteArray o = QFile::encodeName(ocen());
    // A converter that makes its files and its flag at once.
    const QByteArray converts = "cd '" + o + "' && for n in BASASI INTCUR MAEALU PAGOS; do cp $n.TXT $n.DAT; done && : > "
                                + fexp_secuencia::nombreBandera(QDate::currentDate()).toLatin1() + "\n";
    // For the archiver to be the one that hangs, the converter must first succeed, flag included.
    // When the converter hangs, the archiver's script is only a placeholder.
    s.cobolRuntime = script(QStringLiteral("runcobol"), GetParam().converterHangs ? hang : converts);
    s.archiver = script(QStringLiteral("arj"), GetParam().converterHangs ? "exit 0\n" : hang);
    settings::setCurrent(s);
    std::unique_ptr<fexp_externos::Programas> installed = fexp_externos::programasInstalados();
    answerOk();
    // Children that ended earlier may already have used processor time, so only the difference
    // from this point counts.
    const qint64 cpuBefore = childrenCpuMs();
    QElapsedTimer clock;
    clock.start();

    fexp_secuencia::Entorno entorno;
    // No date is given, so the run uses its default, which has to be the day written into the flag
    // name of the converter's script.
    const fexp_secuencia::Resultado r = fexp_secuencia::exporta(base(), *installed, entorno);

    // Stopped at its limit: not before it (the clock), and after at most a
    // few limits of its own running (the programs' processor time, which a
    // busy machine only makes smaller).
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_LE(childrenCpuMs() - cpuBefore, 3 * 1000);
    EXPECT_EQ(r.fin, fexp_secuencia::Fin::Cortada);
    ASSERT_EQ(ProgramTest::script().messageTexts().size(), 1);
    const QString message = ProgramTest::script().messageTexts().at(0);
    // The fixed sentence comes first, then a carriage return and the reason, as with an archiver
    // that ends with an error code.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Se cortó la importación\r"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("no terminó en 1 segundos y se lo detuvo"))) << message.toStdString();
    EXPECT_FALSE(there(ocen(), QStringLiteral("FILIAL.012")));
    EXPECT_NE(status.value(status.size() - 1), res(518));
}

INSTANTIATE_TEST_SUITE_P(Export, ProgramsPastTheTimeLimit,
                         ::testing::Values(TooLongCase{"converter", true}, TooLongCase{"archiver", false}),
                         ParamName{});
