// The course instances and the class calendar from BASCUR.TXT.
#include "readers_test.h"

#include "exchange/fimp_bascur.h"
#include "support/param_name.h"

namespace {

// Class slot `k` with its date written day first and the rest as given.
Line &slot(Line &l, int k, const QDate &d, const QString &rest = QStringLiteral("L3 2  10001200"))
{
    // The date fills the slot's first eight positions, so `rest` starts at offset 8 with diasem,
    // aula, cancla, hordes and horhas run together. The default L3 2  10001200 is read back as
    // L|3|2|1000|1200.
    return l.dmy(fimp_bascur::inicioClase(k), d).put(fimp_bascur::inicioClase(k) + 8, rest);
}

// Runs the BASCUR.TXT reader for branch 12 and reads back both tables it fills: bascur through
// col(), clases through classes().
class Bascur : public ReadersTest
{
protected:
    void import(const QList<Line> &lines) { importBytes(file(lines)); }
    // Takes raw bytes so that a test can also pass content no list of lines describes, such as an
    // empty file.
    void importBytes(const QByteArray &content)
    {
        fimp_bascur::importa(*base, content, kBranch, counts, teller());
    }
    QVariant col(int nrocur, const char *column)
    {
        // A column name cannot be a bound parameter, so it is spliced into the text; nrocur is
        // bound.
        return value(QStringLiteral("select %1 from bascur where nrocur = ?").arg(QLatin1String(column)), {nrocur});
    }
    // One string per class row, its columns joined with '|' and sorted by instance and date, so a
    // single comparison also catches rows that are missing or left over.
    QStringList classes()
    {
        QStringList out;
        // Appending '' makes feccla plain text, so the expected strings show the date with its
        // time part as stored.
        db::Snapshot s = base->snapshot(QStringLiteral(
            "select nrocur, feccla || '', diasem, aula, cancla, hordes, horhas from clases order by nrocur, feccla"));
        for (; !s.eof(); s.moveNext()) {
            // The loop bound must match the seven selected columns. A null becomes an empty
            // string, which leaves nothing between two bars.
            QStringList f;
            for (int i = 0; i < 7; ++i)
                f << s.value(i).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace

TEST_F(Bascur, ANewInstanceIsInsertedWithItsFieldsAndItsClasses)
{
    Line l = course(1234);
    slot(l, 1, QDate(2005, 3, 5));
    // The day letter is given in lower case and expected back as M.
    slot(l, 2, QDate(2005, 3, 12), QStringLiteral("m9 1  14001600"));
    import({l});
    EXPECT_EQ(counts.leidos, 1);
    EXPECT_EQ(counts.altas, 1);
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_EQ(col(1234, "codcur").toInt(), 5);
    EXPECT_EQ(col(1234, "codpro").toInt(), 9);
    EXPECT_EQ(col(1234, "codfil").toInt(), 12);
    EXPECT_EQ(col(1234, "observ").toString(), QStringLiteral("OBSERVACION"));
    EXPECT_EQ(col(1234, "estado").toString(), QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(col(1234, "impcuo").toDouble(), 1500.50);
    EXPECT_EQ(col(1234, "fecini").toDate(), QDate(2005, 3, 1));
    EXPECT_EQ(col(1234, "canfin").toInt(), 15);
    EXPECT_EQ(col(1234, "horario").toString(), QStringLiteral("LUNES 10 A 12"));
    EXPECT_EQ(col(1234, "clatot").toInt(), 64);
    EXPECT_DOUBLE_EQ(col(1234, "valcur").toDouble(), 1200.0);
    EXPECT_EQ(classes(), (QStringList{"1234|2005-03-05 00:00:00|L|3|2|1000|1200",
                                      "1234|2005-03-12 00:00:00|M|9|1|1400|1600"}));
}

TEST_F(Bascur, AStoredInstanceIsOverwrittenWholeAndItsCalendarRebuilt)
{
    Line first = course(1234);
    slot(first, 1, QDate(2005, 3, 5));
    import({first});
    // A class date added by hand since the import.
    base->execute(QStringLiteral("insert into clases (nrocur, feccla, diasem) values (1234, '2005-04-01 00:00:00', 'V')"));
    // Both edits must be lost: the second import has to write every field again, not just those
    // that differ between the two files.
    base->execute(QStringLiteral("update bascur set observ = 'A MANO', codpro = 77"));

    Line again = course(1234);
    // The 180 blanks cover positions 16 to 195, which hold observ; a blank field must replace
    // stored text, not leave it in place.
    again.put(16, QString(180, QLatin1Char(' '))).ymd(216, QDate(2006, 1, 2));
    slot(again, 1, QDate(2006, 1, 2));
    // Reset so that the altas of 0 below speaks of the second import alone.
    counts = {};
    import({again});
    EXPECT_EQ(counts.actualizados, 1);
    EXPECT_EQ(counts.altas, 0);
    EXPECT_EQ(col(1234, "observ").toString(), QString());
    EXPECT_EQ(col(1234, "codpro").toInt(), 9);
    EXPECT_EQ(col(1234, "fecini").toDate(), QDate(2006, 1, 2));
    // Neither the first import's 2005-03-05 nor the row added by hand survives; the calendar holds
    // just what the last file gives.
    EXPECT_EQ(classes(), QStringList{"1234|2006-01-02 00:00:00|L|3|2|1000|1200"});
}

TEST_F(Bascur, AnotherBranchsInstanceIsABadRecordAndChangesNothing)
{
    // Branch 13 against the kBranch of 12 that importBytes passes. The line is otherwise sound and
    // has a class, so a row in clases would show that its slots were stored before the branch was
    // checked.
    Line other = course(1234, 13);
    slot(other, 1, QDate(2005, 3, 5));
    import({course(1), other});
    EXPECT_EQ(bad, QList<int>{2});
    EXPECT_EQ(counts.errores, 1);
    EXPECT_EQ(counts.leidos, 2);
    EXPECT_EQ(rows(QStringLiteral("bascur")), 1);
    EXPECT_TRUE(classes().isEmpty());
}

TEST_F(Bascur, ALineWithoutACourseNumberIsPassedOverInSilence)
{
    Line blank = course(0);
    // Blanks out positions 1 to 6, the whole nrocur. Such a line adds to leidos but to neither
    // altas nor errores.
    blank.put(1, QStringLiteral("      "));
    Line third = course(3);
    third.put(7, QStringLiteral("x  "));   // codcur fails
    import({course(1), blank, third});
    EXPECT_EQ(counts.leidos, 3);
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(counts.errores, 1);
    EXPECT_EQ(bad, QList<int>{3});   // the passed-over line still counts
}

TEST_F(Bascur, ABadRecordAfterTheSlotsStoresNoClassRow)
{
    Line l = course(1234);
    slot(l, 1, QDate(2005, 3, 5));
    // clatot lies after the slots, so slot 1 has already been passed when the record fails.
    // Storing classes while still reading the line would leave a row without its instance.
    l.put(3816, QStringLiteral("ABC"));   // clatot fails
    import({l});
    EXPECT_EQ(bad, QList<int>{1});
    EXPECT_EQ(rows(QStringLiteral("bascur")), 0);
    EXPECT_TRUE(classes().isEmpty());
}

TEST_F(Bascur, SlotsWithoutADateOrWithARepeatedOneAddNothing)
{
    Line l = course(1234);
    slot(l, 1, QDate(2005, 3, 5));
    // A date of zeros marks an unused slot, even with the other fields filled.
    l.put(fimp_bascur::inicioClase(2), QStringLiteral("00000000L3 2  10001200"));
    // For a repeated date the first slot wins: the row keeps L and 1000 to 1200, not X and 0800 to
    // 0900.
    slot(l, 3, QDate(2005, 3, 5), QStringLiteral("X1 1  08000900"));    // repeats slot 1
    // 31 February is no date; the slot is skipped and the record stays sound.
    l.put(fimp_bascur::inicioClase(4), QStringLiteral("31022005L3 2  10001200"));
    // The last slot, reached past a long run of empty ones, so the scan must not stop at the first
    // gap. Its blank aula is stored as 0.
    slot(l, 160, QDate(2005, 12, 1), QStringLiteral("S  9  08000900"));  // aula blank
    // The text begins with eight digits that make a valid date, so a scan running past slot 160
    // would add a class on 2005-04-01.
    l.put(3756, QStringLiteral("01042005 LUNES"));                       // horario, not a slot
    import({l});
    EXPECT_EQ(classes(), (QStringList{"1234|2005-03-05 00:00:00|L|3|2|1000|1200",
                                      "1234|2005-12-01 00:00:00|S|0|9|0800|0900"}));
}

TEST_F(Bascur, BlankTotalsStoreZero)
{
    Line l = course(1234);
    // Ten blanks from 3816 clear both clatot and valcur, up to the record's last position, 3825.
    l.put(3816, QString(10, QLatin1Char(' ')));
    l.put(208, QStringLiteral("00000000"));
    import({l});
    EXPECT_EQ(col(1234, "clatot").toInt(), 0);
    EXPECT_DOUBLE_EQ(col(1234, "valcur").toDouble(), 0.0);
    EXPECT_TRUE(col(1234, "fecres").isNull());
}

TEST_F(Bascur, ALineEndingWithinTheSlotsIsSound)
{
    Line l = course(1234);
    slot(l, 1, QDate(2005, 3, 5));
    slot(l, 2, QDate(2005, 3, 12));
    // Positions count from 1, so this length keeps the eight date positions and the day letter
    // right after them. The missing aula and cancla become 0, the missing hours empty.
    l.cut(fimp_bascur::inicioClase(2) + 8);   // slot 2's date and day only
    import({l});
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(col(1234, "horario").toString(), QString());
    EXPECT_EQ(col(1234, "clatot").toInt(), 0);
    EXPECT_EQ(classes(), (QStringList{"1234|2005-03-05 00:00:00|L|3|2|1000|1200",
                                      "1234|2005-03-12 00:00:00|L|0|0||"}));
}

// Sets the least a line must hold: it may stop after the end count, as in the test above, but not
// before it.
TEST_F(Bascur, ALineEndingBeforeTheEndCountIsBad)
{
    import({course(1234).cut(233)});
    EXPECT_EQ(bad, QList<int>{1});
    EXPECT_EQ(rows(QStringLiteral("bascur")), 0);
}

TEST_F(Bascur, AnEmptyFileStillEmptiesTheCalendar)
{
    // This row belongs to no stored instance and no line of the file names it, so it goes only if
    // the table is emptied as a whole.
    base->execute(QStringLiteral("insert into clases (nrocur, feccla) values (1, '2005-04-01 00:00:00')"));
    importBytes(QByteArray());
    EXPECT_TRUE(classes().isEmpty());
    EXPECT_EQ(counts.leidos, 0);
}
