// The student card: the student's data, the open and finished courses, the
// photo or its frame, the rules text and the closing lines.
#include "printing_test.h"

#include "printing/fimpr.h"
#include "printing/impresion.h"
#include "printing/reporte_ficha.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "support/program_fixture.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace printing_test;
using print::RecordedOp;

namespace {

// One date for each enrolment added here, so the order of those courses on the card cannot come
// from the date.
const QDate kEnrolment(1900, 1, 1);

// Prints cards from a real test database and a photo folder under the test's own directory.
// addData() shapes three students so that each one brings out different limits of the layout.
class CardTest : public ProgramTest
{
protected:
    // Set in the constructor because it has to be in place before ProgramTest::SetUp() runs.
    CardTest() { values.orvRoot = dir.file(QStringLiteral("orv")); }

    void SetUp() override
    {
        // QImage::save() and QFile create no folders, so savePhoto() and the test of the bad photo
        // rely on this one.
        QDir().mkpath(dir.file(QStringLiteral("orv/fotos")));
        ProgramTest::SetUp();
        printers = std::make_shared<print::RecordingPrinters>(QStringList{QStringLiteral("Laser")},
                                                               QStringLiteral("Laser"));
    }

    // Students 1 to 3 and courses 101 to 103 must already be in the base data: the updates below
    // would change nothing, without an error, if their student were missing.
    void addData(db::Database &d) override
    {
        // Ana García (1): every field filled; 1001 open, 1003 finished.
        d.execute(QStringLiteral(
            "update maealu set callep = 'SAN MARTIN', nrop = '120', pisop = '2', dptop = 'B', "
            "localidad = 'CORDOBA', barriop = 'CENTRO', codposp = '5000', telefono = '4223344', "
            "horari = 'TARDES', estpri = 'S', estsec = 's', obs1 = 'UNO', obs2 = 'DOS', "
            "obs3 = 'TRES', estciv = 'C', email = 'ana@correo.com', alergi = 'S', epilep = 'N', "
            "diabet = 'N', asmati = 'N', hipert = 'N', embara = 'N', tratam = NULL, "
            "causa = 'NINGUNA', cobmed = 'S', nomcob = 'OSDE', nrocob = '77', telcob = '0800' "
            "where codalu = 1"));
        // José Luis Pérez (2): four finished courses and one open with long texts.
        d.execute(QStringLiteral("insert into maecur (codcur, descri) values "
                                 "(104, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789')"));
        // 40 characters, of which the card prints 31. The course description above has 36 and is
        // cut to 29.
        d.execute(QStringLiteral("insert into maepro (codigo, nombre) values "
                                 "(7, 'FERNANDEZ DE LA TORRE Y ALVAREZ MARIA JO')"));
        // Four finished courses are one more than a printed line holds, so the fourth has to go to
        // a second line.
        addInstance(d, 3001, 101, 1, "T");
        addInstance(d, 3002, 102, 1, "T");
        addInstance(d, 3003, 103, 1, "T");
        addInstance(d, 3004, 101, 2, "T");
        addInstance(d, 12345, 104, 7, "A");
        for (int nrocur : {3001, 3002, 3003, 3004, 12345})
            enrol(d, nrocur, 2);
        // María Muñoz (3): 1002 open, then 2001-2005 open, 2006 finished,
        // 2007 open; no photo, odd codes, no birth date, no hours.
        for (int nrocur = 2001; nrocur <= 2007; ++nrocur) {
            // With 1002 as the first row, 2001 to 2005 are rows two to six. The finished 2006 is
            // thus the seventh and 2007 the eighth, both past the limit of six.
            addInstance(d, nrocur, 101, 1, nrocur == 2006 ? "T" : "A");
            enrol(d, nrocur, 3);
        }
        d.execute(QStringLiteral("update maealu set tipodocumento = 5, estciv = 'X', "
                                 "fechanacimiento = NULL, horari = '', telefono = '155' "
                                 "where codalu = 3"));
    }

    // The hours are stored with blanks on both sides, so that the expected "LU 12345" also proves
    // they are trimmed.
    static void addInstance(db::Database &d, int nrocur, int codcur, int codpro, const char *estado)
    {
        d.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, estado, horario) "
                                 "values (?, ?, ?, ?, ?)"),
                  {nrocur, codcur, codpro, QString::fromLatin1(estado),
                   QStringLiteral("  LU %1  ").arg(nrocur)});
    }
    // The attendance row is what ties a student to a course instance; asiste is 0 because the card
    // needs only the tie.
    static void enrol(db::Database &d, int nrocur, int codalu)
    {
        d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (?, ?, ?, 0)"),
                  {nrocur, codalu, kEnrolment});
    }

    // Writes JPEG data whatever the spelling of the extension. It returns void because ASSERT_TRUE
    // needs that; a failure here marks the test as failed but does not stop the caller.
    void savePhoto(const QString &name, const QSize &size)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(dir.file(QStringLiteral("orv/fotos/") + name), "JPEG"));
    }

    // Prints on the printer at index 0, the only one. nullptr means that no recording exists at
    // all, which is how a refused card shows in a test that prints just once.
    const print::Recording *printCard(long codalu)
    {
        SharedPrinters list(printers);
        printing::Impresion impresion(list, 0);
        printing::imprimeFicha(impresion, *Module1::baseDatos, codalu);
        return printers->recordings().empty() ? nullptr : printers->recordings().back().get();
    }

    std::shared_ptr<print::RecordingPrinters> printers;
};

TEST_F(CardTest, PrintsTheStudentTheCoursesAndThePhoto)
{
    savePhoto(QStringLiteral("012000001.JPG"), {300, 200});   // any spelling, any proportions
    const print::Recording *r = printCard(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pages(*r), 1);
    EXPECT_EQ(r->documents(), 1);
    EXPECT_EQ(Module1::impresoraEnUso, QStringLiteral("Laser"));

    // The card carries the day of printing with a two-digit year, so the expected text is worked
    // out at run time.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
    // Position, text and font size of the card's items. Yes and no fields print SI just for a
    // capital "S": estsec = 's' and the null tratam both come out as NO.
    const struct { double x, y; QString text; double size; } expected[] = {
        {10, 80, res(558), 10},
        {40, 81, QStringLiteral("1003 MAQUILLAJE SOCIAL."), 8},
        {85, 20, QStringLiteral("Filial: CENTRO"), 10},
        {85, 35, res(554), 12},
        {145, 38, QStringLiteral("Fecha: ") + today, 10},
        {145, 45, res(555), 10},
        {10, 50, QStringLiteral("Nombre y Apellido completos: ANA GARCIA"), 10},
        {10, 55, QStringLiteral("Código: 1"), 10},
        {10, 60, QStringLiteral("DNI: 30111222"), 10},
        {10, 65, QStringLiteral("Dirección: SAN MARTIN 120 2 B"), 10},
        {145, 65, QStringLiteral("Localidad: CORDOBA"), 10},
        {145, 70, QStringLiteral("Barrio: CENTRO"), 10},
        {10, 70, QStringLiteral("Cod. Postal: 5000"), 10},
        {60, 70, QStringLiteral("Teléfono: 4223344 (TARDES)"), 10},
        {10, 75, QStringLiteral("Estudios Primarios: SI"), 10},
        {60, 75, QStringLiteral("Estudios Secundarios: NO"), 10},   // a lower-case "s"
        {10, 90, QStringLiteral("Obs. 1: UNO"), 10},
        {10, 95, QStringLiteral("Obs. 2: DOS"), 10},
        {10, 100, QStringLiteral("Obs. 3: TRES"), 10},
        {10, 105, QStringLiteral("F. de nacimiento: 21/07/1995"), 10},
        {60, 105, QStringLiteral("Nacionalidad: ARGENTINA"), 10},
        {10, 110, QStringLiteral("Estado Civil: "), 10},
        {31, 110, res(216), 10},
        {10, 115, QStringLiteral("e-mail: ana@correo.com"), 10},
        {10, 125, QStringLiteral("Alérgico: SI"), 10},
        {60, 125, QStringLiteral("Epiléptico: NO"), 10},
        {100, 130, QStringLiteral("Trat. médico: NO"), 10},   // no value
        {10, 135, QStringLiteral("Causa: NINGUNA"), 10},
        {10, 140, QStringLiteral("Cob. Médica: SI"), 10},
        {60, 140, QStringLiteral("Nombre de la cob.: OSDE"), 10},
        {145, 140, QStringLiteral("Nro. de cob.: 77"), 10},
        {10, 145, QStringLiteral("Tel. de la cob.: 0800"), 10},
        {10, 155, res(559), 10},
        {60, 155, QStringLiteral("1001 PEINADO 1 - GOMEZ MARIA"), 10},
        {10, 161, QStringLiteral("Días, horarios: LU-MI 18 A 20"), 10},
        {10, 260, res(562), 7},
        {10, 265, res(563), 7},
        {155, 275, res(561), 7},
    };
    for (const auto &e : expected) {
        // ASSERT and not EXPECT: it proves that the text is there before findText() is
        // dereferenced below. It also proves that nothing else was printed at the same point.
        ASSERT_EQ(textsAt(*r, e.x, e.y), QStringList{e.text}) << e.x << "," << e.y;
        const RecordedOp *op = r->findText(e.text);
        EXPECT_EQ(op->fontSize, e.size) << e.text.toStdString();
        // Only these two headings are underlined.
        EXPECT_EQ(op->underline, e.text == res(554) || e.text == res(559)) << e.text.toStdString();
    }
    // Only one course block; the rules in ten lines of 6 points.
    EXPECT_TRUE(textsAt(*r, 10, 170).isEmpty());
    const QStringList rules = printing::cortesReglamento();
    // Lines are 1.8 apart: the first stands at 240 and the tenth at 240 + 9 * 1.8 = 256.2, just
    // above the closing lines that begin at 260.
    for (int i = 0; i < 10; ++i) {
        const QStringList at = textsAt(*r, 10, 240 + 1.8 * i);
        ASSERT_EQ(at.size(), 1) << i;
        EXPECT_EQ(at[0], rules[i]);
        EXPECT_EQ(r->findText(rules[i])->fontSize, 6);
    }
    for (const RecordedOp &op : r->ops) {
        EXPECT_EQ(op.fontName, QStringLiteral("Arial"));
        EXPECT_FALSE(op.bold);
    }
    // The photo fills its square; no empty frame.
    const auto pictures = r->ofKind(RecordedOp::Kind::Picture);
    // ASSERT, because pictures[0] is read next.
    ASSERT_EQ(pictures.size(), 1u);
    // The square is 40 by 40, from (145, 75) to (185, 115). A picture of 300 by 200 is stretched
    // to it rather than fitted inside with its proportions kept.
    EXPECT_EQ(std::make_tuple(pictures[0].x, pictures[0].y, pictures[0].x2, pictures[0].y2),
              std::make_tuple(145.0, 75.0, 185.0, 115.0));
    EXPECT_EQ(pictures[0].pictureSize, QSize(300, 200));
    EXPECT_EQ(r->findText(res(564)), nullptr);
    EXPECT_TRUE(r->ofKind(RecordedOp::Kind::Box).empty());
}

TEST_F(CardTest, FinishedCoursesFillTwoLinesAndLongTextsAreCut)
{
    const print::Recording *r = printCard(2);
    ASSERT_NE(r, nullptr);
    // Finished courses go three to a line, at x = 40, 80 and 120; the fourth starts again at 40, 4
    // lower.
    EXPECT_EQ(textsAt(*r, 40, 81), QStringList{QStringLiteral("3001 PEINADO.")});
    EXPECT_EQ(textsAt(*r, 80, 81), QStringList{QStringLiteral("3002 COLORIMETRIA.")});
    EXPECT_EQ(textsAt(*r, 120, 81), QStringList{QStringLiteral("3003 MAQUILLAJE SOCIAL.")});
    EXPECT_EQ(textsAt(*r, 40, 85), QStringList{QStringLiteral("3004 PEINADO.")});
    // 12345, a blank and 29 characters of the description; 7, " - " and 31
    // characters of the teacher's name.
    EXPECT_EQ(textsAt(*r, 60, 155),
              QStringList{QStringLiteral("12345 ABCDEFGHIJKLMNOPQRSTUVWXYZ012 7 - FERNANDEZ DE LA TORRE Y ALVAREZ")});
    EXPECT_EQ(textsAt(*r, 10, 161), QStringList{QStringLiteral("Días, horarios: LU 12345")});
}

TEST_F(CardTest, SixOpenCoursesAtMostAndNoFinishedOneBeyondTheSixthRow)
{
    const print::Recording *r = printCard(3);
    ASSERT_NE(r, nullptr);
    const QStringList courses = {QStringLiteral("1002 COLORIMETRIA 2 - PEREZ JUAN")};
    QStringList printed;
    // Course blocks are 15 apart: the six stand at 155 to 230. A seventh would fall at 245, among
    // the lines of the rules text; the loop looks there too, so the count of 6 also proves that
    // place empty.
    for (int j = 1; j <= 7; ++j)
        printed += textsAt(*r, 60, 140 + 15 * j);
    ASSERT_EQ(printed.size(), 6);
    EXPECT_EQ(printed[0], courses[0]);
    for (int j = 1; j < 6; ++j)
        EXPECT_EQ(printed[j], QStringLiteral("%1 PEINADO 1 - GOMEZ MARIA").arg(2000 + j));
    // The limit of six counts the student's rows, open and finished together, and so it also hides
    // a finished course that comes later. The heading still prints.
    EXPECT_TRUE(textsAt(*r, 40, 81).isEmpty());   // 2006 is the seventh row
    EXPECT_EQ(textsAt(*r, 10, 80), QStringList{res(558)});

    // No photo: the empty frame. Odd codes print nothing in their places.
    const auto boxes = r->ofKind(RecordedOp::Kind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::make_tuple(boxes[0].x, boxes[0].y, boxes[0].x2, boxes[0].y2, boxes[0].filled),
              std::make_tuple(145.0, 75.0, 185.0, 115.0, false));
    EXPECT_EQ(textsAt(*r, 157, 92), QStringList{res(564)});
    EXPECT_TRUE(r->ofKind(RecordedOp::Kind::Picture).empty());
    // An unknown document type drops its whole line, label included, whereas an unknown civil
    // status or a missing birth date leaves the label without a value.
    EXPECT_TRUE(textsAt(*r, 10, 60).isEmpty());
    EXPECT_EQ(textsAt(*r, 10, 65).size(), 1);
    EXPECT_EQ(textsAt(*r, 10, 110), QStringList{QStringLiteral("Estado Civil: ")});
    EXPECT_TRUE(textsAt(*r, 31, 110).isEmpty());
    // Without hours the brackets go as well; student 1 shows "4223344 (TARDES)".
    EXPECT_EQ(textsAt(*r, 60, 70), QStringList{QStringLiteral("Teléfono: 155")});
    EXPECT_EQ(textsAt(*r, 10, 105), QStringList{QStringLiteral("F. de nacimiento: ")});
}

// The file has the right name for student 3, so it is found; it is the reading of it as an image
// that fails. The card must then look as it does without a photo.
TEST_F(CardTest, APhotoThatIsNoPictureGetsTheEmptyFrame)
{
    QFile bad(dir.file(QStringLiteral("orv/fotos/012000003.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no es una foto");
    // QFile buffers its writes; closing puts the bytes on disk before the card reads them.
    bad.close();
    const print::Recording *r = printCard(3);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->ofKind(RecordedOp::Kind::Picture).empty());
    EXPECT_EQ(textsAt(*r, 157, 92), QStringList{res(564)});
}

TEST_F(CardTest, AStudentCodeWithoutAStudentPrintsNothing)
{
    // The answer has to be waiting before printCard(), which shows the message and would otherwise
    // find no reply in the script.
    script().answer(ui::Answer::Ok);
    EXPECT_EQ(printCard(999), nullptr);
    ASSERT_EQ(script().shown().size(), 1);
    EXPECT_TRUE(script().shown()[0].text.contains(QStringLiteral("999")));
    // The name of the printer in use is set by a card that prints, as the first test shows; here
    // it must stay empty.
    EXPECT_TRUE(Module1::impresoraEnUso.isEmpty());
}

TEST_F(CardTest, ThePhotoFileIsTheBranchAndTheSixDigitCode)
{
    const QString folder = dir.file(QStringLiteral("orv/fotos"));
    // Both spellings exist at once, so the result shows which one the branch code selects: 1234 is
    // padded to "001234" and "012" goes in front of it. With an empty branch only the padded code
    // is left.
    savePhoto(QStringLiteral("001234.jpg"), {10, 10});
    savePhoto(QStringLiteral("012001234.jpg"), {10, 10});
    EXPECT_EQ(printing::archivoFoto(folder, QStringLiteral("012"), 1234), folder + QStringLiteral("/012001234.jpg"));
    // Before the first import there is no branch code.
    EXPECT_EQ(printing::archivoFoto(folder, QString(), 1234), folder + QStringLiteral("/001234.jpg"));
    // A photo that does not exist gives an empty path, not the name it would have had.
    EXPECT_TRUE(printing::archivoFoto(folder, QStringLiteral("012"), 1235).isEmpty());
}

// Needs no database and no fixture: the text and its cuts are the same for each card. The ten
// sizes add up to 1937, the length of the whole text.
TEST(CardRules, TheRulesTextIsCutInTenLinesAfterBlanks)
{
    const QString rules = printing::textoReglamento();
    EXPECT_EQ(rules.size(), 1937);
    const QStringList lines = printing::cortesReglamento();
    const std::vector<int> sizes = {200, 200, 198, 203, 201, 199, 201, 201, 198, 136};
    ASSERT_EQ(lines.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(lines[i].size(), sizes[std::size_t(i)]) << i;
        if (i < 9) {
            // The blank at a cut stays at the end of its line, which is why joining the lines with
            // nothing between them gives the text back exactly.
            EXPECT_TRUE(lines[i].endsWith(QLatin1Char(' '))) << i;
        }
    }
    EXPECT_EQ(lines.join(QString()), rules);
}

TEST_F(CardTest, TheDialogPrintsTheCardOfTheStudentHandedOver)
{
    // The dialog asks the program for its printers, so the recorder goes in through the program's
    // factory instead of being handed to the report directly.
    Module1::setFuenteImpresoras([this] { return std::make_unique<SharedPrinters>(printers); });
    Module1::alumnoActual = 1;
    // Type 6 makes the dialog print the card of alumnoActual; both values have to be set before it
    // opens.
    Module1::tipoImpresion = 6;
    // Registered before showModal(), which does not return until the dialog is closed; the click
    // has to come from inside it.
    script().modal(QStringLiteral("fimpr"), [](ui::Form &f) {
        QTest::mouseClick(qobject_cast<fimpr *>(&f)->command1[1], Qt::LeftButton);
    });
    ui::formByName(QStringLiteral("fimpr"))->showModal();
    settle();
    ASSERT_EQ(printers->recordings().size(), 1u);
    EXPECT_EQ(textsAt(*printers->recordings()[0], 10, 50),
              QStringList{QStringLiteral("Nombre y Apellido completos: ANA GARCIA")});
}

} // namespace

namespace {

TEST_F(CardTest, TheCardComesOutOnThePdfPrinter)
{
    savePhoto(QStringLiteral("012000001.jpg"), {300, 400});
    const QString folder = dir.file(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    print::SystemPrinters list(folder);
    // The PDF printer is looked up by name, since the system's own printers may take other places
    // in the list.
    printing::Impresion impresion(list, int(list.names().indexOf(QStringLiteral("PDF"))));
    printing::imprimeFicha(impresion, *Module1::baseDatos, 1);
    // The folder is new, so the first document gets number 0001.
    const QString pdf = folder + QStringLiteral("/0001.pdf");
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString kept = QStringLiteral(FILIAL_BINARY_DIR "/screenshots/ficha-alumno.pdf");
    QDir().mkpath(QFileInfo(kept).path());
    // QFile::copy() does not overwrite, so a copy kept from an earlier run has to go first.
    QFile::remove(kept);
    QFile::copy(pdf, kept);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Also false when pdftotext could not be started, so the test fails on a machine without that
    // tool.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Reading the text back out of the PDF proves that it went in as characters, accents included,
    // and not merely as shapes.
    for (const QString &expected : {res(554), QStringLiteral("ANA GARCIA"), QStringLiteral("1001 PEINADO"),
                                    QStringLiteral("cabezal de práctica de cabello natural.")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
}

} // namespace
