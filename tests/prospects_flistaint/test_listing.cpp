// The availability listing: the course list of the load, the listing of the
// chosen course with its marks, the 72 counts in both forms and the total.
#include "flistaint_test.h"

using namespace flistaint_consulta;

namespace {

// The counts of the fixture: slot -> count; every other slot 0.
Conteos countsOf(const QMap<int, int> &nonZero)
{
    // Value-initialising sets every count to 0, so a test names only the slots it expects to be
    // marked. Slots are numbered from 1 and the array from 0: `{72, 1}` lands in `c[71]`. The key
    // isn't range-checked here, so it must stay within 1 to 72.
    Conteos c{};
    for (auto it = nonZero.begin(); it != nonZero.end(); ++it)
        c[it.key() - 1] = it.value();
    return c;
}

} // namespace

TEST(FlistaintTexts, CountLinesNameTheirOwnSlot)
{
    EXPECT_EQ(lineaLarga(1, 4), QStringLiteral("Lunes | Mañana T1 : 4"));
    EXPECT_EQ(lineaCorta(1, 4), QStringLiteral("LUN | MA T1 : 4"));
    // The slot number alone gives the three parts of the text. For 29, (29 - 1) / 12 = 2 picks the
    // third day, the remainder 4 gives 4 / 3 = 1, the second period, and 4 % 3 = 1, the second
    // shift.
    EXPECT_EQ(lineaLarga(29, 0), QStringLiteral("Miercoles | Mediodía T2 : 0"));
    EXPECT_EQ(lineaLarga(72, 0), QStringLiteral("Sábado | Noche T3 : 0"));
    EXPECT_EQ(lineaCorta(72, 0), QStringLiteral("SAB | NO T3 : 0"));
    EXPECT_EQ(lineaCorta(43, 12), QStringLiteral("JUE | TA T1 : 12"));

    const QStringList largas = lineasLargas(Conteos{});
    // 72 count lines plus a separator between one day and the next, none after the last: 72 + 5 =
    // 77.
    ASSERT_EQ(largas.size(), 77);
    EXPECT_EQ(largas.count(QString(52, QLatin1Char('-'))), 5);
    // A day takes 12 lines and its separator, so the separators sit at 12, 25, 38, 51 and 64. Code
    // that maps a slot to a line of the long list has to allow for this shift.
    for (int day = 0; day < 5; ++day)
        EXPECT_EQ(largas[13 * day + 12], separador()) << day;
    EXPECT_EQ(largas.last(), QStringLiteral("Sábado | Noche T3 : 0"));

    // No two short lines name the same slot, and none is a separator.
    const QStringList cortas = lineasCortas(Conteos{});
    ASSERT_EQ(cortas.size(), 72);
    // All counts are 0 here, so the lines can differ only in the slot they name.
    EXPECT_EQ(QSet<QString>(cortas.begin(), cortas.end()).size(), 72);
    EXPECT_TRUE(cortas.filter(QStringLiteral("----")).isEmpty());
    EXPECT_EQ(total(13), QStringLiteral("Cant. Alumnos: 13"));
}

TEST(FlistaintTexts, CourseEntryAndOrders)
{
    EXPECT_EQ(textoEntrada(3, QStringLiteral("PEINADO"), 7), QStringLiteral("003 - PEINADO \u00B7 0007"));
    // The description is cut to 30 characters, while the count is padded to three digits and the
    // code to four.
    EXPECT_EQ(textoEntrada(12, QStringLiteral("ALISADO Y TRATAMIENTOS CAPILARES ESPECIALES"), 104),
              QStringLiteral("012 - ALISADO Y TRATAMIENTOS CAPILAR \u00B7 0104"));
    // The argument is a grid column counted from 0, the SQL position counts from 1. Name and
    // telephone sort ascending; the mark columns 2 to 73 sort descending, because a mark is "I" or
    // empty and the marked rows should come first. Column 74 and -1 give no order clause.
    EXPECT_EQ(orden(0), QStringLiteral(" order by 1"));
    EXPECT_EQ(orden(1), QStringLiteral(" order by 2"));
    EXPECT_EQ(orden(2), QStringLiteral(" order by 3 desc"));
    EXPECT_EQ(orden(73), QStringLiteral(" order by 74 desc"));
    EXPECT_EQ(orden(74), QString());
    EXPECT_EQ(orden(-1), QString());
}

TEST_F(FlistaintTest, CourseListOrdersCoursesByProspectsNamingThem)
{
    open();
    // The all-courses entry comes first, then the courses by descending count; ALISADO and PEINADO
    // both have 1 and fall back to the description.
    EXPECT_EQ(comboEntries(),
              (QStringList{res(588), QStringLiteral("003 - COLORIMETRIA \u00B7 0102"),
                           QStringLiteral("001 - ALISADO Y TRATAMIENTOS CAPILAR \u00B7 0104"),
                           QStringLiteral("001 - PEINADO \u00B7 0101")}));
    EXPECT_EQ(w->Combo1[0]->listIndex(), 0);
    // One row per place a course is named by an active prospect: ALVAREZ's
    // 102 twice, BRAVO's 101 and 102, DIAZ's 999, ESPINOSA's 104.
    db::Snapshot work = Module1::baseDatos->snapshot(
        QStringLiteral("select codcur, count(*) from tablati group by codcur order by codcur"));
    QStringList rows;
    for (; !work.eof(); work.moveNext())
        rows << QStringLiteral("%1:%2").arg(work.value(0).toInt()).arg(work.value(1).toInt());
    // Code 999 is kept in the work table but has no entry in the list above. The count is of
    // namings, not of people: 102 has 3 although only two prospects name it.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("101:1"), QStringLiteral("102:3"), QStringLiteral("104:1"),
                                 QStringLiteral("999:1")}));
}

TEST_F(FlistaintTest, AllCoursesListsEveryActiveProspectWithMarksAndCounts)
{
    open();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("ALVAREZ JUAN"), QStringLiteral("BRAVO ANA"),
                                    QStringLiteral("DIAZ EVA"), QStringLiteral("ESPINOSA RAUL")}));
    ui::DataGrid *g = w->DBGrid1;
    // Name, telephone, 72 marks, mail and memo: 2 + 72 + 2 = 76. The mark of slot n is therefore
    // field n + 1, from `lmaz` at 2 to `sn3z` at 73.
    ASSERT_EQ(g->fieldCount(), 76);
    EXPECT_EQ(g->fieldName(0), QStringLiteral("nomint"));
    EXPECT_EQ(g->fieldName(1), QStringLiteral("telint"));
    EXPECT_EQ(g->fieldName(2), QStringLiteral("lmaz"));
    EXPECT_EQ(g->fieldName(73), QStringLiteral("sn3z"));
    EXPECT_EQ(g->fieldName(74), QStringLiteral("emaint"));
    EXPECT_EQ(g->fieldName(75), QStringLiteral("memo"));
    EXPECT_EQ(g->value(1, QStringLiteral("emaint")).toString(), QStringLiteral("mail2"));
    EXPECT_EQ(g->value(1, QStringLiteral("memo")).toString(), QStringLiteral("nota 2"));

    // "1" is marked, "0" and Null are not.
    EXPECT_EQ(g->value(0, QStringLiteral("lmaz")).toString(), QStringLiteral("I"));
    EXPECT_EQ(g->value(0, QStringLiteral("mame2z")).toString(), QString());
    EXPECT_EQ(g->value(1, QStringLiteral("lma2z")).toString(), QStringLiteral("I"));
    EXPECT_EQ(g->value(1, QStringLiteral("sn3z")).toString(), QStringLiteral("I"));
    EXPECT_EQ(g->value(2, QStringLiteral("lma2z")).toString(), QString());
    EXPECT_EQ(g->value(3, QStringLiteral("lmaz")).toString(), QString());

    // The inactive prospect, available everywhere, counts nowhere.
    const Conteos expected = countsOf({{1, 3}, {2, 1}, {72, 1}});
    EXPECT_EQ(lines(w->List1), lineasLargas(expected));
    EXPECT_EQ(lines(w->List2), lineasCortas(expected));
    EXPECT_EQ(w->List1->item(0)->text(), QStringLiteral("Lunes | Mañana T1 : 3"));
    EXPECT_EQ(w->List2->item(1)->text(), QStringLiteral("LUN | MA T2 : 1"));
    // The total is the number of listed prospects, not the sum of the slot counts, which would be
    // 5.
    EXPECT_EQ(w->Label1[0]->text(), QStringLiteral("Cant. Alumnos: 4"));
    EXPECT_FALSE(w->List2->isEnabled());
}

TEST_F(FlistaintTest, ChoosingACourseListsAndCountsItsProspectsOnly)
{
    open();
    w->Combo1[0]->setListIndex(1);   // 102: ALVAREZ (twice) and BRAVO
    settle();
    // ALVAREZ names the course twice but is listed once and counted once per slot, so slot 1 gives
    // 2 while the course entry says 003.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("ALVAREZ JUAN"), QStringLiteral("BRAVO ANA")}));
    EXPECT_EQ(lines(w->List2), lineasCortas(countsOf({{1, 2}, {2, 1}, {72, 1}})));
    EXPECT_EQ(w->Label1[0]->text(), QStringLiteral("Cant. Alumnos: 2"));
    EXPECT_EQ(w->Combo1[0]->toolTip(), w->Combo1[0]->itemText(1));
    EXPECT_EQ(w->filtroAplicado, filtroCurso(102));

    // List positions follow the order by count, not the course code: 1 is 102, 2 is 104 and 3 is
    // 101.
    w->Combo1[0]->setListIndex(3);   // 101: BRAVO; CASTRO is inactive
    settle();
    EXPECT_EQ(names(), QStringList{QStringLiteral("BRAVO ANA")});
    EXPECT_EQ(lines(w->List1), lineasLargas(countsOf({{1, 1}, {2, 1}, {72, 1}})));

    w->Combo1[0]->setListIndex(0);
    settle();
    EXPECT_EQ(w->DBGrid1->recordCount(), 4);
    EXPECT_EQ(w->filtroAplicado, filtroTodos());
}

TEST_F(FlistaintTest, AnEmptyListingShowsZeroCountsAndRefusesToPrint)
{
    open();
    w->Combo1[0]->setListIndex(1);
    settle();
    ASSERT_EQ(w->Label1[0]->text(), QStringLiteral("Cant. Alumnos: 2"));
    // Both prospects of course 102 stop being active while the window is open.
    Module1::baseDatos->execute(QStringLiteral("update intcur set estado = 'I' where nrodni in (1, 2)"));
    // Entry 1 is already the current one. Choosing it again still has to read the listing anew,
    // otherwise the update would not show.
    w->Combo1[0]->setListIndex(1);
    settle();
    EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    EXPECT_EQ(lines(w->List1), lineasLargas(Conteos{}));
    EXPECT_EQ(lines(w->List2), lineasCortas(Conteos{}));
    EXPECT_EQ(w->Label1[0]->text(), QStringLiteral("Cant. Alumnos: 0"));
    // The course list keeps the counts of the load.
    EXPECT_EQ(w->Combo1[0]->itemText(1), QStringLiteral("003 - COLORIMETRIA \u00B7 0102"));

    // The answer is scripted before the click because the click itself raises the message.
    script().answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(script().messageTexts(), QStringList{res(471)});
    // The print type stays 0, so a refused print leaves nothing behind for the printing dialog to
    // pick up.
    EXPECT_EQ(Module1::tipoImpresion, 0);
}

TEST_F(FlistaintTest, NoActiveProspectLeavesOnlyTheAllCoursesEntry)
{
    // The update comes before `open()`, because the course list is counted once, at the load.
    Module1::baseDatos->execute(QStringLiteral("update intcur set estado = 'I'"));
    open();
    EXPECT_EQ(comboEntries(), QStringList{res(588)});
    EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    EXPECT_EQ(w->Label1[0]->text(), QStringLiteral("Cant. Alumnos: 0"));
    // The query also needs the work table to exist: with nobody to count it is created and left
    // empty.
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from tablati")).toInt(), 0);
}

TEST_F(FlistaintTest, EachLoadRebuildsTheWorkTable)
{
    const QList<EntradaCurso> first = preparaCursos(*Module1::baseDatos);
    Module1::baseDatos->execute(QStringLiteral("update intcur set estado = 'I' where nrodni = 2"));
    const QList<EntradaCurso> second = preparaCursos(*Module1::baseDatos);
    EXPECT_EQ(first.size(), 3);
    // BRAVO no longer counts: 102 is named twice, 101 by nobody.
    EXPECT_EQ(second, (QList<EntradaCurso>{{QStringLiteral("002 - COLORIMETRIA \u00B7 0102"), 102},
                                           {QStringLiteral("001 - ALISADO Y TRATAMIENTOS CAPILAR \u00B7 0104"), 104}}));
    // Two rows for 102, one for 104 and one for 999. Had the six rows of the first call stayed,
    // there would be 10.
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from tablati")).toInt(), 4);
    // Whatever transaction the preparation uses is closed again when it returns.
    EXPECT_EQ(Module1::baseDatos->transactionDepth(), 0);
}
