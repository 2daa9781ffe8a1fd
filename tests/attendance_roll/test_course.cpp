// The class-day window's course list and course header, without the window.
#include "attendance/fasist_curso.h"
#include "support/param_name.h"
#include "support/program_fixture.h"

namespace {

// Checks the texts that fasist_curso builds for courses: the list's items, the number read back
// from a selection, and the header with its state, teacher, dates and amount. The fixture adds
// rows in further states and with missing references, and the tests read them through the database
// that Module1 holds. The state and amount texts are also checked by direct calls, with plain
// values and no course row, so a failure there points at the wording and not at the query.
class CourseTest : public ProgramTest
{
protected:
    // Added to the sample's 1001 (PEINADO, open), 1002 (COLORIMETRIA, open)
    // and 1003 (MAQUILLAJE SOCIAL, finished): 2001 open, of teacher 99
    // missing from maepro, 12 quotas of 100; 2002 of course 999, missing
    // from the catalogue; 2003 to 2006 in the states C, R, N and "x".
    void addData(db::Database &d) override
    {
        // Nine values go with each row, in column order; codfil is the same for all and stands in
        // the text.
        const QString sql = QStringLiteral(
            "insert into bascur (nrocur, codcur, codpro, codfil, estado, cancuo, impcuo, fecini, fecfin, horario) "
            "values (?, ?, ?, 12, ?, ?, ?, ?, ?, ?)");
        d.execute(sql, {2001, 101, 99, QStringLiteral("A"), 12, 100, QVariant(), QVariant(), QStringLiteral("SA 9")});
        d.execute(sql, {2002, 999, 1, QStringLiteral("A"), 1, 1, QVariant(), QVariant(), QString()});
        d.execute(sql, {2003, 102, 1, QStringLiteral("C"), 3, 1500.5, QVariant(), QVariant(), QString()});
        d.execute(sql, {2004, 102, 1, QStringLiteral("R"), 1, 1, QVariant(), QVariant(), QString()});
        d.execute(sql, {2005, 102, 1, QStringLiteral("N"), 1, 1, QVariant(), QVariant(), QString()});
        d.execute(sql, {2006, 102, 1, QStringLiteral("x"), 1, 1, QVariant(), QVariant(), QString()});
    }
    // Goes through the program's global pointer at each call, so it can be used only once the
    // fixture has set it.
    db::Database &base() { return *Module1::baseDatos; }
    // Keeps the order of listaCursos, so comparing the result checks the sorting as well as the
    // selection.
    QStringList items(bool soloActivos)
    {
        QStringList texts;
        for (const fasist_curso::ItemCurso &i : fasist_curso::listaCursos(base(), soloActivos))
            texts << i.texto;
        return texts;
    }
};

} // namespace

TEST_F(CourseTest, ListsInstancesOfCatalogueCoursesByDescriptionThenNumber)
{
    // 2002 is open too, yet has no item: its course 999 gives no description to list it by.
    EXPECT_EQ(items(true), (QStringList{QStringLiteral("01002 - COLORIMETRIA"), QStringLiteral("01001 - PEINADO"),
                                        QStringLiteral("02001 - PEINADO")}));
    // Without the filter, the states C, R, N and even the unknown "x" come in, but 2002 still does
    // not. Equal descriptions fall back on the number, as 01002 before 02003.
    EXPECT_EQ(items(false),
              (QStringList{QStringLiteral("01002 - COLORIMETRIA"), QStringLiteral("02003 - COLORIMETRIA"),
                           QStringLiteral("02004 - COLORIMETRIA"), QStringLiteral("02005 - COLORIMETRIA"),
                           QStringLiteral("02006 - COLORIMETRIA"), QStringLiteral("01003 - MAQUILLAJE SOCIAL"),
                           QStringLiteral("01001 - PEINADO"), QStringLiteral("02001 - PEINADO")}));
    const QList<fasist_curso::ItemCurso> list = fasist_curso::listaCursos(base(), true);
    EXPECT_EQ(list.at(1).nrocur, 1001);
    // The number is padded to five digits and the description loses its outer blanks.
    EXPECT_EQ(fasist_curso::textoItem(7, QStringLiteral(" UÑAS  ")), QStringLiteral("00007 - UÑAS"));
}

TEST_F(CourseTest, ThePendingSelectionIsReadAsANumber)
{
    // The leading zero is only padding: the text is decimal 1001, not octal 513.
    EXPECT_EQ(fasist_curso::leeSeleccion(QStringLiteral(" 01001 ")), std::optional<qint32>(1001));
    // One stray character rejects the whole text; the digits before it are not taken as a number.
    EXPECT_EQ(fasist_curso::leeSeleccion(QStringLiteral("1001x")), std::nullopt);
    EXPECT_EQ(fasist_curso::leeSeleccion(QStringLiteral("A000001")), std::nullopt);
    EXPECT_EQ(fasist_curso::leeSeleccion(QString()), std::nullopt);
}

TEST_F(CourseTest, HeaderOfACourse)
{
    const fasist_curso::Cabecera c = fasist_curso::leeCabecera(base(), 1001);
    EXPECT_TRUE(c.encontrada);
    EXPECT_EQ(c.estado, QStringLiteral("Abierto"));
    EXPECT_EQ(c.profesor, QStringLiteral("1 - GOMEZ MARIA"));
    EXPECT_EQ(c.horario, QStringLiteral("LU-MI 18 A 20"));
    EXPECT_EQ(c.inicio, QStringLiteral("04/03/2024"));
    EXPECT_EQ(c.fin, QStringLiteral("30/08/2024"));
    // The total is quotas times quota amount, 6 x 1500 = 9000, and the text starts with a blank.
    EXPECT_EQ(c.importe, QStringLiteral(" 9000 (6 x 1500)"));
}

TEST_F(CourseTest, ACourseWhoseTeacherIsMissingStillHasItsHeader)
{
    const fasist_curso::Cabecera c = fasist_curso::leeCabecera(base(), 2001);
    EXPECT_TRUE(c.encontrada);
    // The code comes from the course's own row, so it stays when the name cannot be found.
    EXPECT_EQ(c.profesor, QStringLiteral("99 - "));
    EXPECT_EQ(c.importe, QStringLiteral(" 1200 (12 x 100)"));
    // Null dates give empty texts, not a default date.
    EXPECT_EQ(c.inicio, QString());
    EXPECT_EQ(c.fin, QString());
    EXPECT_EQ(c.horario, QStringLiteral("SA 9"));
}

TEST_F(CourseTest, NoHeaderForACourseThatIsGoneOrWithoutItsMasterCourse)
{
    // 0 and 4444 have no row at all; 2002 has one, but its course is not in the catalogue.
    for (qint32 nrocur : {0, 4444, 2002}) {
        const fasist_curso::Cabecera c = fasist_curso::leeCabecera(base(), nrocur);
        EXPECT_FALSE(c.encontrada) << nrocur;
        EXPECT_EQ(c.estado, QString());
        EXPECT_EQ(c.profesor, QString());
        EXPECT_EQ(c.importe, QString());
    }
}

namespace {

struct StateCase
{
    const char *name;
    // A QVariant, so that a null column can be a case apart from an empty text.
    QVariant stored;
    QString shown;
};

class StateText : public ::testing::TestWithParam<StateCase> {};

const StateCase kStates[] = {
    {"A", QStringLiteral("A"), QStringLiteral("Abierto")},
    {"T", QStringLiteral("T"), QStringLiteral("Terminado")},
    {"C", QStringLiteral("C"), QStringLiteral("Cancelado")},
    {"R", QStringLiteral("R"), QStringLiteral("Reservado")},
    {"N", QStringLiteral("N"), QStringLiteral("Res. Anul.")},
    {"A_with_blanks", QStringLiteral(" A "), QStringLiteral("Abierto")},
    {"lower_case", QStringLiteral("x"), QString()},
    {"other_letter", QStringLiteral("Z"), QString()},
    {"empty", QStringLiteral(""), QString()},
    {"null", QVariant(), QString()},
};

} // namespace

TEST_P(StateText, IsTheStateTextWithoutItsLetter)
{
    EXPECT_EQ(fasist_curso::textoEstado(GetParam().stored), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(States, StateText, ::testing::ValuesIn(kStates), ParamName{});

// The same texts reached through a stored row, where the state is read from the database.
TEST_F(CourseTest, StateOfEachHeader)
{
    EXPECT_EQ(fasist_curso::leeCabecera(base(), 1003).estado, QStringLiteral("Terminado"));
    EXPECT_EQ(fasist_curso::leeCabecera(base(), 2005).estado, QStringLiteral("Res. Anul."));
    EXPECT_EQ(fasist_curso::leeCabecera(base(), 2006).estado, QString());
}

TEST(CourseAmount, IsWrittenPlainly)
{
    EXPECT_EQ(fasist_curso::textoImporte(12, 100), QStringLiteral(" 1200 (12 x 100)"));
    // 3 x 1500.5 = 4501.5: decimals are written with a comma, and without thousands separators or
    // trailing zeros.
    EXPECT_EQ(fasist_curso::textoImporte(3, 1500.5), QStringLiteral(" 4501,5 (3 x 1500,5)"));
    EXPECT_EQ(fasist_curso::textoImporte(QVariant(), QVariant()), QStringLiteral(" 0 (0 x 0)"));
}
