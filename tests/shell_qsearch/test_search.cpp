// Typing narrows the rows at every keystroke, in each mode, on the callers'
// own queries.
#include "qsearch_test.h"

namespace {

struct TypingCase
{
    const char *what;
    CallerQuery query;
    QString typed;
    QStringList codes;   // the rows shown afterwards, in order
};

} // namespace

TEST_F(QsearchTest, TypingFiltersEachMode)
{
    const QList<TypingCase> cases{
        // Students, no where clause: a text in the surname or the given names.
        {"surname part, any case", allStudents(), QStringLiteral("gar"), {"1", "120", "3"}},
        {"a name with a quote", allStudents(), QStringLiteral("o'gara"), {"3"}},
        {"an underscore is no wildcard", allStudents(), QStringLiteral("del_"), {"45"}},
        {"given names", allStudents(), QStringLiteral("luis"), {"2"}},
        {"a number: code prefix", allStudents(), QStringLiteral("12"), {"120", "12"}},
        {"a code prefix of one digit", allStudents(), QStringLiteral("4"), {"45", "46"}},
        {"nothing matches", allStudents(), QStringLiteral("zzz"), {}},
        // Students of one course: the caller's join and values, the filter after them.
        {"course students by number", studentsOfCourse(1001), QStringLiteral("1"), {"1", "12"}},
        {"course students by text", studentsOfCourse(1001), QStringLiteral("gar"), {"1", "3"}},
        {"another course", studentsOfCourse(1502), QStringLiteral("e"), {"2"}},
        // Courses: the caller's state value keeps the finished course out.
        {"course description", openCourses(), QStringLiteral("pein"), {"1001", "2002"}},
        {"a percent sign is no wildcard", openCourses(), QStringLiteral("50%"), {"1503"}},
        {"number: code or description", openCourses(), QStringLiteral("50"), {"2001", "1503"}},
        {"course number prefix", openCourses(), QStringLiteral("15"), {"1502", "1503", "2002"}},
        {"accented letter", openCourses(), QStringLiteral("AÑOS"), {"2002"}},
        // Catalogue: the caller's type value keeps the atelier out.
        {"catalogue description", workshops(), QStringLiteral("pein"), {"1"}},
        {"catalogue code prefix", workshops(), QStringLiteral("12"), {"123", "12"}},
        {"the escape character as typed", workshops(), QStringLiteral("1\\2"), {"2"}},
        // A catalogue query without a where clause: the description alone is searched.
        {"catalogue without a where clause",
         {2, QStringLiteral("select CERT_COD, CERT_DESCRI from maecerti"), {}}, QStringLiteral("pein"), {"1", "5"}},
    };
    for (const TypingCase &c : cases) {
        SCOPED_TRACE(c.what);
        run(c.query, [&](fBusqRapida &d) {
            EXPECT_EQ(focusName(), QStringLiteral("TxBusqueda"));
            type(c.typed);
            EXPECT_EQ(codes(d), c.codes);
            EXPECT_EQ(d.Command1[2]->isEnabled(), !c.codes.isEmpty());
            click(d.Command1[3]);
        });
    }
}

TEST_F(QsearchTest, FilterIsRebuiltAtEveryKeystroke)
{
    run(allStudents(), [&](fBusqRapida &d) {
        // Right after opening: every row, in the query's own order.
        EXPECT_EQ(codes(d), (QStringList{"3", "1", "2", "12", "45", "46", "120"}));
        EXPECT_TRUE(d.Command1[2]->isEnabled());
        type(QStringLiteral("g"));
        EXPECT_EQ(codes(d), (QStringList{"1", "120", "3"}));   // GARCIA, LOPEZ MARGARITA, O'GARA
        type(QStringLiteral("a"));
        EXPECT_EQ(codes(d), (QStringList{"1", "120", "3"}));
        type(QStringLiteral("rc"));
        EXPECT_EQ(codes(d), (QStringList{"1"}));
        type(QStringLiteral("x"));
        EXPECT_EQ(codes(d), QStringList{});
        EXPECT_FALSE(d.Command1[2]->isEnabled());
        key(Qt::Key_Backspace);
        EXPECT_EQ(codes(d), (QStringList{"1"}));
        EXPECT_TRUE(d.Command1[2]->isEnabled());
        // Back to blanks only: every row again, sorted by the surname.
        d.TxBusqueda->selectAll();
        type(QStringLiteral("  "));
        EXPECT_EQ(codes(d), (QStringList{"45", "46", "1", "120", "12", "3", "2"}));
        click(d.Command1[3]);
    });
}

TEST_F(QsearchTest, TypedTextNeverReachesTheSqlText)
{
    run(allStudents(), [&](fBusqRapida &d) {
        type(QStringLiteral("x' or 1=1 --"));
        EXPECT_EQ(codes(d), QStringList{});
        const fBusqRapida_filtro::Consulta c = d.consultaActual();
        EXPECT_FALSE(c.sql.contains(QStringLiteral("1=1")));
        EXPECT_TRUE(c.parametros.contains(QStringLiteral("%x' or 1=1 --%")));
        EXPECT_EQ(d.Dg->sql(), c.sql);
        click(d.Command1[3]);
    });
}

TEST_F(QsearchTest, CaptionColumnsAndCounting)
{
    EXPECT_TRUE(ui::isFormKnown(QStringLiteral("fBusqRapida")));   // known to the program by name
    for (const CallerQuery &q : {allStudents(), openCourses(), workshops()}) {
        run(q, [&](fBusqRapida &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Búsqueda Rápida"));
            EXPECT_EQ(Module1::ventanasAbiertas, 0);
            EXPECT_TRUE(d.isModal());
            const QList<fBusqRapida_filtro::Columna> cols = fBusqRapida_filtro::columnas(fBusqRapida_filtro::modoDe(q.modo));
            for (int i = 0; i < d.Dg->fieldCount(); ++i) {
                EXPECT_EQ(d.Dg->columnCaption(i), cols[i].titulo);
                EXPECT_GE(d.Dg->columnWidth(i), cols[i].ancho);   // widened only where a caption needs it
            }
            click(d.Command1[3]);
        });
    }
    // Codes zero-filled in the grid: five digits for students and courses, three for the catalogue.
    run(allStudents(), [&](fBusqRapida &d) {
        EXPECT_EQ(d.Dg->text(0, 0), QStringLiteral("00003"));
        click(d.Command1[3]);
    });
    run(workshops(), [&](fBusqRapida &d) {
        EXPECT_EQ(d.Dg->text(0, 0), QStringLiteral("001"));
        click(d.Command1[3]);
    });
}
