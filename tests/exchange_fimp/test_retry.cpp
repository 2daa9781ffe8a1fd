// An import that fails at any step (a converter, a missing result file, a
// reader reading its file or writing its rows) and is then run again ends in
// the same database as one run that never failed; a failed first import
// leaves nothing of itself and stays a first import; letters without a
// capital of the code page come in and go out as they are.
#include "fimp_test.h"

#include "exchange/fexp_textos.h"
#include "platform/db/error.h"
#include "platform/fs/cp1252.h"
#include "platform/fs/files.h"
#include "support/param_name.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace fimp_test;

namespace {

QByteArray line(int width, std::initializer_list<std::pair<int, QByteArray>> fields)
{
    QByteArray l(width, ' ');
    for (const auto &[position, value] : fields)
        l.replace(position - 1, value.size(), value);
    return l;
}

// A student of branch 012; `estado` (297) as the head office wrote it.
QByteArray student(int codalu, const QByteArray &estado = "A")
{
    return line(684, {{1, QByteArray::number(codalu).rightJustified(6, '0')}, {7, "NUEVO"}, {231, "012012"},
                      {241, "1"}, {242, "030111222"}, {287, "20250101"}, {297, estado}, {613, "000000000000"}});
}

// An instance of course 150 at branch 012 with one class on 05/03/2025 whose day
// letter is `dia`.
QByteArray instanceOfCourse150(int nrocur, const QByteArray &dia = "L")
{
    return line(3825, {{1, QByteArray::number(nrocur).rightJustified(6, '0')}, {7, "150002012"},
                       {197, "06000150000"}, {224, "00"}, {234, "00"}, {236, "05032025" + dia + "1 1  18002000"},
                       {3816, "048"}});
}

// Course 150 of the catalogue; `descri` (4-38) and `tipo` (740) are upper-cased.
QByteArray course(const QByteArray &descri = "PEINADO NUEVO", const QByteArray &tipo = "C")
{
    return line(740, {{1, "150"}, {4, descri}, {641, QByteArray(20, '0')}, {661, "S"}, {662, QByteArray(18, '0')},
                      {740, tipo}});
}

QByteArray file(const QList<QByteArray> &lines)
{
    return cp1252::joinLines(lines);
}

// Every row of every table, with its rowid, in the order of the rowids.
QStringList dump(db::Database &base)
{
    QStringList all;
    for (const QString &table : base.tables()) {
        db::Snapshot s = base.snapshot(QStringLiteral("select rowid, * from \"%1\" order by rowid").arg(table));
        for (; !s.eof(); s.moveNext()) {
            QStringList values;
            for (int c = 0; c < s.fieldCount(); ++c) {
                const QVariant v = s.value(c);
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            all << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return all;
}

enum class Failure { Converter, MissingFile, Reading, Writing };

struct RetryCase
{
    std::string name;
    bool firstImport;
    Failure failure;
    const char *what;   // the converter's number, the file or the reader
};

// Whole imports of the files below, through the sequence.
class ImportRuns : public FimpTest
{
protected:
    void SetUp() override
    {
        FimpTest::SetUp();
        entorno.estado = [](const QString &) {};
        entorno.alFrente = [] {};
    }

    // The archive and every converted file, the set-up files of a first
    // import with rows of each kind.
    void prepareFiles(bool firstImport)
    {
        prepare(firstImport);
        if (firstImport) {
            fake.drops[1][QStringLiteral("TATITULO.TXT")] = "ORV FILIAL 012 NUEVA\r\n";
            fake.drops[1][QStringLiteral("TANUMERO.TXT")] = "A99000100\r\nB01000007\r\n";
            fake.drops[1][QStringLiteral("BASASI.TXT")] =
                file({line(30, {{1, "00090000034520250305000015000P"}}), line(30, {{1, "000900000345190001010000000  "}})});
            fake.drops[1][QStringLiteral("INTCUR.TXT")] =
                file({line(275, {{1, "150012140555666"}, {146, "PEREZ ANA"}}), line(275, {{1, "101012140555666"}})});
        }
        fake.drops[2][QStringLiteral("MAEFIL.TXT")] = line(468, {{1, "012CENTRO NUEVO"}}) + "\r\n";
        fake.drops[2][QStringLiteral("MAEALU.TXT")] = file({student(345), student(1), student(346)});
        fake.drops[2][QStringLiteral("BASCUR.TXT")] = file({instanceOfCourse150(900)});
        fake.drops[2][QStringLiteral("MAECUR.TXT")] = file({course()});
        fake.drops[2][QStringLiteral("PROCUR.TXT")] = file({line(66, {{1, "001150"}, {7, "TITULAR"}})});
    }

    // One run of the whole import. True when it finished.
    bool run(db::Database &base)
    {
        Module1::datosImportados = 0;
        try {
            return fimp_secuencia::importa(base, QStringLiteral("12"), QStringLiteral("12"), fake, entorno).fin
                   == fimp_secuencia::Fin::Terminada;
        } catch (const db::Error &) {
            return false;   // what the program's handling of unexpected errors gets
        }
    }

    // Makes reader `name` fail once, while reading its file or while writing.
    void failOnce(const QString &name, Failure how)
    {
        auto failed = std::make_shared<bool>(false);
        entorno.lectores.insert(name, [failed, how](fimp_secuencia::Contexto &c, const fimp_secuencia::Paso &paso) {
            if (*failed)
                return paso.lee(c, paso.archivo);
            *failed = true;
            if (how == Failure::Reading)
                throw files::FileError(EIO, QStringLiteral("leer"), files::joinPath(c.carpeta, paso.archivo));
            const lectura::Escritura write = paso.lee(c, paso.archivo);
            return lectura::Escritura([write](db::Database &base, lectura::Cuentas &counts, QList<int> &late) {
                if (write)
                    write(base, counts, late);   // its rows written, then the failure
                throw db::Error(db::Error::Origin::Engine, 13, QStringLiteral("database or disk is full"));
            });
        });
    }

    fimp_secuencia::Entorno entorno;
};

class ImportRetry : public ImportRuns, public ::testing::WithParamInterface<RetryCase>
{
};

} // namespace

TEST_P(ImportRetry, RunAgainEndsAsOneCleanRun)
{
    const RetryCase &c = GetParam();
    prepareFiles(c.firstImport);
    const QString cleanCopy = dir.file(QStringLiteral("limpia.mdb"));
    ASSERT_TRUE(QFile::copy(base1(), cleanCopy));
    const QStringList before = dump(*Module1::baseDatos);

    const QString what = QString::fromLatin1(c.what);
    const QMap<int, QMap<QString, QByteArray>> drops = fake.drops;
    switch (c.failure) {
    case Failure::Converter:
        fake.failing = what.toInt();
        break;
    case Failure::MissingFile:
        for (int converter : {1, 2})
            fake.drops[converter].remove(what);
        break;
    case Failure::Reading:
    case Failure::Writing:
        failOnce(what, c.failure);
        break;
    }
    const int messages = c.failure == Failure::Writing ? 0 : 1;
    expectMessages(messages);

    EXPECT_FALSE(run(*Module1::baseDatos));
    EXPECT_EQ(script().messageTexts().size(), messages) << script().messageTexts().join(" | ").toStdString();
    EXPECT_EQ(Module1::datosImportados, 0);
    EXPECT_EQ(Module1::baseDatos->transactionDepth(), 0);
    EXPECT_EQ(dump(*Module1::baseDatos), before);   // nothing written
    EXPECT_TRUE(fileThere(QStringLiteral("FILIAL.012")));   // the archive stays
    EXPECT_EQ(fileThere(QStringLiteral("TATITULO.TXT")), !c.firstImport);
    EXPECT_FALSE(fake.calls.contains(QStringLiteral("borra")));

    // Again, with nothing failing.
    fake.failing = 0;
    fake.drops = drops;
    script().clearShown();
    expectMessages(2);
    ASSERT_TRUE(run(*Module1::baseDatos)) << script().messageTexts().join(" | ").toStdString();
    EXPECT_EQ(Module1::datosImportados, c.firstImport ? 1 : 2);
    EXPECT_FALSE(fileThere(QStringLiteral("FILIAL.012")));
    const QStringList retried = dump(*Module1::baseDatos);
    EXPECT_NE(retried, before);

    // One clean run from the same start.
    std::unique_ptr<db::Database> clean = db::Database::open(cleanCopy, kKey);
    writeFile(QStringLiteral("FILIAL.012"), "archivo");
    if (c.firstImport)
        files::remove(files::joinPath(filial(), QStringLiteral("TATITULO.TXT")));
    expectMessages(2);
    ASSERT_TRUE(run(*clean));
    EXPECT_EQ(retried, dump(*clean));
}

const RetryCase kRetryCases[] = {
    {"first_ORV901", true, Failure::Converter, "1"},
    {"first_ORV902", true, Failure::Converter, "2"},
    {"first_missing_INTCUR", true, Failure::MissingFile, "INTCUR.TXT"},
    {"first_missing_MAECUR", true, Failure::MissingFile, "MAECUR.TXT"},
    {"first_reading_tanumero", true, Failure::Reading, "importaTanumero"},
    {"first_reading_tatitulo", true, Failure::Reading, "importaTatitulo"},
    {"first_reading_basasi", true, Failure::Reading, "importaBasasi"},
    {"first_reading_intcur", true, Failure::Reading, "importaIntcur"},
    {"first_reading_maefil", true, Failure::Reading, "importaMaefil"},
    {"first_reading_maealu", true, Failure::Reading, "importaMaealu"},
    {"first_reading_bascur", true, Failure::Reading, "importaBascur"},
    {"first_reading_maecur", true, Failure::Reading, "importaMaecur"},
    {"first_reading_maepro", true, Failure::Reading, "importaMaepro"},
    {"first_reading_maeact", true, Failure::Reading, "importaMaeact"},
    {"first_reading_procur", true, Failure::Reading, "importaProcur"},
    {"first_writing_tanumero", true, Failure::Writing, "importaTanumero"},
    {"first_writing_tatitulo", true, Failure::Writing, "importaTatitulo"},
    {"first_writing_basasi", true, Failure::Writing, "importaBasasi"},
    {"first_writing_intcur", true, Failure::Writing, "importaIntcur"},
    {"first_writing_maefil", true, Failure::Writing, "importaMaefil"},
    {"first_writing_maealu", true, Failure::Writing, "importaMaealu"},
    {"first_writing_bascur", true, Failure::Writing, "importaBascur"},
    {"first_writing_procur", true, Failure::Writing, "importaProcur"},
    {"regular_ORV902", false, Failure::Converter, "2"},
    {"regular_missing_MAEALU", false, Failure::MissingFile, "MAEALU.TXT"},
    {"regular_reading_maefil", false, Failure::Reading, "importaMaefil"},
    {"regular_reading_maealu", false, Failure::Reading, "importaMaealu"},
    {"regular_reading_procur", false, Failure::Reading, "importaProcur"},
    {"regular_writing_maealu", false, Failure::Writing, "importaMaealu"},
    {"regular_writing_bascur", false, Failure::Writing, "importaBascur"},
    {"regular_writing_maecur", false, Failure::Writing, "importaMaecur"},
};

INSTANTIATE_TEST_SUITE_P(FailurePoints, ImportRetry, ::testing::ValuesIn(kRetryCases), ParamName{});

// A head-office file holding µ (0xB5), ß (0xDF) and ƒ (0x83) in fields the
// readers upper-case: they are stored as they are, and the next export
// carries them (one byte each) instead of refusing the record.
TEST_F(ImportRetry, LettersWithoutACapitalOfTheCodePageComeInAndGoOutAsTheyAre)
{
    prepareFiles(false);
    fake.drops[2][QStringLiteral("MAEALU.TXT")] = file({student(345, "\xB5"), student(346, "\xDF"), student(347, "\x83")});
    fake.drops[2][QStringLiteral("BASCUR.TXT")] = file({instanceOfCourse150(900, "\xDF")});
    fake.drops[2][QStringLiteral("MAECUR.TXT")] = file({course("CURSO \xB5 \xDF \x83 \xE9", "\x83")});
    expectMessages(2);
    ASSERT_TRUE(run(*Module1::baseDatos)) << script().messageTexts().join(" | ").toStdString();

    db::Database &base = *Module1::baseDatos;
    EXPECT_EQ(base.scalar(QStringLiteral("select group_concat(estado, '') from (select estado from maealu "
                                         "where codalu between 345 and 347 order by codalu)")).toString(),
              QStringLiteral("µßƒ"));
    EXPECT_EQ(base.scalar(QStringLiteral("select diasem from clases where nrocur = 900")).toString(), QStringLiteral("ß"));
    // The letters with a capital in the code page still get it.
    EXPECT_EQ(base.scalar(QStringLiteral("select descri || '/' || tipo from maecur where codcur = 150")).toString(),
              QStringLiteral("CURSO µ ß ƒ É/ƒ"));

    const QString ocen = settings::current().ocenFolder();
    ASSERT_TRUE(QDir().mkpath(ocen));
    fexp_textos::generaArchivosTexto(base, ocen, QDate(2025, 1, 5), {});
    QMap<int, char> estados;
    for (const QByteArray &l : cp1252::splitLines(files::readAll(files::joinPath(ocen, QStringLiteral("MAEALU.TXT"))))) {
        ASSERT_EQ(l.size(), fexp_textos::kAnchoMaealu);
        estados.insert(l.left(6).toInt(), l.at(296));
    }
    EXPECT_EQ(estados.value(345), '\xB5');
    EXPECT_EQ(estados.value(346), '\xDF');
    EXPECT_EQ(estados.value(347), '\x83');
}

// However a first import stops once ORV901 has run, the next attempt is a
// first import again, and only a finished one is reported as finished.
TEST_F(ImportRetry, AFirstImportThatStopsAfterTheFirstConverterStaysAFirstImport)
{
    prepareFiles(true);
    fake.failing = 2;
    expectMessages(1);
    EXPECT_FALSE(run(*Module1::baseDatos));
    EXPECT_FALSE(fileThere(QStringLiteral("TATITULO.TXT")));
    EXPECT_FALSE(script().messageTexts().contains(res(499)));

    fake.failing = 0;
    fake.calls.clear();
    expectMessages(2);
    ASSERT_TRUE(run(*Module1::baseDatos));
    EXPECT_EQ(fake.calls, (QStringList{"FILIAL.012", "ORV901", "ORV902", "borra"}));
    EXPECT_EQ(Module1::datosImportados, 1);
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select numero from tanumero where codcom = 'B'")).toInt(), 7);
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from basasi where nrocur = 900")).toInt(), 2);
}

namespace {

// Where a first import is killed.
enum class KillPoint { AfterORV901, WhileWriting, AfterTheCommit };

struct KillCase
{
    std::string name;
    KillPoint point;
};

void PrintTo(const KillCase &c, std::ostream *os)
{
    *os << c.name;
}

class FirstImportKilled : public ImportRuns, public ::testing::WithParamInterface<KillCase>
{
protected:
    // Runs a first import in a process of its own that is killed (SIGKILL:
    // nothing of the program runs after it) at `point`. True when it died so.
    bool runKilledAt(KillPoint point)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            // The child: a connection of its own, no test assertion, no dialog.
            const auto die = [] { ::kill(::getpid(), SIGKILL); };
            fimp_secuencia::Entorno e;
            e.estado = [](const QString &) {};
            e.alFrente = [] {};
            e.avisa = [&](const aviso::Aviso &a) {
                if (point == KillPoint::AfterTheCommit && a.texto == res(499))
                    die();
            };
            if (point == KillPoint::AfterORV901)
                fake.converted = [&](int convertidor) {
                    if (convertidor == 1)
                        die();
                };
            if (point == KillPoint::WhileWriting) {
                // The last reader's writes: the others' rows are written by then.
                e.lectores.insert(QStringLiteral("importaProcur"),
                                  [die](fimp_secuencia::Contexto &c, const fimp_secuencia::Paso &paso) {
                                      const lectura::Escritura write = paso.lee(c, paso.archivo);
                                      return lectura::Escritura([write, die](db::Database &base, lectura::Cuentas &counts,
                                                                             QList<int> &late) {
                                          write(base, counts, late);
                                          die();
                                      });
                                  });
            }
            try {
                std::unique_ptr<db::Database> own = db::Database::open(base1(), kKey);
                fimp_secuencia::importa(*own, QStringLiteral("12"), QStringLiteral("12"), fake, e);
            } catch (...) {
            }
            ::_exit(3);   // not killed: the test fails on it
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    static int userVersion(db::Database &base)
    {
        return base.scalar(QStringLiteral("PRAGMA user_version")).toInt();
    }
};

} // namespace

// A first import killed at any moment (the power cut, the desktop's "end the
// program"): the next attempt is a first import again, and it ends as one
// clean run; killed once its writes are committed, it is done.
TEST_P(FirstImportKilled, TheNextAttemptEndsAsOneCleanRun)
{
    const KillPoint point = GetParam().point;
    prepareFiles(true);
    const QString cleanCopy = dir.file(QStringLiteral("limpia.mdb"));
    ASSERT_TRUE(QFile::copy(base1(), cleanCopy));

    ASSERT_TRUE(runKilledAt(point));
    // ORV901 has written the title file: alone it would make the next attempt
    // a regular import.
    EXPECT_TRUE(fileThere(QStringLiteral("TATITULO.TXT")));
    EXPECT_EQ(fimp_secuencia::inicialPendiente(*Module1::baseDatos), point != KillPoint::AfterTheCommit);

    fake.calls.clear();
    if (point == KillPoint::AfterTheCommit) {
        // The archive went with the finished import: nothing is left to do.
        EXPECT_FALSE(fileThere(QStringLiteral("FILIAL.012")));
    } else {
        expectMessages(2);
        ASSERT_TRUE(run(*Module1::baseDatos)) << script().messageTexts().join(" | ").toStdString();
        EXPECT_EQ(fake.calls, (QStringList{"FILIAL.012", "ORV901", "ORV902", "borra"}));
        EXPECT_EQ(Module1::datosImportados, 1);
    }
    EXPECT_FALSE(fimp_secuencia::inicialPendiente(*Module1::baseDatos));
    const QStringList retried = dump(*Module1::baseDatos);

    // One clean run from the same start.
    std::unique_ptr<db::Database> clean = db::Database::open(cleanCopy, kKey);
    writeFile(QStringLiteral("FILIAL.012"), "archivo");
    files::remove(files::joinPath(filial(), QStringLiteral("TATITULO.TXT")));
    expectMessages(2);
    ASSERT_TRUE(run(*clean));
    EXPECT_EQ(retried, dump(*clean));
    EXPECT_EQ(userVersion(*Module1::baseDatos), userVersion(*clean));
    EXPECT_EQ(Module1::baseDatos->integrityCheck(), QStringLiteral("ok"));
}

const KillCase kKillCases[] = {
    {"after_ORV901", KillPoint::AfterORV901},
    {"while_writing", KillPoint::WhileWriting},
    {"after_the_commit", KillPoint::AfterTheCommit},
};

INSTANTIATE_TEST_SUITE_P(KillPoints, FirstImportKilled, ::testing::ValuesIn(kKillCases), ParamName{});
