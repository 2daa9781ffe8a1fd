// The enrolment operations without widgets: values and lines, the date check,
// the unlink code, and the pending set with its overlay and its one write.
#include "fasig_test.h"
#include "support/param_name.h"

using namespace fasig_operaciones;
using namespace fasig_test;

namespace {

// ---- values and lines

TEST(FasigValues, StampAndYymmddAreExact)
{
    // The stamp is the date as the number yymmdd divided by 100, so 16 May 2016 gives 160516 / 100
    // = 1605.16. EXPECT_EQ compares doubles exactly, with no tolerance.
    EXPECT_EQ(sello(QDate(2016, 5, 16)), 1605.16);
    EXPECT_EQ(sello(QDate(2016, 5, 16)), 160516 / 100.0);
    // As a number the stamp loses the leading zero of the year: 090102 becomes 901.02. The text
    // form below keeps it, so 9 January 2003 stays "030109".
    EXPECT_EQ(sello(QDate(2009, 1, 2)), 901.02);
    EXPECT_EQ(aammdd(QDate(2016, 5, 16)), QStringLiteral("160516"));
    EXPECT_EQ(aammdd(QDate(2003, 1, 9)), QStringLiteral("030109"));
    EXPECT_EQ(ddmmaa(QStringLiteral("160315")), QStringLiteral("15/03/16"));
    // An empty date still yields both separators. Status texts rely on this when a start or an end
    // is missing, as in "// - Cursando".
    EXPECT_EQ(ddmmaa(QString()), QStringLiteral("//"));
}

struct EstadoCase
{
    const char *name;
    // Held as QVariant so that a case can pass a Null column, which must not be taken for 0.
    QVariant asiste, ini, fin;
    QString parte;
};

class StatusPart : public ::testing::TestWithParam<EstadoCase>
{
};

TEST_P(StatusPart, FollowsAsiste)
{
    const EstadoCase &c = GetParam();
    // The fourth member stays null in every case: the expected text follows from the state, the
    // start and the end alone.
    EXPECT_EQ(parteEstado({c.asiste, c.ini, c.fin, QVariant()}), c.parte);
}

// 0 reads as studying, 1 as abandoned, 2 as finished. Any other value gives an empty text even
// when both dates are present, and so does a null, although its toInt() would be 0, the code for
// studying. A missing date leaves "//" in its place instead of dropping that part.
const EstadoCase kEstados[] = {
    {"studying", 0, "160315", QVariant(), "15/03/16 - Cursando"},
    {"abandoned", 1, "160315", "160520", "15/03/16 - Abandonó - 20/05/16"},
    {"finished", 2, "160315", "161130", "15/03/16 - Finalizó - 30/11/16"},
    {"other value", 5, "160315", "161130", ""},
    {"null", QVariant(), "160315", QVariant(), ""},
    {"studying without start", 0, QVariant(), QVariant(), "// - Cursando"},
    {"abandoned without end", 1, "160315", QVariant(), "15/03/16 - Abandonó - //"},
};
INSTANTIATE_TEST_SUITE_P(Fasig, StatusPart, ::testing::ValuesIn(kEstados), ParamName{});

struct LimitCase
{
    const char *name;
    QDate fecini, fecfin, fecha;
    // Empty when the date is accepted; otherwise the exact message, with the limit that was
    // crossed written in it.
    QString mensaje;
};

class DateCheck : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(DateCheck, BoundsAreInclusiveAndOptional)
{
    const LimitCase &c = GetParam();
    EXPECT_EQ(fueraDeLimites(c.fecha, {c.fecini, c.fecfin}), c.mensaje);
}

// Defined above kLimites on purpose: globals of one source file are initialised in order, and the
// cases copy these two dates.
const QDate kIni(2024, 3, 4), kFin(2024, 8, 30);
// An invalid QDate means that there is no limit on that side. The end has to be tested for
// validity before comparing: Qt orders an invalid date before every valid one, so 01/01/2099 would
// otherwise count as later than a missing end. With both limits set, 04/03/2024 and 30/08/2024
// themselves pass, while the day before the first and the day after the second are refused.
const LimitCase kLimites[] = {
    {"no bounds", QDate(), QDate(), QDate(1990, 1, 1), ""},
    {"on the start", kIni, kFin, kIni, ""},
    {"on the end", kIni, kFin, kFin, ""},
    {"before the start", kIni, kFin, QDate(2024, 3, 3),
     "La fecha no puede ser anterior al 04/03/2024 (fecha de inicio del curso)"},
    {"after the end", kIni, kFin, QDate(2024, 8, 31),
     "La fecha no puede ser posterior al 30/08/2024 (fecha de finalización del curso)"},
    {"start only, much later", kIni, QDate(), QDate(2099, 1, 1), ""},
    {"start only, earlier", kIni, QDate(), QDate(2020, 1, 1),
     "La fecha no puede ser anterior al 04/03/2024 (fecha de inicio del curso)"},
};
INSTANTIATE_TEST_SUITE_P(Fasig, DateCheck, ::testing::ValuesIn(kLimites), ParamName{});

struct CodeCase
{
    const char *name;
    QString typed;
    bool valid;
};

class UnlinkCode : public ::testing::TestWithParam<CodeCase>
{
};

TEST_P(UnlinkCode, IsTheWordAndTheDayCompareWhole)
{
    const CodeCase &c = GetParam();
    // The expected code is the word followed by the day of the month in two digits: for 7 December
    // 2026 that is the word plus "07". Month and year play no part in the cases.
    EXPECT_EQ(claveValida(c.typed, QStringLiteral("AB12CD34"), QDate(2026, 12, 7)), c.valid);
}

// Letter case is ignored but blanks are not trimmed, so one space before or after makes a code
// wrong. The day must have its zero: "7" is refused where "07" passes.
const CodeCase kCodigos[] = {
    {"right", "AB12CD3407", true},
    {"lower case", "ab12cd3407", true},
    {"leading blank", " AB12CD3407", false},
    {"trailing blank", "AB12CD3407 ", false},
    {"previous day", "AB12CD3406", false},
    {"day without zero", "AB12CD347", false},
    {"word alone", "AB12CD34", false},
    {"empty", "", false},
};
INSTANTIATE_TEST_SUITE_P(Fasig, UnlinkCode, ::testing::ValuesIn(kCodigos), ParamName{});

TEST(FasigValues, NoWordNoCode)
{
    // Without a word, the bare day would equal word plus day, so a missing word has to be refused
    // on its own account.
    EXPECT_FALSE(claveValida(QStringLiteral("07"), QString(), QDate(2026, 12, 7)));
}

// ---- lines read from the database

class FasigData : public FasigTest
{
protected:
    // The global pointer is dereferenced unchecked, so the database must be open before a test
    // body calls this.
    db::Database &base() { return *Module1::baseDatos; }
};

TEST_F(FasigData, StudentLineAndSearchedCharacters)
{
    // The result is optional: a number with no student gives no value rather than a line with
    // blank fields, as the checks on 77 at the end show.
    const std::optional<QString> linea = lineaAlumno(base(), 4);
    ASSERT_TRUE(linea);
    EXPECT_EQ(*linea, QStringLiteral("000004 - MONTERO LUIS - 29/02/2000"));
    const std::optional<Alumno> montero = leeAlumno(base(), 4);
    ASSERT_TRUE(montero);
    // The search text is the first four characters of the name.
    EXPECT_EQ(buscadoDeAlumno(*montero), QStringLiteral("MONT"));
    // Read from the student, not cut from his line: a short surname goes on
    // into the names, and a code of more than six digits moves nothing.
    const struct { Alumno alumno; const char *linea; const char *buscado; } casos[] = {
        {{7, QStringLiteral("LI ANA"), QStringLiteral("01/01/2000")}, "000007 - LI ANA - 01/01/2000", "LI A"},
        {{1234567, QStringLiteral("MONTERO LUIS"), QString()}, "1234567 - MONTERO LUIS - ", "MONT"},
        {{8, QStringLiteral(" OX "), QString()}, "000008 -  OX  - ", "OX  "},
    };
    // Cutting four characters at a fixed place in the line would go wrong for 1234567: the seventh
    // digit moves the name one place, giving " MON" instead of "MONT". In the " OX " case the
    // leading blank is dropped and the result is filled up to four characters, while the line
    // itself keeps the name as stored.
    for (const auto &c : casos) {
        EXPECT_EQ(lineaAlumno(c.alumno), QString::fromUtf8(c.linea));
        EXPECT_EQ(buscadoDeAlumno(c.alumno), QString::fromUtf8(c.buscado));
    }
    EXPECT_FALSE(lineaAlumno(base(), 77));
    EXPECT_FALSE(leeAlumno(base(), 77));
}

TEST_F(FasigData, AvailableCoursesAreTheOpenOnesByDescriptionThenNumber)
{
    QStringList textos;
    for (const Linea &l : cursosDisponibles(base()))
        textos << l.texto;
    // Order matters in this comparison: 01002 comes before 01001 because the description sorts
    // first, and the number only decides between equal descriptions. A missing date leaves its
    // separators standing, as in the last line. Course 1003, which student 1 is enrolled in, is
    // not offered.
    EXPECT_EQ(textos, (QStringList{
                          "01002 - COLORIMETRIA - MA-JU 9 A 11 - 03/03/2025 - ",
                          "01005 - COLORIMETRIA - SA 9 A 13 - 01/01/2026 - 31/12/2027",
                          "01001 - PEINADO - LU-MI 18 A 20 - 04/03/2024 - 30/08/2024",
                          "01004 - PEINADO - VI 14 A 16 -  - ",
                      }));
}

TEST_F(FasigData, AssignedLineOfACourseInstanceGoneKeepsItsNumber)
{
    const Inscripcion fila{0, QStringLiteral("240304"), QVariant(), QVariant()};
    EXPECT_EQ(lineaAsignada(base(), 1001, fila),
              QStringLiteral("01001 - PEINADO - LU-MI 18 A 20 - 04/03/2024 - 30/08/2024 - A - 04/03/24 - Cursando"));
    // With no course instance to read, each course field is blank but the number and the status
    // part remain, so the enrolment can still be seen and picked out in the list.
    EXPECT_EQ(lineaAsignada(base(), 9999, fila), QStringLiteral("09999 -  -  -  -  -  - 04/03/24 - Cursando"));
    // Both limits come back invalid, which fueraDeLimites takes as no limits, so an enrolment in a
    // vanished course accepts any date.
    const Limites sinCurso = limitesCurso(base(), 9999);
    EXPECT_FALSE(sinCurso.fecini.isValid());
    EXPECT_FALSE(sinCurso.fecfin.isValid());
}

// ---- the pending set

TEST_F(FasigData, ALinkWaitsUntilAppliedAndThenWritesTheRow)
{
    Asignacion a(base(), 4);
    // The first date is the start of the enrolment, the second the day of the operation, which
    // becomes the stamp. True means that a new row was recorded; an existing one gives false.
    EXPECT_TRUE(a.liga(1004, QDate(2026, 4, 1), QDate(2016, 5, 16)));
    // The assigned list already shows the link, because the reads of Asignacion lay the pending
    // changes over what the database holds. enrolment() below looks at the database itself.
    ASSERT_EQ(a.cursosAsignados().size(), 1);
    EXPECT_EQ(a.cursosAsignados().at(0).nrocur, 1004);
    EXPECT_FALSE(enrolment(1004, 4)) << "written before it was applied";

    EXPECT_EQ(a.aplica(), Asignacion::Resultado::Aplicado);
    const std::optional<Fila> f = enrolment(1004, 4);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->asiste.toInt(), 0);
    EXPECT_EQ(f->cuopag.toInt(), 0);
    // A new enrolment has a Null end, not an empty text.
    EXPECT_TRUE(f->fin.isNull());
    EXPECT_EQ(f->ini.toString(), QStringLiteral("260401"));
    EXPECT_EQ(f->imppag.toDouble(), 1605.16);
    // A successful write empties the pending set, so a second aplica() would have nothing left to
    // do.
    EXPECT_FALSE(a.hayCambios());
}

TEST_F(FasigData, LinkingAnAssignedCourseChangesOnlyTheStartAndTheStamp)
{
    Asignacion a(base(), 2);   // (1001, 2) abandoned on 10/04/2024
    // False, since the row exists: only ini and imppag are rewritten. The abandoned state and its
    // end date stay, so linking again does not resume the course.
    EXPECT_FALSE(a.liga(1001, QDate(2024, 3, 20), QDate(2026, 12, 7)));
    ASSERT_EQ(a.aplica(), Asignacion::Resultado::Aplicado);
    const std::optional<Fila> f = enrolment(1001, 2);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->asiste.toInt(), 1);
    EXPECT_EQ(f->fin.toString(), QStringLiteral("240410"));
    EXPECT_EQ(f->ini.toString(), QStringLiteral("240320"));
    EXPECT_EQ(f->imppag.toDouble(), 2612.07);
}

TEST_F(FasigData, UnlinkDeletesEveryRowOfTheCourseWhenApplied)
{
    Asignacion a(base(), 1);
    // Student 1 has three class-day rows in this course but only two count as present: the row of
    // 2024-03-11 is no presence. This is why diasPresentes() and classDays() differ here.
    EXPECT_EQ(a.diasPresentes(1001), 2);
    a.desliga(1001);
    // The pending unlink hides the row, its class days and its line at once, though the database
    // still holds all three days.
    EXPECT_EQ(a.diasPresentes(1001), 0);
    EXPECT_FALSE(a.inscripcion(1001));
    for (const Linea &l : a.cursosAsignados())
        EXPECT_NE(l.nrocur, 1001);
    EXPECT_EQ(classDays(1001, 1).size(), 3) << "deleted before it was applied";

    ASSERT_EQ(a.aplica(), Asignacion::Resultado::Aplicado);
    EXPECT_FALSE(enrolment(1001, 1));
    EXPECT_TRUE(classDays(1001, 1).isEmpty());
    // The delete has to be limited by course and by student together. Each of these two checks
    // catches one of the conditions being left out.
    EXPECT_TRUE(enrolment(1003, 1)) << "another course of the student went too";
    EXPECT_EQ(classDays(1001, 2).size(), 1) << "another student's rows went too";
}

struct FinCase
{
    const char *name;
    int asiste;   // 1 abandon, 2 finish
    QDate fecha;
    // The class days expected in the database after the write, as yyyy-MM-dd.
    QStringList quedan;
};

// FasigData already brings in the googletest Test base, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base and make its members ambiguous.
class FasigEnd : public FasigData, public ::testing::WithParamInterface<FinCase>
{
};

TEST_P(FasigEnd, KeepsTheClassDaysUpToTheDateAndSetsTheEnd)
{
    const FinCase &c = GetParam();
    Asignacion a(base(), 1);
    if (c.asiste == 1)
        a.abandona(1001, c.fecha, QDate(2026, 12, 7));
    else
        a.finaliza(1001, c.fecha, QDate(2026, 12, 7));
    // The pending count is worked out from the days that should remain, leaving out 2024-03-11,
    // which is no presence. For "finish after the last" three rows stay but the count is 1 + 1 =
    // 2.
    EXPECT_EQ(a.diasPresentes(1001), int(c.quedan.contains(QStringLiteral("2024-03-04")))
                                         + int(c.quedan.contains(QStringLiteral("2024-03-06"))));
    // The cut is only pending so far: the database keeps all three days until aplica().
    EXPECT_EQ(classDays(1001, 1).size(), 3);
    ASSERT_EQ(a.aplica(), Asignacion::Resultado::Aplicado);
    EXPECT_EQ(classDays(1001, 1), c.quedan);
    const std::optional<Fila> f = enrolment(1001, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->asiste.toInt(), c.asiste);
    EXPECT_EQ(f->fin.toString(), aammdd(c.fecha));
    // Ending an enrolment leaves its start alone, and the next check shows that another student's
    // day in the same course survives the cut.
    EXPECT_EQ(f->ini.toString(), QStringLiteral("240304"));
    EXPECT_EQ(classDays(1001, 2), QStringList{QStringLiteral("2024-03-04")});
}

// The day of the end itself is kept: ending on 2024-03-06 removes only 2024-03-11, and ending on
// 2024-03-03 removes all three.
const FinCase kFines[] = {
    {"abandon on a class day", 1, QDate(2024, 3, 6), {"2024-03-04", "2024-03-06"}},
    {"abandon before the first", 1, QDate(2024, 3, 3), {}},
    {"finish on the first", 2, QDate(2024, 3, 4), {"2024-03-04"}},
    {"finish after the last", 2, QDate(2024, 8, 30), {"2024-03-04", "2024-03-06", "2024-03-11"}},
};
INSTANTIATE_TEST_SUITE_P(Fasig, FasigEnd, ::testing::ValuesIn(kFines), ParamName{});

TEST_F(FasigData, ResumeClearsTheEndAndRestoresNoClassDay)
{
    Asignacion a(base(), 1);
    // This first date is the earliest of the session, so it sets the cut: the days after
    // 2024-03-04 are to be deleted, whatever follows.
    a.abandona(1001, QDate(2024, 3, 4), QDate(2026, 12, 7));
    a.retoma(1001, QDate(2026, 12, 7));
    // Later dates, 20 March here and 6 March next, do not bring back days already given up. The
    // state, by contrast, follows the last call, which is a resume.
    a.finaliza(1001, QDate(2024, 3, 20), QDate(2026, 12, 7));
    a.abandona(1001, QDate(2024, 3, 6), QDate(2026, 12, 7));
    a.retoma(1001, QDate(2026, 12, 7));
    ASSERT_EQ(a.aplica(), Asignacion::Resultado::Aplicado);
    const std::optional<Fila> f = enrolment(1001, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->asiste.toInt(), 0);
    EXPECT_TRUE(f->fin.isNull()) << "a resumed end is Null, never an empty text";
    EXPECT_EQ(f->imppag.toDouble(), 2612.07);
    EXPECT_EQ(classDays(1001, 1), QStringList{QStringLiteral("2024-03-04")})
        << "the earliest date of the session decides";
}

TEST_F(FasigData, UnlinkedAndLinkedAgainIsANewRowAtTheEnd)
{
    Asignacion a(base(), 1);
    const QList<Linea> antes = a.cursosAsignados();
    ASSERT_EQ(antes.size(), 2);
    EXPECT_EQ(antes.at(0).nrocur, 1001);
    a.desliga(1001);
    // True, as for a course never assigned: after the pending unlink there is no row left to
    // change. The new row therefore starts as studying from 01/04/24 and goes to the end of the
    // list, behind 1003.
    EXPECT_TRUE(a.liga(1001, QDate(2024, 4, 1), QDate(2026, 12, 7)));
    const QList<Linea> despues = a.cursosAsignados();
    ASSERT_EQ(despues.size(), 2);
    EXPECT_EQ(despues.at(0).nrocur, 1003);
    EXPECT_EQ(despues.at(1).nrocur, 1001);
    EXPECT_TRUE(despues.at(1).texto.endsWith(QStringLiteral(" - A - 01/04/24 - Cursando")));
    // The days of the old enrolment do not return with the new one.
    EXPECT_EQ(a.diasPresentes(1001), 0);

    // One write has to remove the old rows and add the new one. The deletion must come first: it
    // covers the whole course for this student and would otherwise take the new row as well.
    ASSERT_EQ(a.aplica(), Asignacion::Resultado::Aplicado);
    const std::optional<Fila> f = enrolment(1001, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ini.toString(), QStringLiteral("240401"));
    EXPECT_TRUE(classDays(1001, 1).isEmpty());
}

// Without an enrolment row, abandon, resume and finish change nothing, and a
// row linked and unlinked again in one session is never written.
TEST_F(FasigData, ACourseWithoutItsRowStaysWithoutOne)
{
    Asignacion a(base(), 4);
    // Student 4 is not enrolled in either course, so these three calls have no row to act on and
    // must not create one.
    a.abandona(1004, QDate(2026, 4, 1), QDate(2026, 12, 7));
    a.retoma(1004, QDate(2026, 12, 7));
    a.finaliza(1005, QDate(2026, 4, 1), QDate(2026, 12, 7));
    EXPECT_FALSE(a.inscripcion(1004));
    EXPECT_FALSE(a.inscripcion(1005));
    // True shows that the earlier finaliza() left nothing behind for this course.
    EXPECT_TRUE(a.liga(1005, QDate(2026, 4, 1), QDate(2026, 12, 7)));
    a.desliga(1005);
    EXPECT_FALSE(a.inscripcion(1005));
    EXPECT_TRUE(a.cursosAsignados().isEmpty());

    ASSERT_EQ(a.aplica(), Asignacion::Resultado::Aplicado);
    EXPECT_FALSE(enrolment(1004, 4));
    EXPECT_FALSE(enrolment(1005, 4));
    // Counts rows of any kind for the student, so a stray class day would show up as well as an
    // enrolment.
    EXPECT_EQ(otherWorkstation()->scalar(QStringLiteral("select count(*) from basasi where codalu = 4")).toInt(), 0);
}

TEST_F(FasigData, ApplyingNothingSucceeds)
{
    Asignacion a(base(), 1);
    EXPECT_EQ(a.aplica(), Asignacion::Resultado::Aplicado);
    // Not even an empty set may leave a transaction open.
    EXPECT_EQ(base().transactionDepth(), 0);
}

TEST_F(FasigData, AnotherWorkstationWritesWhileChangesWait)
{
    Asignacion a(base(), 4);
    a.liga(1002, QDate(2026, 4, 1), QDate(2026, 12, 7));
    a.desliga(1002);
    a.liga(1004, QDate(2026, 4, 1), QDate(2026, 12, 7));
    // The payment goes through while changes wait, because they are held in memory and no
    // transaction is open until aplica(). If liga() or desliga() opened one, the other workstation
    // could be blocked for as long as the dialog stayed open.
    payFromAnotherWorkstation();
    EXPECT_EQ(base().transactionDepth(), 0);
    ASSERT_EQ(a.aplica(), Asignacion::Resultado::Aplicado);
    EXPECT_TRUE(enrolment(1004, 4));
    // Linked and then unlinked in the same session, so the write must skip it.
    EXPECT_FALSE(enrolment(1002, 4));
    EXPECT_EQ(payments(), 1);
}

struct ConflictCase
{
    const char *name;
    // Records the user's pending changes; otherSql runs after it, so each change was based on a
    // row that is out of date by the time of the write.
    std::function<void(Asignacion &)> session;
    QString otherSql;
    // The six course slots of the prospect. It is the last member so that cases which leave them
    // alone can omit it.
    QList<int> prospecto = {102, 0, 0, 0, 0, 0};   // GARCIA ANA's courses afterwards
};

class FasigConflict : public FasigData, public ::testing::WithParamInterface<ConflictCase>
{
};

TEST_P(FasigConflict, WritesNothingAndKeepsTheSet)
{
    const ConflictCase &c = GetParam();
    Asignacion a(base(), 1);
    // A change that fits, beside the one that meets the other workstation's.
    a.finaliza(1003, QDate(2023, 9, 1), QDate(2026, 12, 7));
    c.session(a);
    otherWorkstation()->execute(c.otherSql);

    EXPECT_EQ(a.aplica(), Asignacion::Resultado::Conflicto);
    // The failed write has to be rolled back in full, not left open.
    EXPECT_EQ(base().transactionDepth(), 0);
    // The set survives a conflict; only descarta() or a successful write empties it.
    EXPECT_TRUE(a.hayCambios());
    const std::optional<Fila> f = enrolment(1003, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->asiste.toInt(), 0) << "part of the set was written";
    // None of the other workstation's statements touches the class days, so a smaller number would
    // mean that this session's deletions got through.
    EXPECT_EQ(classDays(1001, 1).size(), 3);
    EXPECT_EQ(prospectCourses(30111222), c.prospecto);
}

// The cases cover a row that appeared, one that vanished, one whose state and end changed, and a
// prospect whose slot was emptied. The date 1900-01-01 marks the enrolment row itself; class days
// carry their real date, so these statements leave them alone.
const ConflictCase kConflictos[] = {
    {"linked meanwhile", [](Asignacion &a) { a.liga(1004, QDate(2026, 4, 1), QDate(2026, 12, 7)); },
     "insert into basasi (nrocur, codalu, feccla, ini) values (1004, 1, '1900-01-01 00:00:00', '260301')"},
    {"unlinked meanwhile", [](Asignacion &a) { a.abandona(1001, QDate(2024, 3, 4), QDate(2026, 12, 7)); },
     "delete from basasi where nrocur = 1001 and codalu = 1 and feccla = '1900-01-01 00:00:00'"},
    {"changed meanwhile", [](Asignacion &a) { a.desliga(1001); },
     "update basasi set asiste = 2, fin = '240601' where nrocur = 1001 and codalu = 1"
     " and feccla = '1900-01-01 00:00:00'"},
    {"prospect lost the course", [](Asignacion &a) {
         // The unlink alone would succeed. It must still be undone when the interest removed
         // beside it no longer finds course 102 in the prospect. The zeros expected afterwards are
         // the other workstation's own write.
         a.desliga(1001);
         EXPECT_TRUE(a.quitaInteres(12, 3, 30111222, 102));
     },
     "update intcur set codcur1 = 0 where nrodni = 30111222", {0, 0, 0, 0, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Fasig, FasigConflict, ::testing::ValuesIn(kConflictos), ParamName{});

// "&Ligar" records what the dialog shows only while the row is so: a course
// the dialog lists no enrolment of, and that another workstation enrolled
// the student in meanwhile, is not given this user's start; nor is a listed
// enrolment that another workstation removed made anew.
struct LigaCase
{
    const char *name;
    qint32 codalu;
    qint32 nrocur;
    // What the dialog shows, which may be out of date, as opposed to what the database holds.
    bool listada;
    QString otherSql;                 // run by another workstation just before
    Asignacion::Ligado esperado;
};

class FasigLigaComoSeMuestra : public FasigData, public ::testing::WithParamInterface<LigaCase>
{
};

TEST_P(FasigLigaComoSeMuestra, DecidesFromTheRowAsItIs)
{
    const LigaCase &c = GetParam();
    // Read twice, before and after the other workstation's statement: the first tells whether the
    // enrolment is new, the second what must be left untouched.
    const std::optional<Fila> antes = enrolment(c.nrocur, c.codalu);
    if (!c.otherSql.isEmpty())
        otherWorkstation()->execute(c.otherSql);
    const std::optional<Fila> ajena = enrolment(c.nrocur, c.codalu);
    // Built after that statement, so it can see the current row. The foreign change shows as a
    // disagreement between the row and listada.
    Asignacion a(base(), c.codalu);
    EXPECT_EQ(a.ligaComoSeMuestra(c.nrocur, c.listada, QDate(2026, 4, 1), QDate(2026, 12, 7)), c.esperado);
    // Succeeds for Ajena as well, since nothing was recorded and an empty set applies without
    // conflict.
    ASSERT_EQ(a.aplica(), Asignacion::Resultado::Aplicado);
    const std::optional<Fila> f = enrolment(c.nrocur, c.codalu);
    if (c.esperado == Asignacion::Ligado::Ajena) {
        // Nothing recorded: the row stays as the other workstation left it.
        EXPECT_EQ(f.has_value(), ajena.has_value());
        if (f) {
            EXPECT_EQ(f->ini, ajena->ini);
        }
    } else {
        ASSERT_TRUE(f);
        EXPECT_EQ(f->ini.toString(), QStringLiteral("260401"));
        EXPECT_EQ(c.esperado == Asignacion::Ligado::Nueva, !antes.has_value());
    }
}

// All four combinations of listed or not and present or not. When both agree, the link is recorded
// as new or as a new start; when they disagree, the answer is Ajena.
const LigaCase kLigas[] = {
    {"new", 4, 1004, false, QString(), Asignacion::Ligado::Nueva},
    {"new_start", 2, 1001, true, QString(), Asignacion::Ligado::NuevoInicio},
    {"enrolled_meanwhile", 4, 1004, false,
     "insert into basasi (nrocur, codalu, feccla, ini) values (1004, 4, '1900-01-01 00:00:00', '260301')",
     Asignacion::Ligado::Ajena},
    {"removed_meanwhile", 2, 1001, true,
     "delete from basasi where nrocur = 1001 and codalu = 2 and feccla = '1900-01-01 00:00:00'",
     Asignacion::Ligado::Ajena},
};
INSTANTIATE_TEST_SUITE_P(Fasig, FasigLigaComoSeMuestra, ::testing::ValuesIn(kLigas), ParamName{});

TEST_F(FasigData, ANewEnrolmentMadeMeanwhileIsNamedOnApply)
{
    Asignacion a(base(), 4);
    // Here the check at linking passes, because the other enrolment is made only afterwards;
    // aplica() has to find it and name the course.
    ASSERT_EQ(a.ligaComoSeMuestra(1004, false, QDate(2026, 4, 1), QDate(2026, 12, 7)),
              Asignacion::Ligado::Nueva);
    // A harmless second link, there to show that the conflict holds back the whole set.
    a.liga(1005, QDate(2026, 4, 1), QDate(2026, 12, 7));
    otherWorkstation()->execute(QStringLiteral(
        "insert into basasi (nrocur, codalu, feccla, ini) values (1004, 4, '1900-01-01 00:00:00', '260301')"));
    EXPECT_EQ(a.aplica(), Asignacion::Resultado::Conflicto);
    EXPECT_EQ(a.inscripcionAjena(), 1004);
    EXPECT_EQ(enrolment(1004, 4)->ini.toString(), QStringLiteral("260301"));
    EXPECT_FALSE(enrolment(1005, 4)) << "part of the set was written";

    // Another kind of conflict names no course.
    Asignacion b(base(), 2);
    b.desliga(1001);
    otherWorkstation()->execute(QStringLiteral(
        "update basasi set asiste = 2 where nrocur = 1001 and codalu = 2 and feccla = '1900-01-01 00:00:00'"));
    EXPECT_EQ(b.aplica(), Asignacion::Resultado::Conflicto);
    // 0 stands for no course: the row of 1001 was changed by someone else, not newly made.
    EXPECT_EQ(b.inscripcionAjena(), 0);
}

TEST_F(FasigData, ProspectsMatchByDocumentNameAndCourse)
{
    Asignacion a(base(), 4);
    // The second argument is a course instance while prospects hold course numbers: instance 1002
    // belongs to course 102, so the slots are searched for 102.
    const std::vector<Interesado> lista = a.interesados(QStringLiteral("MONT"), 1002);
    ASSERT_EQ(lista.size(), 2u);
    QStringList nombres;
    for (const Interesado &i : lista) {
        nombres << i.nomint;
        EXPECT_EQ(i.codcur, 102);
        EXPECT_EQ(i.descri, QStringLiteral("COLORIMETRIA"));
        EXPECT_EQ(i.codfil, 12);
        EXPECT_EQ(i.tipdni, 3);
    }
    // Sorted first, so that the test does not depend on the order of the list. The text is found
    // anywhere in the name, or O'MONT would not match "MONT".
    nombres.sort();
    // O'MONT holds another student's document: listed as well.
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("MONTERO LUIS"), QStringLiteral("O'MONT")}));
    EXPECT_TRUE(a.interesados(QStringLiteral("MONT"), 1001).empty()) << "course 101 was chosen by neither";
    // The apostrophe has to reach the query as plain data; put unescaped into the SQL text it
    // would end the string.
    EXPECT_TRUE(a.interesados(QStringLiteral("O'MO"), 1002).size() == 1);
    EXPECT_TRUE(a.interesados(QStringLiteral("%"), 1002).empty()) << "a % typed is no wildcard";
    EXPECT_TRUE(a.interesados(QStringLiteral("SOSA"), 1002).empty()) << "no student has her document";
}

TEST_F(FasigData, ARemovedCourseLeavesTheProspectOnlyWhenApplied)
{
    Asignacion a(base(), 4);
    // MONTERO LUIS chose course 102 twice: the first removal leaves him listed.
    EXPECT_TRUE(a.quitaInteres(12, 3, 22333444, 102));
    EXPECT_EQ(a.interesados(QStringLiteral("MONT"), 1002).size(), 2u);
    EXPECT_TRUE(a.quitaInteres(12, 3, 22333444, 102));
    const std::vector<Interesado> lista = a.interesados(QStringLiteral("MONT"), 1002);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista.front().nomint, QStringLiteral("O'MONT"));
    EXPECT_FALSE(a.quitaInteres(12, 3, 22333444, 102)) << "no slot holds it any more";
    EXPECT_FALSE(a.quitaInteres(12, 3, 11111111, 102)) << "no such prospect";
    // Both slots are still filled in the database: the shorter list came from the pending changes
    // alone.
    EXPECT_EQ(prospectCourses(22333444), (QList<int>{0, 102, 102, 0, 0, 0}));

    ASSERT_EQ(a.aplica(), Asignacion::Resultado::Aplicado);
    EXPECT_EQ(prospectCourses(22333444), (QList<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(FasigData, DiscardForgetsEverything)
{
    Asignacion a(base(), 1);
    a.desliga(1001);
    a.quitaInteres(12, 3, 30111222, 102);
    a.descarta();
    EXPECT_FALSE(a.hayCambios());
    // With the set gone, reads fall back to the database: the enrolment and its two present days
    // are there again.
    EXPECT_TRUE(a.inscripcion(1001));
    EXPECT_EQ(a.diasPresentes(1001), 2);
}

} // namespace
