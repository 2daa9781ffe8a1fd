// The three text exports byte for byte on the fixture, and remplazo.
#include "lists_test.h"

#include "lists/flistalum_consulta.h"
#include "lists/flistalum_exporta.h"
#include "platform/fs/cp1252.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

using namespace lists_test;
using flistalum_consulta::Filtros;

namespace {

// Expected texts are written in UTF-8 and turned into the bytes of the code page, so they can be
// compared with a whole file.
QByteArray win1252(const char *utf8)
{
    return cp1252::encode(QString::fromUtf8(utf8));
}

// Reads a query's rows as plain values, in the shape archivoSeleccion takes. It appends its own
// order, so it only works for queries that have none, such as the one without filters used here; a
// second "order by" would not parse.
QList<QVariantList> rowsOf(const flistalum_consulta::Consulta &c)
{
    QList<QVariantList> rows;
    for (db::Snapshot s = Module1::baseDatos->snapshot(c.sql + QStringLiteral(" order by ma.codalu"), c.parametros);
         !s.eof(); s.moveNext()) {
        QVariantList row;
        // The eight columns of the select list, from codalu to email, in the order in which the
        // selection file writes them.
        for (int col = 0; col < 8; ++col)
            row << s.value(col);
        rows << row;
    }
    return rows;
}

} // namespace

using ExportsTest = ListsTest;

// Blanks at both ends survive the replacement: only semicolons and double quotes are touched. The
// date helper turns stored yymmdd digits into day first, 090315 into 15/03/09.
TEST(StudentExports, RemplazoTurnsSemicolonsIntoCommasAndDropsDoubleQuotes)
{
    EXPECT_EQ(flistalum_exporta::remplazo(QStringLiteral(" a;\"b\"; ")), QStringLiteral(" a,b, "));
    EXPECT_EQ(flistalum_exporta::yymmddADia(QStringLiteral("090315")), QStringLiteral("15/03/09"));
}

TEST_F(ExportsTest, SelectionFileIsTheListCommaSeparatedInCp1252WithCrLf)
{
    // This file has no header line. An empty field still keeps its comma, so student 40, without
    // notes, phone or birth date, shows four commas in a row before the state.
    const QByteArray file = flistalum_exporta::archivoSeleccion(rowsOf(flistalum_consulta::consultaAlumnos({})));
    EXPECT_EQ(file, win1252("10,GARCIA,ANA,uno, dos,4444-1111,15/08/1990,A,ana@mail.com\r\n"
                            "20,PEREZ,JOSE,,555,20/12/1985,I,sin arroba\r\n"
                            "30,MUÑOZ,MARIA,,,10/01/2000,A,maria@mail.com\r\n"
                            "40,LOPEZ,LUIS,,,,A,\r\n"));
    // The expected text went through the encoder too, so this checks the byte itself: in UTF-8 the
    // letter would take two.
    EXPECT_EQ(file.count(char(0xD1)), 1);   // Ñ in one byte
}

TEST_F(ExportsTest, ExtendedFileAndMailListOfTheListedStudents)
{
    // A semicolon in a field would shift the columns of a file separated by semicolons. The
    // surname must come out as GAR,CIA A.
    Module1::baseDatos->execute(QStringLiteral("update maealu set apellido = 'GAR;CIA \"A\"' where codalu = 10"));
    Filtros f;
    f.codigo = 101;
    // Asking for all situations explicitly does not group the students, whereas a start date does,
    // as the next test shows.
    f.situacion = flistalum_consulta::Situacion::Todos;
    const auto out = flistalum_exporta::archivoAmpliado(*Module1::baseDatos, flistalum_consulta::consultaAlumnos(f));
    // Student 10 comes once per enrolment in course 101 (no grouping), in the engine's order.
    QList<QByteArray> lines = cp1252::splitLines(out.archivo);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], win1252("Cod. Alumno;Apellido;Nombre;Codigo postal;Calle;Nro;Piso;Dpto;Localidad;Mail;Teléfono"));
    // The rows have no promised order, so they are sorted before comparing. Starting after the
    // first line keeps the header in its place.
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines[1], win1252("10;GAR,CIA A;ANA;1000;RIVADAVIA;10;1;B;CENTRO;ana@mail.com;4444-1111"));
    EXPECT_EQ(lines[2], lines[1]);
    EXPECT_EQ(lines[3], win1252("20;PEREZ;JOSE;1000;RIVADAVIA;20;1;B;SAN JOSE;sin arroba;555"));
    EXPECT_TRUE(out.archivo.endsWith("\r\n"));
    // Student 20's "sin arroba" has no "@" and is left out of the mail list, though the file shows
    // it. The address of student 10 comes once per row, so twice.
    EXPECT_EQ(out.mails, QByteArray("ana@mail.com;ana@mail.com\r\n"));
}

TEST_F(ExportsTest, ExtendedFileGroupsLikeTheList)
{
    Filtros f;
    // Student 10 has two enrolments that pass this filter as text, 240304 and 990315, and must
    // still take one line.
    f.iniDesde = QStringLiteral("240101");
    const auto out = flistalum_exporta::archivoAmpliado(*Module1::baseDatos, flistalum_consulta::consultaAlumnos(f));
    EXPECT_EQ(cp1252::splitLines(out.archivo).size(), 4);   // header and 10, 20, 30 once each
}

TEST_F(ExportsTest, MailListHoldsFiveAddressesALine)
{
    // The addresses are stored with blanks around them, and the list must hold them trimmed.
    for (int i = 0; i < 7; ++i)
        Module1::baseDatos->execute(QStringLiteral("insert into maealu (codalu, apellido, email) values (?, 'X', ?)"),
                                    {100 + i, QStringLiteral(" m%1@x.com ").arg(i)});
    const Filtros f;
    // A semicolon follows each address except the last of an unfinished line. Nine addresses make
    // a line of five, closed by a semicolon, and a line of four without one.
    auto mails = flistalum_exporta::archivoAmpliado(*Module1::baseDatos, flistalum_consulta::consultaAlumnos(f)).mails;
    // 10 and 30 first, then the seven new ones: nine addresses.
    EXPECT_EQ(mails, QByteArray("ana@mail.com;maria@mail.com;m0@x.com;m1@x.com;m2@x.com;\r\n"
                                "m3@x.com;m4@x.com;m5@x.com;m6@x.com\r\n"));
    // The tenth address fills the second line, which now ends in a semicolon as the first does. No
    // empty third line is begun.
    Module1::baseDatos->execute(QStringLiteral("insert into maealu (codalu, apellido, email) values (200, 'Y', 'z@x.com')"));
    mails = flistalum_exporta::archivoAmpliado(*Module1::baseDatos, flistalum_consulta::consultaAlumnos(f)).mails;
    EXPECT_TRUE(mails.endsWith("m6@x.com;z@x.com;\r\n"));
}

// With no students the header is still written, but the mail list has no bytes at all, not even a
// line end.
TEST_F(ExportsTest, AnEmptyListGivesTheHeaderAndAnEmptyMailList)
{
    Filtros f;
    f.localidad = QStringLiteral("NINGUNA");
    const auto out = flistalum_exporta::archivoAmpliado(*Module1::baseDatos, flistalum_consulta::consultaAlumnos(f));
    EXPECT_EQ(cp1252::splitLines(out.archivo).size(), 1);
    EXPECT_TRUE(out.mails.isEmpty());
}

TEST_F(ExportsTest, AllEnrolmentsFileByteForByte)
{
    // In this file only the semicolon of a field is changed; the double quotes stay, unlike in the
    // extended file.
    Module1::baseDatos->execute(QStringLiteral("update maealu set apellido = 'PE;REZ \"J\"' where codalu = 20"));
    const QByteArray file = flistalum_exporta::archivoTodos(*Module1::baseDatos);
    // One line per enrolment, by student and then by course instance. Student 40 has no enrolment
    // and does not appear, nor do the class row and the enrolments that lack a student or a course
    // instance.
    EXPECT_EQ(file, win1252("Cod. Alumno; Apellido; Nombre; Cod. Curso; Descripción; Nro. de Curso; Fecha Inicio; "
                            "Fecha Fin; Teléfono; Email\r\n"
                            "10;GARCIA;ANA;101;PEINADO;1001;04/03/24;//;4444-1111;ana@mail.com\r\n"
                            "10;GARCIA;ANA;103;MAQUILLAJE SOCIAL;1003;03/04/23;29/09/23;4444-1111;ana@mail.com\r\n"
                            "10;GARCIA;ANA;101;PEINADO;1004;15/03/99;20/11/99;4444-1111;ana@mail.com\r\n"
                            "20;PE,REZ \"J\";JOSE;101;PEINADO;1001;04/03/24;;555;sin arroba\r\n"
                            "30;MUÑOZ;MARIA;102;COLORIMETRIA;1002;03/03/25;;;maria@mail.com\r\n"));
}

// A line break or a tab inside a field is written as a blank: each student
// stays one line of each export.
struct ControlCase
{
    std::string name;
    QString control;
};

// Each case runs all four outputs with one control. The line separator does not exist in the code
// page, so it must become a blank before encoding, or the export would throw.
class ExportControls : public ListsTest, public ::testing::WithParamInterface<ControlCase>
{
};

TEST_P(ExportControls, AreWrittenAsBlanksAndEachStudentStaysOneLine)
{
    const QString c = GetParam().control;
    // The control goes inside the name and the phone, but at the end of the e-mail, where the
    // exports differ: the files keep a trailing blank and the mail list trims it.
    Module1::baseDatos->execute(QStringLiteral("update maealu set nombres = ?, telefono = ?, email = ? where codalu = 10"),
                                {QStringLiteral("ANA") + c + QStringLiteral("MARIA"),
                                 QStringLiteral("4444") + c + QStringLiteral("1111"),
                                 QStringLiteral("ana@mail.com") + c});
    const flistalum_consulta::Consulta todos = flistalum_consulta::consultaAlumnos({});
    const auto ampliado = flistalum_exporta::archivoAmpliado(*Module1::baseDatos, todos);
    // Lines expected: four students without a header, a header and four students, one line of two
    // addresses, and a header with five enrolments.
    const struct
    {
        const char *file;
        QByteArray content;
        int lines;
    } files[] = {
        {"selection", flistalum_exporta::archivoSeleccion(rowsOf(todos)), 4},
        {"extended", ampliado.archivo, 5},
        {"mail list", ampliado.mails, 1},
        {"all enrolments", flistalum_exporta::archivoTodos(*Module1::baseDatos), 6},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.file);
        const QList<QByteArray> lines = cp1252::splitLines(f.content);
        EXPECT_EQ(lines.size(), f.lines);
        // The pairs that end the lines are taken out first, so whatever is found came from a
        // field. A CR LF left in a field would be taken out with them; the line count above
        // catches that one.
        for (const char control : {'\r', '\n', '\t'})
            EXPECT_FALSE(f.content.chopped(2).replace("\r\n", "").contains(control));
    }
    // One blank is expected in every case, so CR LF counts as a single break and not as two
    // characters.
    EXPECT_TRUE(files[0].content.startsWith("10,GARCIA,ANA MARIA,uno, dos,4444 1111,15/08/1990,A,ana@mail.com\r\n"))
        << files[0].content.constData();
    EXPECT_TRUE(files[1].content.contains(";ANA MARIA;")) << files[1].content.constData();
    EXPECT_TRUE(files[1].content.contains(";ana@mail.com ;4444 1111\r\n")) << files[1].content.constData();
    EXPECT_EQ(files[2].content, QByteArray("ana@mail.com;maria@mail.com\r\n"));
    EXPECT_TRUE(files[3].content.contains("10;GARCIA;ANA MARIA;101;PEINADO;1001;04/03/24;//;4444 1111;ana@mail.com \r\n"))
        << files[3].content.constData();
}

INSTANTIATE_TEST_SUITE_P(StudentExports, ExportControls,
                         ::testing::Values(ControlCase{"cr_lf", QStringLiteral("\r\n")},
                                           ControlCase{"lf", QStringLiteral("\n")},
                                           ControlCase{"cr", QStringLiteral("\r")},
                                           ControlCase{"tab", QStringLiteral("\t")},
                                           ControlCase{"line_separator", QString(QChar(QChar::LineSeparator))}),
                         ParamName{});

TEST_F(ExportsTest, ACharacterOutsideTheCodePageIsRefused)
{
    // The accented Í exists in the code page and the Ł does not. Student 30 is used because that
    // row has an enrolment and so reaches this file.
    Module1::baseDatos->execute(QStringLiteral("update maealu set nombres = ? where codalu = 30"),
                                {QStringLiteral("MARÍA \u0141")});
    // The export fails as a whole; no substitute character is written in place of the one it
    // cannot encode.
    EXPECT_THROW(flistalum_exporta::archivoTodos(*Module1::baseDatos), cp1252::EncodingError);
}
