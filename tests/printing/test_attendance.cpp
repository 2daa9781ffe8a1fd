// The attendance sheets on a fixture roll.
#include "printing_test.h"

#include "printing/impresion.h"
#include "printing/reporte_asistencia.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "support/program_fixture.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace printing_test;
using print::RecordedOp;

namespace {

// A roll held in memory. The report asks for it cell by cell, with rows and columns counted from
// 0, and fetches the amounts by student code rather than by row.
class RollSource : public printing::FuenteAsistencia
{
public:
    struct Row { QVariant codalu, apellido, nombres, asiste; };
    std::vector<Row> rows;
    // A code missing from the hash gives an invalid QVariant, which is not the same as a stored
    // 0.0: the first leaves the cell empty, the second prints "0,00".
    QHash<qint64, double> month, course;
    // Ready-made footer texts by index: 0 total, 1 absent, 2 present, 4 received for the course, 5
    // received for the month. Index 3 has no entry and gives an empty string.
    QHash<int, QString> labels{{0, QStringLiteral("3")}, {1, QStringLiteral("1")}, {2, QStringLiteral("2")},
                               {4, QStringLiteral("125000.00")}, {5, QStringLiteral("3000.00")}};

    int filasLista() const override { return int(rows.size()); }
    QVariant valorLista(int fila, int columna) const override
    {
        const Row &r = rows.at(std::size_t(fila));
        const QVariant *cells[] = {&r.codalu, &r.apellido, &r.nombres, &r.asiste};
        return *cells[columna];
    }
    QVariant importeMes(qint64 c) const override { return month.contains(c) ? QVariant(month[c]) : QVariant(); }
    QVariant importeCurso(qint64 c) const override { return course.contains(c) ? QVariant(course[c]) : QVariant(); }
    QString textoCursoAsistencia() const override { return QStringLiteral("01001 - PEINADO"); }
    QString textoFechaAsistencia() const override { return QStringLiteral("04/03/2024"); }
    QString etiquetaAsistencia(int i) const override { return labels.value(i); }
};

// Each row serves a case: student 5 has names too long for their columns and a wide amount, 12 is
// absent and has no payments, 40 has a presence value other than 0 or 1 and payments of zero.
RollSource sampleRoll()
{
    RollSource s;
    s.rows = {{5, QStringLiteral("ABCDEFGHIJKLMNOPQRST"), QStringLiteral("ANA MARIA DE LOS ANGELES JOSEFA"), 1},
              {12, QStringLiteral("GARCIA"), QStringLiteral("LUIS"), 0},
              {40, QStringLiteral("PEREZ"), QStringLiteral("JUAN"), 3}};
    s.month = {{5, 1234.5}, {40, 0.0}};
    s.course = {{5, 12345678.9}, {40, 0.0}};
    return s;
}

class AttendanceSheetTest : public ProgramTest
{
protected:
    AttendanceSheetTest() : ProgramTest(Base::None) {}
    void SetUp() override
    {
        ProgramTest::SetUp();
        Module1::datosFilial = QStringLiteral("012CENTRO");
        printers = std::make_shared<print::RecordingPrinters>(QStringList{QStringLiteral("Laser")},
                                                               QStringLiteral("Laser"));
    }
    // Returns the newest recording, so a run that prints nothing after an earlier one hands back
    // the earlier one; compare the number of recordings to notice that. The recording belongs to
    // `printers` and outlives the local list.
    const print::Recording *print(const RollSource &source, bool complete)
    {
        SharedPrinters list(printers);
        printing::Impresion impresion(list, 0);
        if (complete)
            printing::imprimeAsistenciaCompleta(impresion, source);
        else
            printing::imprimeAsistenciaParcial(impresion, source);
        return printers->recordings().empty() ? nullptr : printers->recordings().back().get();
    }
    // Compares exactly and in drawing order: a line drawn from its other end does not match.
    static bool hasLine(const print::Recording &r, double x1, double y1, double x2, double y2)
    {
        for (const RecordedOp &op : r.ofKind(RecordedOp::Kind::Line))
            if (op.x == x1 && op.y == y1 && op.x2 == x2 && op.y2 == y2)
                return true;
        return false;
    }
    std::shared_ptr<print::RecordingPrinters> printers;
};

TEST_F(AttendanceSheetTest, ThePartialSheetListsTheRollToFillInByHand)
{
    const print::Recording *r = print(sampleRoll(), false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(textsAt(*r, 85, 21), QStringList{res(417)});
    EXPECT_EQ(textsAt(*r, 12, 26), QStringList{QStringLiteral("Curso: 01001 - PEINADO")});
    EXPECT_EQ(textsAt(*r, 170, 26), QStringList{QStringLiteral("Fecha: 04/03/2024")});
    EXPECT_EQ(textsAt(*r, 145, 35), QStringList{res(289)});
    // The blank is a fixed prefix and not padding to a width: code 44 prints as " 44" further
    // down.
    EXPECT_EQ(textsAt(*r, 12, 42), QStringList{QStringLiteral(" 5")});
    // The surname is cut to 19 of its 20 letters, the first names on the next line to 23
    // characters.
    EXPECT_EQ(textsAt(*r, 25, 42), QStringList{QStringLiteral("ABCDEFGHIJKLMNOPQRS")});
    EXPECT_EQ(textsAt(*r, 60, 42), QStringList{QStringLiteral("ANA MARIA DE LOS ANGELE")});
    EXPECT_TRUE(textsAt(*r, 109, 42).isEmpty());
    EXPECT_TRUE(hasLine(*r, 10, 46, 198, 46));   // the row rule
    EXPECT_TRUE(hasLine(*r, 104, 30, 104, 258));
    EXPECT_TRUE(hasLine(*r, 117, 30, 117, 258));
    EXPECT_FALSE(hasLine(*r, 157, 30, 157, 258));
    EXPECT_EQ(textsAt(*r, 12, 260), QStringList{QStringLiteral("Tot. Alumnos: 3")});
    EXPECT_TRUE(textsAt(*r, 42, 260).isEmpty());
}

TEST_F(AttendanceSheetTest, TheCompleteListAddsPresenceAmountsAndTheDaysTotals)
{
    const print::Recording *r = print(sampleRoll(), true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(textsAt(*r, 85, 21), QStringList{res(420)});
    EXPECT_TRUE(hasLine(*r, 157, 30, 157, 258));
    for (const auto &[x, text] : {std::pair{127.0, res(289)}, {165.0, res(476)}, {185.0, res(477)}})
        EXPECT_EQ(textsAt(*r, x, 35), QStringList{text});
    // Rows are 5 apart, so the three students stand at 42, 47 and 52.
    EXPECT_EQ(textsAt(*r, 109, 42), QStringList{res(158)});
    EXPECT_EQ(textsAt(*r, 109, 47), QStringList{res(159)});
    EXPECT_EQ(textsAt(*r, 109, 52), QStringList{res(159)});   // any value but 1
    EXPECT_EQ(textsAt(*r, 164, 42), QStringList{QStringLiteral("1234,50")});
    // Never cut: a long amount moves left to stay inside the frame.
    const RecordedOp *big = r->findText(QStringLiteral("12345678,90"));
    // Found by its text because its x depends on its width; only the right end, 198, is fixed by
    // the frame.
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->y, 42);
    EXPECT_LT(big->x, 184);
    EXPECT_NEAR(big->x2, 198, 1e-6);
    // No payments: empty cells; a zero prints.
    for (double x : {164.0, 184.0})
        EXPECT_TRUE(textsAt(*r, x, 47).isEmpty()) << x;
    EXPECT_EQ(textsAt(*r, 164, 52), QStringList{QStringLiteral("0,00")});
    EXPECT_EQ(textsAt(*r, 184, 52), QStringList{QStringLiteral("0,00")});
    // The footer prints the source's labels as they come, hence the decimal point here against the
    // comma in the cells.
    const struct { double x; const char *text; } footer[] = {
        {12, "Tot. Alumnos: 3"}, {42, "Ausentes: 1"}, {72, "Presentes: 2"},
        {137, "Rec. mes: 3000.00"}, {170, "Rec. curso: 125000.00"}};
    for (const auto &f : footer)
        EXPECT_EQ(textsAt(*r, f.x, 260), QStringList{QString::fromUtf8(f.text)});
}

TEST_F(AttendanceSheetTest, BothSheetsBreakAfter43RowsAndRefuseAnEmptyRoll)
{
    RollSource source;
    // One row more than fits: row 43 stands at 42 + 42 * 5 = 252 with its rule at 256, while row
    // 44 would have its rule at 261, past the frame's end at 258.
    for (int i = 1; i <= 44; ++i)
        source.rows.push_back({i, QStringLiteral("A"), QStringLiteral("B"), 1});
    for (bool complete : {false, true}) {
        const print::Recording *r = print(source, complete);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(pages(*r), 2);
        EXPECT_EQ(textsAt(*r, 170, 18, 2), QStringList{QStringLiteral("Página 2/2")});
        // The footer also prints at x = 12 and would be counted here; it comes on the last page
        // only, so page 1 gives the bare number of rows.
        EXPECT_EQ(rowsAt(*r, 12, 1).size(), 43u);
        EXPECT_EQ(textsAt(*r, 12, 42, 2), QStringList{QStringLiteral(" 44")});
        EXPECT_TRUE(textsAt(*r, 12, 260, 1).isEmpty());
    }
    // Queued beforehand, because the message for the empty roll comes up inside print().
    script().answer(ui::Answer::Ok);
    EXPECT_EQ(printers->recordings().size(), 2u);
    print(RollSource{}, true);
    EXPECT_EQ(script().messageTexts(), QStringList{res(472)});
    EXPECT_EQ(printers->recordings().size(), 2u);
}

} // namespace
