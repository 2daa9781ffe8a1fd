// The course catalogue, the teachers, the activities and the teacher and
// course pairs.
#include "readers_test.h"

#include "exchange/fimp_maestros.h"
#include "support/param_name.h"

namespace {

class Catalogues : public ReadersTest
{
protected:
    // Reads one column of the row with the given code; when there is no such row the QVariant is
    // invalid, which BadCourse relies on.
    QVariant col(const char *table, const char *key, int code, const char *column)
    {
        // The three names are replaced in a single arg() call, so none of them is searched again
        // for place markers; the code is bound.
        return value(QStringLiteral("select %1 from %2 where %3 = ?")
                         .arg(QLatin1String(column), QLatin1String(table), QLatin1String(key)),
                     {code});
    }
};

} // namespace

TEST_F(Catalogues, ACourseIsInsertedThenOverwritten)
{
    fimp_maestros::importaMaecur(*base, file({courseLine(7)}), counts, teller());
    EXPECT_EQ(counts.leidos, 1);
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(col("maecur", "codcur", 7, "descri").toString(), QStringLiteral("CORTE Y PEINADO"));
    // desext1 keeps its mixed case, while descri is stored in upper case, as the second import
    // shows with color.
    EXPECT_EQ(col("maecur", "codcur", 7, "desext1").toString(), QStringLiteral("Nivel Ñandu"));
    EXPECT_EQ(col("maecur", "codcur", 7, "estado").toString(), QStringLiteral("A"));
    EXPECT_EQ(col("maecur", "codcur", 7, "basper").toString(), QStringLiteral("B"));
    EXPECT_EQ(col("maecur", "codcur", 7, "hortot").toInt(), 240);
    EXPECT_DOUBLE_EQ(col("maecur", "codcur", 7, "impcuo").toDouble(), 1500.50);
    EXPECT_DOUBLE_EQ(col("maecur", "codcur", 7, "impder").toDouble(), 25.50);
    EXPECT_EQ(col("maecur", "codcur", 7, "tipo").toString(), QStringLiteral("S"));

    Line again = courseLine(7);
    // Padding to 35 overwrites positions 4 to 38, so nothing of the longer CORTE Y PEINADO is left
    // behind the new text. The blank at 740, the record's last position, replaces tipo.
    again.put(4, QStringLiteral("color").leftJustified(35)).put(740, QStringLiteral(" "));
    fimp_maestros::importaMaecur(*base, file({again}), counts, teller());
    EXPECT_EQ(counts.actualizados, 1);
    EXPECT_EQ(col("maecur", "codcur", 7, "descri").toString(), QStringLiteral("COLOR"));
    EXPECT_EQ(col("maecur", "codcur", 7, "tipo").toString(), QStringLiteral(" "));   // not trimmed
    EXPECT_EQ(rows(QStringLiteral("maecur")), 1);
}

// One way to spoil a sound course line: `text` is written over it from `position`, counted from 1.
struct BadCourseCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    std::string name;
    int position;
    const char *text;
};

// Derives from Catalogues to keep its col() and the readers' database, and adds the parameter.
class BadCourse : public Catalogues, public ::testing::WithParamInterface<BadCourseCase>
{
};

TEST_P(BadCourse, IsToldAndNotStored)
{
    Line l = courseLine(8);
    l.put(GetParam().position, QString::fromLatin1(GetParam().text));
    // The spoiled line stands between two sound ones: the reader must go on after it, and the
    // number it tells is the line's place in the file, 2, not its code, 8.
    fimp_maestros::importaMaecur(*base, file({courseLine(7), l, courseLine(9)}), counts, teller());
    EXPECT_EQ(bad, QList<int>{2});
    EXPECT_EQ(counts.errores, 1);
    EXPECT_EQ(counts.altas, 2);
    // No row gives an invalid QVariant, which differs from a row holding a null.
    EXPECT_FALSE(col("maecur", "codcur", 8, "codcur").isValid());
}

// Each case spoils one number in its own way: blank, negative, or with a letter among the digits.
// A blank horcla is an error here, unlike the blank totals of BASCUR.TXT, which store 0.
const BadCourseCase kBadCourses[] = {
    {"horcla_blank", 645, "  "},
    {"cancuo_negative", 650, "-1"},
    {"impcuo_letters", 652, "00001x050"},
    {"code_not_a_number", 1, "0A8"},
};
INSTANTIATE_TEST_SUITE_P(Catalogues, BadCourse, ::testing::ValuesIn(kBadCourses), ParamName{});

TEST_F(Catalogues, ATeacherKeepsTheFieldsAsTheyCome)
{
    fimp_maestros::importaMaepro(*base, file({teacherLine(4)}), counts, teller());
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(col("maepro", "codigo", 4, "nombre").toString(), QStringLiteral("MUÑOZ ANA"));
    // The ¥ is expected back as it is, not turned into an Ñ.
    EXPECT_EQ(col("maepro", "codigo", 4, "titulo").toString(), QStringLiteral("PELUQUERA ¥"));
    // codpro is text in this table, whereas in procur it is a number.
    EXPECT_EQ(col("maepro", "codigo", 4, "codpro").toString(), QStringLiteral("B"));
    EXPECT_EQ(col("maepro", "codigo", 4, "email").toString(), QStringLiteral("Ana@Example.com"));
    EXPECT_EQ(col("maepro", "codigo", 4, "fecnac").toDate(), QDate(1980, 5, 25));
    EXPECT_TRUE(col("maepro", "codigo", 4, "fecalt").isNull());
}

TEST_F(Catalogues, AnActivityTakesItsFixedValues)
{
    Line bare = activityLine(2);
    // Blanks certif at 640, impact at 701 and codfil at 779. A blank impact is stored as 0 but a
    // blank codfil as null, and neither makes the record bad.
    bare.put(640, QStringLiteral(" ")).put(701, QString(10, QLatin1Char(' '))).put(779, QStringLiteral("   "));
    Line flagged = activityLine(3);
    flagged.put(640, QStringLiteral("S"));
    // The fourth line is cut at 600, before certif at 640; the missing field is stored as N and
    // the record still counts as sound.
    fimp_maestros::importaMaeact(*base, file({activityLine(1), bare, flagged, activityLine(4).cut(600)}), counts,
                                 teller());
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_EQ(counts.altas, 4);
    EXPECT_EQ(col("maeact", "codact", 1, "descri").toString(), QStringLiteral("Taller Ñ"));
    EXPECT_EQ(col("maeact", "codact", 1, "horario").toString(), QStringLiteral("MARTES ¥"));
    EXPECT_DOUBLE_EQ(col("maeact", "codact", 1, "impact").toDouble(), 123.45);
    EXPECT_EQ(col("maeact", "codact", 1, "codfil").toInt(), 12);
    EXPECT_EQ(col("maeact", "codact", 1, "certif").toString(), QStringLiteral("N"));
    EXPECT_EQ(col("maeact", "codact", 3, "certif").toString(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(col("maeact", "codact", 2, "impact").toDouble(), 0.0);
    EXPECT_TRUE(col("maeact", "codact", 2, "codfil").isNull());
    EXPECT_EQ(col("maeact", "codact", 4, "certif").toString(), QStringLiteral("N"));
    // The date lies past the cut, so it is stored as null.
    EXPECT_TRUE(col("maeact", "codact", 4, "fecha").isNull());
}

TEST_F(Catalogues, APairIsInsertedAndThenOnlyItsRemarkChanges)
{
    Line pair(66);
    // Positions 1 to 3 hold codpro, 4 to 6 codcur, and the remark follows from 7: 004120TITULAR ¥
    // is teacher 4 with course 120.
    pair.put(1, QStringLiteral("004120TITULAR ¥"));
    // Six positions hold just the key. The line is sound without a remark, which reads back as
    // empty text.
    Line other(6);
    other.put(1, QStringLiteral("004121"));
    fimp_maestros::importaProcur(*base, file({pair, other}), counts, teller());
    EXPECT_EQ(counts.altas, 2);
    EXPECT_EQ(value(QStringLiteral("select observ from procur where codpro = 4 and codcur = 120")).toString(),
              QStringLiteral("TITULAR ¥"));
    EXPECT_EQ(value(QStringLiteral("select observ from procur where codpro = 4 and codcur = 121")).toString(),
              QString());

    // Repeats the key 004120, so the stored row is updated rather than a third one added.
    Line later(66);
    later.put(1, QStringLiteral("004120SUPLENTE"));
    fimp_maestros::importaProcur(*base, file({later}), counts, teller());
    EXPECT_EQ(counts.actualizados, 1);
    EXPECT_EQ(value(QStringLiteral("select observ from procur where codpro = 4 and codcur = 120")).toString(),
              QStringLiteral("SUPLENTE"));
    // Teacher 4 has two courses, so a row is matched on codpro and codcur together; matching on
    // codpro alone would mix up 120 and 121.
    EXPECT_EQ(rows(QStringLiteral("procur")), 2);
}
