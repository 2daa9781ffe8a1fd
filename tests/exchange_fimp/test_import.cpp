// The import's run through the window: the typed codes, the archive, the
// first and the regular import with their converters and reader steps, the
// branch checks, the files of the mode, a bad record and the summary.
#include "fimp_test.h"
#include "support/busy_file.h"
#include "support/import_bound.h"
#include "support/other_workstation.h"

#include "platform/fs/cp1252.h"
#include "platform/fs/files.h"

#include <QFile>
#include <optional>
#include <unistd.h>
#include "support/param_name.h"
#include "support/wait_limits.h"

using namespace fimp_test;

namespace {

QStringList texts(std::initializer_list<int> numbers)
{
    QStringList t;
    for (int n : numbers)
        t << res(n);
    return t;
}

int students(db::Database &base)
{
    return base.scalar(QStringLiteral("select count(*) from maealu")).toInt();
}

struct CodesCase
{
    std::string name;
    const char *first;
    const char *second;
};

class FimpCodes : public FimpTest, public ::testing::WithParamInterface<CodesCase>
{
};

} // namespace

TEST_P(FimpCodes, AreCheckedBeforeAnythingElse)
{
    prepare(false);
    open();
    typeCodes(QString::fromLatin1(GetParam().first), QString::fromLatin1(GetParam().second));
    expectMessages(1);
    start();
    EXPECT_EQ(script().messageTexts(), texts({500}));
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_TRUE(fileThere(QStringLiteral("FILIAL.012")));
    EXPECT_EQ(ui::findForm(QStringLiteral("fimp")), w);   // still open, idle
    EXPECT_TRUE(w->isVisible());
}

const CodesCase kCodesCases[] = {
    {"empty", "", ""},
    {"different", "12", "13"},
    {"same_number_other_text", "12", "012"},
    {"not_a_number", "1a", "1a"},
    {"first_empty", "", "12"},
};
INSTANTIATE_TEST_SUITE_P(Import, FimpCodes, ::testing::ValuesIn(kCodesCases), ParamName{});

TEST_F(FimpTest, AMissingArchiveClosesTheWindow)
{
    open();
    typeCodes(QStringLiteral("7"), QStringLiteral("7"));
    expectMessages(1);
    start();
    EXPECT_EQ(fake.calls, QStringList{QStringLiteral("FILIAL.007")});
    EXPECT_EQ(script().messageTexts(), texts({520}));
    EXPECT_EQ(ui::findForm(QStringLiteral("fimp")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(Module1::datosImportados, 0);
}

TEST_F(FimpTest, ARegularImportRunsORV902AndTheStepsOfEveryImport)
{
    prepare(false);
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    expectMessages(2);
    start();
    EXPECT_EQ(fake.calls, (QStringList{"FILIAL.012", "ORV902", "borra"}));
    EXPECT_EQ(statusAtSteps, texts({492, 493, 494, 495, 496, 497, 498}));
    ASSERT_EQ(script().shown().size(), 2);
    const ui::ShownDialog &box = script().shown().at(0);
    EXPECT_EQ(box.text, summary(1, 1, 0, 0));
    EXPECT_EQ(box.title, res(507));
    EXPECT_EQ(box.icon, ui::Icon::Information);
    EXPECT_EQ(box.buttons, ui::Buttons::Ok);
    EXPECT_EQ(script().shown().at(1).text, res(499));
    EXPECT_EQ(Module1::datosImportados, 2);
    EXPECT_EQ(students(*Module1::baseDatos), 4);   // the sample's three and 345
    EXPECT_EQ(ui::findForm(QStringLiteral("fimp")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

namespace {

// What another workstation holds the file with while the import runs, and
// what the import is told.
enum class Holder {
    Write,   // a write transaction: the import's write waits for its turn
    Read,    // a long read: the import's commit waits for its end
};
struct BusyCase
{
    const char *name;
    Holder holder;
    QString (*told)();
    // What the import keeps in memory (0: its own bound, which holds this
    // import whole until its commit).
    int boundKiB;
    // Whether the writes of the last table ran before the refusal.
    bool lastWritesRan;
};

class FimpBusy : public FimpTest, public ::testing::WithParamInterface<BusyCase>
{
};

} // namespace

// Another workstation holds the file past the wait: the user is told (an
// import that another's read keeps from writing into the file, at its
// commit or before it once past what it keeps in memory, in the import's own
// words, not that another import holds the file), nothing is imported, the
// archive and the window stay; started again once the file is free, the
// import completes.
TEST_P(FimpBusy, IsToldAndRunsAgain)
{
    prepare(false);
    bool lastWritesRan = false;
    readers.insert(QStringLiteral("importaProcur"), [&](fimp_secuencia::Contexto &c, const fimp_secuencia::Paso &paso) {
        const lectura::Escritura writes = paso.lee(c, paso.archivo);
        return lectura::Escritura([&lastWritesRan, writes](db::Database &base, lectura::Cuentas &cuentas,
                                                           QList<int> &tardios) {
            lastWritesRan = true;
            if (writes)
                writes(base, cuentas, tardios);
        });
    });
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    {
        WaitLimitsFor limits(db::waitLimits());
        ImportBoundFor bound(GetParam().boundKiB);
        std::optional<BusyFile> writer;
        std::optional<OtherWorkstation> reader;
        if (GetParam().holder == Holder::Write) {
            writer.emplace(base1(), values.password);
        } else {
            db::setWaitLimits({300, 600});
            reader.emplace(base1(), values.password, OtherWorkstation::Holds::Read);
            ASSERT_TRUE(reader->holding()) << reader->failure().toStdString();
        }
        expectMessages(1);
        start();
        EXPECT_EQ(script().messageTexts(), QStringList{GetParam().told()});
        EXPECT_EQ(lastWritesRan, GetParam().lastWritesRan);
    }
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_EQ(Module1::baseDatos->transactionDepth(), 0);
    EXPECT_EQ(students(*Module1::baseDatos), 3);
    EXPECT_TRUE(fileThere(QStringLiteral("FILIAL.012")));
    EXPECT_EQ(ui::findForm(QStringLiteral("fimp")), w);
    EXPECT_EQ(Module1::datosImportados, 0);

    script().clearShown();
    expectMessages(2);
    start();
    EXPECT_EQ(script().shown().at(1).text, res(499));
    EXPECT_EQ(students(*Module1::baseDatos), 4);
    EXPECT_EQ(Module1::datosImportados, 2);
}

const BusyCase kBusyCases[] = {
    {"AnotherWrite", Holder::Write, [] { return db::busyMessage(); }, 0, false},
    {"AnotherReadAtTheCommit", Holder::Read, fimp_secuencia::guardadoRechazado, 0, true},
    // Its first changes already past what it keeps in memory: refused where
    // it must put them into the file, its later tables never written.
    {"AnotherReadPastWhatItKeepsInMemory", Holder::Read, fimp_secuencia::guardadoRechazado, 4, false},
};
INSTANTIATE_TEST_SUITE_P(Import, FimpBusy, ::testing::ValuesIn(kBusyCases), ParamName{});

TEST_F(FimpTest, AFirstImportRunsBothConvertersAndAllElevenSteps)
{
    prepare(true);
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    expectMessages(2);
    start();
    EXPECT_EQ(fake.calls, (QStringList{"FILIAL.012", "ORV901", "ORV902", "borra"}));
    EXPECT_EQ(statusAtSteps, texts({488, 489, 490, 491, 492, 493, 494, 495, 496, 497, 498}));
    EXPECT_EQ(Module1::datosImportados, 1);
}

// Every status text of a run, in order, as the sequence sets them (the
// archive's two come from the extraction).
TEST_F(FimpTest, TheStatusTextsOfARun)
{
    prepare(false);
    open();
    QStringList statuses;
    fimp_secuencia::Entorno entorno;
    entorno.estado = [&](const QString &t) { statuses << t; };
    int broughtToFront = 0;
    entorno.alFrente = [&] { ++broughtToFront; };
    expectMessages(2);
    const fimp_secuencia::Resultado r =
        fimp_secuencia::importa(*Module1::baseDatos, QStringLiteral("12"), QStringLiteral("12"), fake, entorno);
    EXPECT_EQ(r.fin, fimp_secuencia::Fin::Terminada);
    EXPECT_EQ(r.modo, fimp_secuencia::kImportacionRegular);
    EXPECT_EQ(r.cuentas.altas, 1);
    QStringList expected = texts({521, 522, 487, 492, 493, 494, 495, 496, 497, 498, 502});
    expected << QString();
    EXPECT_EQ(statuses, expected);
    EXPECT_EQ(broughtToFront, 1);
}

TEST_F(FimpTest, ARegularImportOfAnotherBranchStopsBeforeTheConverter)
{
    prepare(false);
    writeFile(QStringLiteral("MAEFIL.TXT"), "007OTRA\r\n");
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    expectMessages(1);
    start();
    EXPECT_EQ(fake.calls, QStringList{QStringLiteral("FILIAL.012")});
    EXPECT_EQ(script().messageTexts(), texts({501}));
    EXPECT_TRUE(statusAtSteps.isEmpty());
    EXPECT_EQ(w->Label1[0]->text(), QString());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Module1::datosImportados, 0);
    EXPECT_TRUE(fileThere(QStringLiteral("TATITULO.TXT")));
    // The archive stays for another attempt.
    EXPECT_TRUE(fileThere(QStringLiteral("FILIAL.012")));

    // Again, with the branch's own MAEFIL.TXT: the whole import runs.
    writeFile(QStringLiteral("MAEFIL.TXT"), "012CENTRO\r\n");
    expectMessages(2);
    start();
    EXPECT_EQ(script().messageTexts().value(2), res(499));
    EXPECT_EQ(Module1::datosImportados, 2);
    EXPECT_FALSE(fileThere(QStringLiteral("FILIAL.012")));
    EXPECT_EQ(ui::findForm(QStringLiteral("fimp")), nullptr);
}

// A regular import whose MAEFIL.TXT is missing or empty cannot tell the
// branch: it is taken as another branch's.
TEST_F(FimpTest, ARegularImportWithoutTheBranchFileStops)
{
    for (const QByteArray &content : {QByteArray(), QByteArray("\r\n"), QByteArray("none")}) {
        SCOPED_TRACE(content.toStdString());
        prepare(false);
        if (content == "none")
            files::remove(files::joinPath(filial(), QStringLiteral("MAEFIL.TXT")));
        else
            writeFile(QStringLiteral("MAEFIL.TXT"), content);
        open();
        typeCodes(QStringLiteral("12"), QStringLiteral("12"));
        expectMessages(1);
        start();
        EXPECT_EQ(script().messageTexts(), texts({501}));
        EXPECT_TRUE(statusAtSteps.isEmpty());
        script().clearShown();
    }
}

TEST_F(FimpTest, AFirstImportOfAnotherBranchDeletesTheTitleFile)
{
    prepare(true);
    fake.drops[2][QStringLiteral("MAEFIL.TXT")] = "007OTRA\r\n";
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    expectMessages(1);
    start();
    EXPECT_EQ(fake.calls, (QStringList{"FILIAL.012", "ORV901", "ORV902"}));
    EXPECT_EQ(script().messageTexts(), texts({501}));
    EXPECT_FALSE(fileThere(QStringLiteral("TATITULO.TXT")));
    EXPECT_TRUE(fileThere(QStringLiteral("MAEALU.TXT")));
    EXPECT_TRUE(statusAtSteps.isEmpty());
    EXPECT_EQ(w->Label1[0]->text(), QString());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(FimpTest, AMissingFileOfTheModeStopsTheImportBeforeAnyReader)
{
    prepare(false);
    fake.drops[2].remove(QStringLiteral("PROCUR.TXT"));
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    expectMessages(1);
    start();
    ASSERT_EQ(script().messageTexts().size(), 1);
    EXPECT_TRUE(script().messageTexts().at(0).startsWith(QStringLiteral("Falta el archivo PROCUR.TXT")));
    EXPECT_TRUE(statusAtSteps.isEmpty());
    EXPECT_EQ(students(*Module1::baseDatos), 3);
    EXPECT_EQ(Module1::datosImportados, 0);
    EXPECT_EQ(w->Label1[0]->text(), QString());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(FimpTest, AnUnreadableFileOfTheModeStopsTheImport)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    prepare(false);
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    fake.drops[2].remove(QStringLiteral("BASCUR.TXT"));
    writeFile(QStringLiteral("BASCUR.TXT"), "");
    QFile::setPermissions(files::joinPath(filial(), QStringLiteral("BASCUR.TXT")), QFileDevice::Permissions());
    expectMessages(1);
    start();
    ASSERT_EQ(script().messageTexts().size(), 1);
    EXPECT_TRUE(script().messageTexts().at(0).startsWith(QStringLiteral("No se puede leer el archivo")));
    EXPECT_TRUE(statusAtSteps.isEmpty());
}

TEST_F(FimpTest, ABadRecordIsToldByItsNumberAndCounted)
{
    prepare(false);
    QByteArray bad(684, ' ');
    bad.replace(0, 6, "000346");
    bad.replace(230, 6, "020021");   // another branch
    QList<QByteArray> lines = cp1252::splitLines(fake.drops[2][QStringLiteral("MAEALU.TXT")]);
    lines.prepend(bad);
    fake.drops[2][QStringLiteral("MAEALU.TXT")] = cp1252::joinLines(lines);
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    expectMessages(3);
    start();
    EXPECT_EQ(script().messageTexts(), (QStringList{QStringLiteral("Error en registro: 1"), summary(2, 1, 0, 1), res(499)}));
    EXPECT_EQ(script().shown().at(0).icon, ui::Icon::None);
    EXPECT_EQ(students(*Module1::baseDatos), 4);
}

namespace {

// Three students in a file whose lines end in some way, a surname as stored.
struct ThreeLinesCase
{
    std::string name;
    QByteArray (*content)(const QByteArray &first, const QByteArray &second, const QByteArray &third);
    const char *surname;   // nullptr: the one studentLine() writes
    int surnameOf = 346;   // the student whose surname it is
};

// A regular import of a MAEALU.TXT of three new students: all three stored,
// the summary the only message.
class FimpThreeStudents : public FimpTest
{
protected:
    void importsThreeStudents(const QByteArray &maealu)
    {
        prepare(false);
        fake.drops[2][QStringLiteral("MAEALU.TXT")] = maealu;
        open();
        typeCodes(QStringLiteral("12"), QStringLiteral("12"));
        expectMessages(2);
        start();
        EXPECT_EQ(script().messageTexts(), (QStringList{summary(3, 3, 0, 0), res(499)}));
        EXPECT_EQ(students(*Module1::baseDatos), 6);
    }
};

class FimpLineEnds : public FimpThreeStudents, public ::testing::WithParamInterface<ThreeLinesCase>
{
};

const ThreeLinesCase kThreeLinesCases[] = {
    // A file converted on another system ends its lines with LF alone.
    {"lines_ending_in_lf_alone",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) { return a + '\n' + b + '\n' + c + '\n'; },
     nullptr},
    // In a file whose lines end in CR LF, a line feed alone inside a field is
    // the field's.
    {"lf_alone_inside_a_field_of_a_crlf_file",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         QByteArray second = b;
         second.replace(7 - 1, 9, "NUEVA\nLEY");   // apellido
         return cp1252::joinLines({a, second, c});
     },
     "NUEVA\nLEY"},
    // ... however many more of them a field typed over several lines holds
    // than the file has records.
    {"four_lfs_alone_inside_a_field_of_a_crlf_file",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         QByteArray first = a;
         first.replace(7 - 1, 9, "A\nB\nC\nD\nE");   // apellido
         return cp1252::joinLines({first, b, c});
     },
     "A\nB\nC\nD\nE", 345},
    // A file whose lines end with LF alone but for one CR LF: the last
    // line's end, or a student's last field ending with a stray CR.
    {"lines_ending_in_lf_alone_the_last_in_cr_lf",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) { return a + '\n' + b + '\n' + c + "\r\n"; },
     nullptr},
    {"lines_ending_in_lf_alone_a_last_field_ending_with_a_stray_cr",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         QByteArray second = b;
         second[second.size() - 1] = '\r';
         return a + '\n' + second + '\n' + c + '\n';
     },
     nullptr},
    // A lone LF after the last line end of a file whose lines end in CR LF:
    // its empty last line.
    {"lf_alone_after_the_last_line_end_of_a_crlf_file",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) { return cp1252::joinLines({a, b, c}) + '\n'; },
     nullptr},
};

} // namespace

// Every record is read, stored and counted, each field with what it holds.
TEST_P(FimpLineEnds, EveryRecordIsReadWhole)
{
    importsThreeStudents(GetParam().content(studentLine(345), studentLine(346), studentLine(347)));
    if (GetParam().surname) {
        EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select apellido from maealu where codalu = ?"),
                                             {GetParam().surnameOf})
                      .toString(),
                  QString::fromLatin1(GetParam().surname));
    }
}

INSTANTIATE_TEST_SUITE_P(Import, FimpLineEnds, ::testing::ValuesIn(kThreeLinesCases), ParamName{});

namespace {

// The student line, `blanks` blanks and `past` X's past its 684 positions
// (a wider layout's line, as the 1024 positions the branch itself writes).
QByteArray wider(const QByteArray &line, int blanks, int past)
{
    return line + QByteArray(blanks, ' ') + QByteArray(past, 'X');
}

// The student line with its trailing blanks left out.
QByteArray shorter(const QByteArray &line)
{
    QByteArray l = line;
    while (l.endsWith(' '))
        l.chop(1);
    return l;
}

// The student line with `typed` in its surname (positions 7 on).
QByteArray typedInSurname(const QByteArray &line, const QByteArray &typed)
{
    QByteArray l = line;
    l.replace(7 - 1, typed.size(), typed);
    return l;
}

// One file of each shape the head office's files come in, of three
// students: every student is stored, nothing is told, and a surname holds
// the line ends typed in it.
const ThreeLinesCase kShapes[] = {
    // Strays between a record's last position and its CR LF.
    {"crlf_a_stray_cr_before_the_second_end",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) { return a + "\r\n" + b + "\r\r\n" + c + "\r\n"; },
     nullptr},
    {"crlf_a_stray_lf_before_the_second_end",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) { return a + "\r\n" + b + "\n\r\n" + c + "\r\n"; },
     nullptr},
    {"cr_cr_lf_on_every_line",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) { return a + "\r\r\n" + b + "\r\r\n" + c + "\r\r\n"; },
     nullptr},
    // Lines longer than their record: blanks past it, strays among them.
    {"crlf_longer_a_stray_lf_among_the_blanks_past_the_record",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return cp1252::joinLines({wider(a, 0, 0) + '\n' + QByteArray(339, ' '), wider(b, 340, 0), wider(c, 340, 0)});
     },
     nullptr},
    {"crlf_longer_a_stray_lf_after_the_blanks_past_the_record",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return cp1252::joinLines({wider(a, 340, 0) + '\n', wider(b, 340, 0), wider(c, 340, 0)});
     },
     nullptr},
    // Text past the record (a wider layout), a line end typed in a field.
    {"crlf_text_past_the_record_an_lf_typed_in_a_surname",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return cp1252::joinLines({wider(a, 0, 340), wider(typedInSurname(b, "NU\nEVO"), 0, 340), wider(c, 0, 340)});
     },
     "NU\nEVO"},
    {"crlf_text_past_the_record_a_cr_typed_in_a_surname",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return cp1252::joinLines({wider(a, 0, 340), wider(typedInSurname(b, "NU\rEVO"), 0, 340), wider(c, 0, 340)});
     },
     "NU\rEVO"},
    {"lf_text_past_the_record_the_last_line_ending_cr",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return wider(a, 0, 340) + '\n' + wider(b, 0, 340) + '\n' + wider(c, 0, 340) + '\r';
     },
     nullptr},
    // Files of lone line ends, with the other character in a field, or a
    // stray of it before a record, or one CR LF.
    // Shorter lines (their trailing blanks left out) of a CR LF file whose
    // last line ends with a lone LF, an LF typed in the first surname: read
    // by its CR LFs every record is whole (the last line's LF a stray after
    // it), and the surname keeps its LF.
    {"crlf_shorter_the_last_ending_lf_an_lf_typed_in_a_surname",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return shorter(typedInSurname(a, "NU\nEVO")) + "\r\n" + shorter(b) + "\r\n" + shorter(c) + '\n';
     },
     "NU\nEVO", 345},
    {"lf_a_cr_typed_in_a_surname",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return typedInSurname(a, "NU\rEVO") + '\n' + b + '\n' + c + '\n';
     },
     "NU\rEVO", 345},
    {"lf_a_stray_cr_before_a_record_the_last_line_ending_crlf",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) { return a + "\n\r" + b + '\n' + c + "\r\n"; },
     nullptr},
    {"cr_the_second_line_ending_crlf",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) { return a + '\r' + b + "\r\n" + c + '\r'; },
     nullptr},
    // Lines one position short of the record, the last position a blank,
    // LF then CR LF: each line its student, the CR LF's line no text past
    // the first's record.
    {"lf_a_position_short_the_last_ending_crlf",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         QByteArray first = a.left(683), second = b.left(683), third = c.left(683);
         first[682] = second[682] = third[682] = ' ';
         return first + '\n' + second + '\n' + third + "\r\n";
     },
     nullptr},
    {"crlf_shorter_a_lone_lf_after_the_last_end",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return cp1252::joinLines({shorter(a), shorter(b), shorter(c)}) + '\n';
     },
     nullptr},
    // The end of the file: a DOS end mark, a last line without its end.
    {"a_dos_end_mark_after_the_last_line",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) { return cp1252::joinLines({a, b, c}) + '\x1A'; },
     nullptr},
    {"a_dos_end_mark_after_a_shorter_last_line_without_its_end",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return cp1252::joinLines({a, b}) + shorter(typedInSurname(c, "NUEVOS")) + '\x1A';
     },
     "NUEVOS", 347},
    {"lf_longer_the_last_line_without_its_end",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return wider(a, 340, 0) + '\n' + wider(b, 340, 0) + '\n' + wider(c, 340, 0);
     },
     nullptr},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Shapes, FimpLineEnds, ::testing::ValuesIn(kShapes), ParamName{});

namespace {

// A file the reading cannot read whole: what it tells, and the students it
// stores.
struct ToldCase
{
    std::string name;
    QByteArray (*content)(const QByteArray &first, const QByteArray &second, const QByteArray &third);
    QStringList (*messages)();
    int stored;   // the students the file adds
};

const ToldCase kToldCases[] = {
    // Shorter lines of an LF file, the last ending CR LF, a record without its
    // code between two students: that record is told by its number, and the
    // students around it are stored whole.
    {"lf_shorter_a_record_without_its_code_the_last_ending_crlf",
     [](const QByteArray &a, const QByteArray &, const QByteArray &c) {
         return shorter(a) + '\n' + QByteArray("      BORRADO") + '\n' + shorter(c) + "\r\n";
     },
     [] { return QStringList{res(508) + QStringLiteral("2"), summary(3, 2, 0, 1), res(499)}; }, 2},
    // The same with a line of six blanks: the file's end, told; the student
    // after it is not read.
    {"lf_shorter_a_line_of_blanks_the_last_ending_crlf",
     [](const QByteArray &a, const QByteArray &, const QByteArray &c) {
         return shorter(a) + '\n' + QByteArray(6, ' ') + '\n' + shorter(c) + "\r\n";
     },
     [] {
         return QStringList{fimp_secuencia::textoSinLeer(QStringLiteral("MAEALU.TXT"), lectura::SinLeer{2, 1}),
                            summary(2, 1, 0, 1), res(499)};
     },
     1},
    // Records written one after another without line ends: one line, told
    // as a record with errors.
    {"records_one_after_another_without_line_ends",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) { return a + b + c + "\r\n"; },
     [] { return QStringList{res(508) + QStringLiteral("1"), summary(1, 0, 0, 1), res(499)}; }, 0},
    // A file in UTF-8: told once, its lines counted as records with errors.
    {"a_file_in_utf8",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return "\xEF\xBB\xBF" + cp1252::joinLines({a, b, c});
     },
     [] {
         return QStringList{fimp_secuencia::textoUtf8(QStringLiteral("MAEALU.TXT"), 3), summary(3, 0, 0, 3), res(499)};
     },
     0},
    // An empty line in an LF file whose next line ends CR LF: the reading
    // of a master file ends there, and the records after it are told; none
    // is shifted.
    {"lf_an_empty_line_before_a_line_ending_crlf",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) { return a + "\n\n" + b + "\r\n" + c + '\n'; },
     [] {
         return QStringList{QStringLiteral("El archivo MAEALU.TXT tiene una línea en blanco (la línea 2): las 2 líneas "
                                           "que la siguen no se importaron. Se cuentan como registros con errores."),
                            summary(3, 1, 0, 2), res(499)};
     },
     1},
    // Shorter lines of an LF file whose last ends CR LF, the last two short
    // enough to be one record of a CR LF file whose surname holds an LF:
    // both readings keep the layout, and the two lines are told.
    {"lf_shorter_lines_that_fit_in_one_record_the_last_ending_crlf",
     [](const QByteArray &a, const QByteArray &b, const QByteArray &c) {
         return a + '\n' + shorter(b.left(20)) + '\n' + shorter(c.left(20)) + "\r\n";
     },
     [] {
         return QStringList{res(508) + QStringLiteral("2"), res(508) + QStringLiteral("3"), summary(3, 1, 0, 2),
                            res(499)};
     },
     1},
};

class FimpToldFiles : public FimpTest, public ::testing::WithParamInterface<ToldCase>
{
};

} // namespace

TEST_P(FimpToldFiles, TellWhatTheyCannotReadAndStoreNoneOfIt)
{
    const ToldCase &c = GetParam();
    prepare(false);
    fake.drops[2][QStringLiteral("MAEALU.TXT")] = c.content(studentLine(345), studentLine(346), studentLine(347));
    const QStringList messages = c.messages();
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    expectMessages(int(messages.size()));
    start();
    EXPECT_EQ(script().messageTexts(), messages);
    EXPECT_EQ(students(*Module1::baseDatos), 3 + c.stored);
    // Nothing stored shifted: every student stored has its surname whole.
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from maealu where codalu between 345 and 347 "
                                                        "and apellido <> 'NUEVO'"))
                  .toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(Import, FimpToldFiles, ::testing::ValuesIn(kToldCases), ParamName{});

// A blank line ends the reading of a master file; the records after it are
// told, and counted as read and with errors, before the summary.
TEST_F(FimpTest, RecordsAfterABlankLineAreToldAndCountedAsErrors)
{
    prepare(false);
    fake.drops[2][QStringLiteral("MAEALU.TXT")] =
        cp1252::joinLines({studentLine(345), QByteArray(684, ' '), studentLine(346), "", studentLine(347)});
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));
    expectMessages(3);
    start();
    EXPECT_EQ(script().messageTexts(),
              (QStringList{QStringLiteral("El archivo MAEALU.TXT tiene una línea en blanco (la línea 2): las 2 "
                                          "líneas que la siguen no se importaron. Se cuentan como registros con "
                                          "errores."),
                           summary(3, 1, 0, 2), res(499)}));
    EXPECT_EQ(students(*Module1::baseDatos), 4);
}

TEST_F(FimpTest, AnImportThatReadsNothingShowsZeros)
{
    prepare(false);
    fake.drops[2][QStringLiteral("MAEALU.TXT")] = QByteArray();
    open();
    typeCodes(QStringLiteral("012"), QStringLiteral("012"));
    expectMessages(2);
    start();
    EXPECT_EQ(script().messageTexts().value(0), summary(0, 0, 0, 0));
}

// A converter that fails has said why; the window stays idle, no reader runs
// and nothing is deleted.
TEST_F(FimpTest, AFailedConverterStopsTheImportAndLeavesTheWindowIdle)
{
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        prepare(true);
        fake.failing = failing;
        fake.calls.clear();
        statusAtSteps.clear();
        if (!w)
            open();
        typeCodes(QStringLiteral("012"), QStringLiteral("012"));
        expectMessages(1);
        start();
        EXPECT_EQ(w->resultado().fin, fimp_secuencia::Fin::FallaExterna);
        EXPECT_EQ(ui::findForm(QStringLiteral("fimp")), w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(statusAtSteps.isEmpty());
        EXPECT_FALSE(fake.calls.contains(QStringLiteral("borra")));
        EXPECT_EQ(fake.calls.last(), QStringLiteral("ORV90%1").arg(failing));
        EXPECT_EQ(w->Label1[0]->text(), QString());
        EXPECT_EQ(students(*Module1::baseDatos), 3);
        EXPECT_EQ(Module1::datosImportados, 0);
    }
}
