// The branch set-up files and the enrolments and prospects of a first import.
#include "readers_test.h"

#include "exchange/fimp_inicial.h"
#include "support/param_name.h"

namespace {

// Fixture for the tests below. They all run one of the fimp_inicial imports on `base` and then
// read the table back with plain SQL, so what they check is the stored rows and, where a test
// passes them, the `counts`.
class Setup : public ReadersTest
{
protected:
    // Gives each row as title|maefil1|maefil2. A null becomes "~", so a column that was never
    // written can be told from one that holds an empty string. Going by rowid fixes which row
    // counts as the first.
    QStringList titleRows()
    {
        QStringList out;
        db::Snapshot s = base->snapshot(QStringLiteral(
            "select coalesce(tatitulo, '~'), coalesce(maefil1, '~'), coalesce(maefil2, '~') "
            "from tatitulomaefil order by rowid"));
        for (; !s.eof(); s.moveNext())
            out << s.value(0).toString() + QLatin1Char('|') + s.value(1).toString() + QLatin1Char('|')
                       + s.value(2).toString();
        return out;
    }
};

} // namespace

TEST_F(Setup, AFirstImportMakesTheTitleRowThatTheBranchRecordCompletes)
{
    // Only the first line becomes the title. Its trailing blanks are kept, byte A5 is stored as Ñ
    // and SEGUNDA is ignored.
    fimp_inicial::importaTatitulo(*base, "TITULO \xA5 UNO  \r\nSEGUNDA\r\n");
    Line maefil(300);
    // Positions count from 1. The 300-character record is split after 255, so the X put at 256
    // must open maefil2, followed by 44 blanks: 255 + 45 = 300.
    maefil.put(1, QStringLiteral("012CENTRO ¥U")).put(256, QStringLiteral("X"));
    fimp_inicial::importaMaefil(*base, file({maefil}));
    // Still one row: the branch record fills in the row the title import made instead of adding a
    // second.
    ASSERT_EQ(titleRows().size(), 1);
    const QStringList f = titleRows().first().split(QLatin1Char('|'));
    EXPECT_EQ(f[0], QStringLiteral("TITULO Ñ UNO  "));
    EXPECT_EQ(f[1].size(), 255);
    EXPECT_TRUE(f[1].startsWith(QStringLiteral("012CENTRO ÑU ")));
    EXPECT_EQ(f[2], QStringLiteral("X") + QString(44, QLatin1Char(' ')));   // 256-300
}

TEST_F(Setup, ARegularImportRewritesOnlyTheFirstRowsBranchRecord)
{
    base->execute(QStringLiteral("insert into tatitulomaefil (tatitulo, maefil1, maefil2) values ('T1', 'A', 'B')"));
    base->execute(QStringLiteral("insert into tatitulomaefil (tatitulo) values ('T2')"));
    // The record is shorter than 256 characters, so maefil2 goes from B to an empty string, not
    // null. The second line, 013OTRO, is not used, and T2 keeps its nulls.
    fimp_inicial::importaMaefil(*base, "012NUEVO\r\n013OTRO\r\n");
    EXPECT_EQ(titleRows(), (QStringList{"T1|012NUEVO|", "T2|~|~"}));
}

TEST_F(Setup, AnEmptyTitleTableGetsItsFirstRowFromTheBranchRecord)
{
    fimp_inicial::importaMaefil(*base, "012CENTRO\r\n");
    // The title stays null because only the branch record was imported.
    EXPECT_EQ(titleRows(), QStringList{"~|012CENTRO|"});
}

// An empty file neither adds a row nor blanks the one already there.
TEST_F(Setup, EmptyFilesChangeNothing)
{
    base->execute(QStringLiteral("insert into tatitulomaefil (tatitulo, maefil1, maefil2) values ('T1', 'A', 'B')"));
    fimp_inicial::importaTatitulo(*base, QByteArray());
    fimp_inicial::importaMaefil(*base, QByteArray());
    fimp_inicial::importaTanumero(*base, QByteArray());
    EXPECT_EQ(titleRows(), QStringList{"T1|A|B"});
    EXPECT_EQ(rows(QStringLiteral("tanumero")), 0);
}

TEST_F(Setup, TheCountersAreAppendedAndAKnownOneIsSkipped)
{
    base->execute(QStringLiteral("insert into tanumero (codcom, period, numero) values ('B', 1, 500)"));
    // One character of codcom, two of period, six of numero. Blanks or "0x" as the period give 0,
    // the all-blank line adds nothing, and B 1 keeps its 500 instead of taking 777. The last line
    // is short and has no line end, yet still gives C 0 12.
    fimp_inicial::importaTanumero(*base, "A99000123\r\nB  000045\r\n         \r\nB01000777\r\nC0x12");
    db::Snapshot s = base->snapshot(QStringLiteral("select codcom, period, numero from tanumero order by codcom, period"));
    QStringList got;
    for (; !s.eof(); s.moveNext())
        got << QStringLiteral("%1 %2 %3").arg(s.value(0).toString()).arg(s.value(1).toInt()).arg(s.value(2).toInt());
    EXPECT_EQ(got, (QStringList{"A 99 123", "B 0 45", "B 1 500", "C 0 12"}));
}

TEST_F(Setup, EnrolmentAndAttendanceLinesAreAppended)
{
    const QByteArray content = file({attendance("000123", "000456", "20090315", "03", "0001250", "P"),
                                     attendance("000123", "000456", "20090316", "  ", "       ", "p"),
                                     attendance("000123", "000456", "20090317", "03", "0001250", " "),
                                     attendance("000123", "000456", "19000101", "  ", "       ", " "),
                                     attendance("000123", "000456", "20090230", "03", "0001250", "P"),
                                     attendance("00012X", "000456", "20090315", "03", "0001250", "P"),
                                     attendance("000123", "000456", "20090315", "01", "0000100", "A"),
                                     Line(30),
                                     attendance("000124", "000456", "20090315", "03", "0001250", "A").cut(29)});
    fimp_inicial::importaBasasi(*base, content, counts);
    // Every line counts as read, even those left out, and leaving a line out is not counted as an
    // error.
    EXPECT_EQ(counts.leidos, 9);
    EXPECT_EQ(counts.altas, 5);
    EXPECT_EQ(counts.errores, 0);
    db::Snapshot s = base->snapshot(QStringLiteral(
        "select nrocur, codalu, feccla, cuopag, imppag, asiste, coalesce(ini, '~'), coalesce(fin, '~') "
        "from basasi order by nrocur, feccla"));
    QStringList got;
    // The date is cut to its first ten characters so that only the day is compared.
    for (; !s.eof(); s.moveNext())
        got << QStringLiteral("%1 %2 %3 %4 %5 %6 %7%8")
                   .arg(s.value(0).toInt()).arg(s.value(1).toInt()).arg(s.value(2).toString().left(10))
                   .arg(s.value(3).toInt()).arg(s.value(4).toDouble()).arg(s.value(5).toInt())
                   .arg(s.value(6).toString(), s.value(7).toString());
    // The first row for 15 March still shows payment 3 and 12.5, so the repeated line with 01 and
    // 0000100 did not overwrite it.
    EXPECT_EQ(got, (QStringList{"123 456 1900-01-01 0 0 0 ~~", "123 456 2009-03-15 3 12.5 1 ~~",
                                "123 456 2009-03-16 0 0 1 ~~", "123 456 2009-03-17 3 12.5 0 ~~",
                                "124 456 2009-03-15 3 12.5 0 ~~"}));
}

TEST_F(Setup, TheAmountOfAPaymentIsItsDigitsWithTwoDecimals)
{
    fimp_inicial::importaBasasi(*base, file({attendance("000123", "000456", "20090315", "03", "00012 5", "P"),
                                             attendance("000123", "000456", "20090316", "03", "0001250", "P")}),
                                counts);
    // 0001250 is 1250 hundredths, that is 12.50.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select imppag from basasi where feccla like '2009-03-16%'")).toDouble(),
                     12.50);
    // An amount with a blank inside is no number: 0.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select imppag from basasi where feccla like '2009-03-15%'")).toDouble(),
                     0.0);
}

TEST_F(Setup, AProspectIsCreatedOnceAndTakesItsCoursesInOrder)
{
    // Overwrites the eight characters of the document number, from position 8, with blanks; such a
    // line must create no prospect.
    Line blankDni = prospect(30, 0);
    blankDni.put(8, QStringLiteral("        "));
    fimp_inicial::importaIntcur(*base,
                                file({prospect(12, 30111222), prospect(15, 30111222, QStringLiteral("OTRO"), "A"),
                                      blankDni, Line(275), prospect(12, 30111222)}),
                                counts);
    EXPECT_EQ(counts.leidos, 5);
    // Only a new prospect counts here; the second and fifth lines add a course to the existing one
    // and leave this number alone.
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(rows(QStringLiteral("intcur")), 1);
    db::Snapshot s = base->snapshot(QStringLiteral(
        "select codcur1, codcur2, codcur3, codcur4, nomint, estado, memo, domint, emaint, fecfor from intcur"));
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.value(0).toInt(), 12);
    EXPECT_EQ(s.value(1).toInt(), 15);
    EXPECT_EQ(s.value(2).toInt(), 12);   // placed without looking at the others
    EXPECT_EQ(s.value(3).toInt(), 0);
    EXPECT_EQ(s.value(4).toString(), QStringLiteral("PEÑA LUZ"));   // the first line's
    // The second line's "A" does not replace the state stored with the first.
    EXPECT_EQ(s.value(5).toString(), QStringLiteral("I"));
    EXPECT_EQ(s.value(6).toString(), QStringLiteral("MEMO Ñ"));
    EXPECT_EQ(s.value(7).toString(), QStringLiteral("CALLE Ñ"));
    EXPECT_EQ(s.value(8).toString(), QStringLiteral("Luz@Mail.com"));
    EXPECT_EQ(s.value(9).toDate(), QDate(2009, 3, 15));
}

TEST_F(Setup, ANewProspectIsAvailableNowhere)
{
    fimp_inicial::importaIntcur(*base, file({prospect(12, 30111222)}), counts);
    const QStringList columns = fimp_inicial::columnasDisponibilidad();
    ASSERT_EQ(columns.size(), 72);
    // Compared as text, so a null column, which reads as an empty string, would fail too.
    for (const QString &c : columns)
        EXPECT_EQ(value(QStringLiteral("select %1 from intcur").arg(c)).toString(), QStringLiteral("0")) << c.toStdString();
}

TEST_F(Setup, AProspectWithSixCoursesDropsAFurtherOne)
{
    QList<Line> lines;
    // Seven lines for the same document number, with courses 1 to 7 in file order.
    for (int c = 1; c <= 7; ++c)
        lines << prospect(c, 30111222);
    fimp_inicial::importaIntcur(*base, file(lines), counts);
    // The sixth place still holds 6, so course 7 neither replaces it nor pushes course 1 out.
    EXPECT_EQ(value(QStringLiteral("select codcur1 || ',' || codcur6 from intcur")).toString(), QStringLiteral("1,6"));
}

// One state as it comes in the file and the state expected in the table.
struct StateCase
{
    std::string name;
    const char *given;
    const char *stored;
};

class ProspectState : public Setup, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(ProspectState, IsAOrI)
{
    fimp_inicial::importaIntcur(*base, file({prospect(12, 1, QStringLiteral("X"), QString::fromLatin1(GetParam().given))}),
                                counts);
    EXPECT_EQ(value(QStringLiteral("select estado from intcur")).toString(), QString::fromLatin1(GetParam().stored));
}

// The first member names the case, and googletest takes only letters, digits and underscores in
// such names, hence "small_i" and "blank".
const StateCase kStates[] = {
    {"I", "I", "I"}, {"A", "A", "A"}, {"small_i", "i", "A"}, {"X", "X", "A"}, {"blank", " ", "A"},
};
INSTANTIATE_TEST_SUITE_P(Setup, ProspectState, ::testing::ValuesIn(kStates), ParamName{});
