// A first import with every set-up file, the regular import after it, and a
// first import that fails in its set-up.
#include "fimp_test.h"

#include "platform/db/error.h"
#include "platform/fs/cp1252.h"
#include "platform/fs/files.h"

using namespace fimp_test;

namespace {

// Pads but never cuts: a start longer than `width` comes back whole.
QByteArray padded(const QByteArray &start, int width)
{
    return start.leftJustified(width, ' ');
}

// A course instance of branch 012 with one class on 05/03/2025.
QByteArray courseInstance(int nrocur)
{
    QByteArray l(3825, ' ');
    auto put = [&l](int position, const QByteArray &v) { l.replace(position - 1, v.size(), v); };
    put(1, QByteArray::number(nrocur).rightJustified(6, '0'));
    put(7, "101001012");
    put(197, "06000150000");
    put(224, "00");
    put(234, "00");
    put(236, "05032025L1 1  18002000");
    put(3816, "048");
    return l;
}

class FirstImport : public FimpTest
{
protected:
    // The first import's files beyond what prepare(true) leaves.
    void setUpFiles()
    {
        // Has to come first: it sets these drops to empty or minimal files, and would overwrite
        // the contents given below. Its MAEALU.TXT with student 345 is kept.
        prepare(true);
        fake.drops[1][QStringLiteral("TATITULO.TXT")] = "ORV FILIAL 012 NUEVA\r\n";
        // The last line has no line end on purpose or not, it must still be read: the test expects
        // its counter B1=7.
        fake.drops[1][QStringLiteral("TANUMERO.TXT")] = "A99000100\r\nB01000007";
        fake.drops[1][QStringLiteral("BASASI.TXT")] = padded("00090000034520250305000015000P", 30) + "\r\n";
        // Two lines of the same document, 1 40555666, with courses 101 and 102: they become one
        // prospect holding both courses.
        fake.drops[1][QStringLiteral("INTCUR.TXT")] =
            padded("101012140555666", 275) + "\r\n" + padded("102012140555666", 275) + "\r\n";
        fake.drops[2][QStringLiteral("MAEFIL.TXT")] = padded("012CENTRO NUEVO", 468) + "\r\n";
        fake.drops[2][QStringLiteral("BASCUR.TXT")] = courseInstance(900) + "\r\n";
    }
    QVariant value(const QString &sql) { return Module1::baseDatos->scalar(sql); }
};

} // namespace

// Runs two imports on one database, since the second depends on what the first leaves: its rows,
// and the TATITULO.TXT that makes the next import a regular one.
TEST_F(FirstImport, SetsTheBranchUpAndTheNextImportIsARegularOne)
{
    setUpFiles();
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    expectMessages(2);
    start();
    // BASASI 1 line, INTCUR 2 lines and 1 prospect, MAEALU 1, BASCUR 1.
    EXPECT_EQ(script().messageTexts().value(0), summary(5, 4, 0, 0));
    // 1 tells a first import, 2 a regular one.
    EXPECT_EQ(Module1::datosImportados, 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from tatitulomaefil")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select substr(maefil1, 1, 15) from tatitulomaefil order by rowid limit 1")).toString(),
              QStringLiteral("012CENTRO NUEVO"));
    // The inner select fixes the order of the joined text. The file brings 100 for A99, but the
    // row there keeps its 3; B01000007 is stored as period 1, number 7.
    EXPECT_EQ(value(QStringLiteral("select group_concat(codcom || period || '=' || numero) from "
                                   "(select * from tanumero order by codcom)")).toString(),
              QStringLiteral("A99=3,B1=7"));   // the student counter kept its value
    // The amount 000015000 in BASASI.TXT carries two implied decimals: 150.00.
    EXPECT_EQ(value(QStringLiteral("select imppag from basasi where nrocur = 900")).toDouble(), 150.0);
    EXPECT_EQ(value(QStringLiteral("select codcur1 || ',' || codcur2 || ',' || lma || sn from intcur "
                                   "where nrodni = 40555666 and tipdni = 1")).toString(),
              QStringLiteral("101,102,00"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from clases")).toInt(), 1);   // the sample's are gone
    EXPECT_TRUE(fileThere(QStringLiteral("TATITULO.TXT")));

    // The next archive: a regular import that only updates.
    Module1::datosImportados = 0;
    // What the first run recorded is cleared, so that the checks below see the second run alone.
    fake.calls.clear();
    statusAtSteps.clear();
    script().clearShown();
    // A finished import deletes its archive, so the next one needs a new file.
    writeFile(QStringLiteral("FILIAL.012"), "archivo");
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    expectMessages(2);
    start();
    EXPECT_EQ(fake.calls, (QStringList{"FILIAL.012", "ORV902", "borra"}));
    // The two records read are the student's and the course's lines; ORV902 drops no BASASI.TXT or
    // INTCUR.TXT. Nothing is added, as both were stored by the first run.
    EXPECT_EQ(script().messageTexts().value(0), summary(2, 0, 1, 0));
    EXPECT_EQ(Module1::datosImportados, 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from tatitulomaefil")).toInt(), 2);
    // Still one row each: the second import neither removes nor doubles what the first one stored.
    EXPECT_EQ(value(QStringLiteral("select count(*) from basasi where nrocur = 900")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from clases")).toInt(), 1);
}

TEST_F(FirstImport, ThatFailsInItsSetUpLeavesNothingAndStaysAFirstImport)
{
    setUpFiles();
    // Counted beforehand, because the sample database may have title rows of its own; the failed
    // import must leave the same number.
    const int titles = value(QStringLiteral("select count(*) from tatitulomaefil")).toInt();
    // The prospects' file goes away while the import runs.
    readers.insert(QStringLiteral("importaIntcur"), [](fimp_secuencia::Contexto &c, const fimp_secuencia::Paso &) {
        // Asking for a file that is not in the folder brings about the read error in the middle of
        // the set-up, after the check that the mode's files exist has passed.
        c.contenido(QStringLiteral("NOESTA.TXT"));
        return lectura::Escritura();
    });
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    // Only the error is shown: neither the summary nor the closing message follows.
    expectMessages(1);
    start();
    ASSERT_EQ(script().messageTexts().size(), 1);
    EXPECT_TRUE(script().messageTexts().at(0).startsWith(QStringLiteral("No se puede leer el archivo")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from tatitulomaefil")).toInt(), titles);
    EXPECT_EQ(value(QStringLiteral("select count(*) from tanumero")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from basasi where nrocur = 900")).toInt(), 0);
    // ORV901 had already dropped this file. Left behind, it would make the next attempt a regular
    // import, which skips the four set-up steps.
    EXPECT_FALSE(fileThere(QStringLiteral("TATITULO.TXT")));
    EXPECT_EQ(Module1::baseDatos->transactionDepth(), 0);
    EXPECT_EQ(Module1::datosImportados, 0);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(FirstImport, ThatMeetsADatabaseErrorInItsSetUpLeavesNothingAndStaysAFirstImport)
{
    setUpFiles();
    // The files are all good here; the failure comes from the database, when the import reaches
    // the prospects' table.
    Module1::baseDatos->execute(QStringLiteral("drop table intcur"));
    open();
    fimp_secuencia::Entorno entorno;
    // Needed although the texts are not checked: the fake's extraction calls it twice.
    entorno.estado = [](const QString &) {};
    // The error goes on to the program's handling of unexpected errors.
    EXPECT_THROW(fimp_secuencia::importa(*Module1::baseDatos, QStringLiteral("12"), QStringLiteral("12"), fake, entorno),
                 db::Error);
    EXPECT_EQ(Module1::baseDatos->transactionDepth(), 0);
    EXPECT_FALSE(fileThere(QStringLiteral("TATITULO.TXT")));
    // The one row of before: the B1 counter from TANUMERO.TXT was not kept.
    EXPECT_EQ(value(QStringLiteral("select count(*) from tanumero")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from basasi where nrocur = 900")).toInt(), 0);
}
