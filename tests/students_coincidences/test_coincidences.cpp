// The coincidence dialog: its lines, copying a prospect into the registration
// form, going to modification, and removing a course from a prospect for
// course assignment.
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "students/faltalum.h"
#include "students/faltalum_alta.h"
#include "students/fexist.h"
#include "support/layout_check.h"
#include "support/program_fixture.h"

#include <QDate>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using fexist_datos::ClaveInteresado;

// These helpers turn plain values into text, so they are tested without the fixture, a window or a
// database.
TEST(CoincidenceLines, ReadAsTheStaffKnowThem)
{
    // The code is padded to six digits, 123 giving 000123, and the date is written day/month/year.
    EXPECT_EQ(fexist_datos::lineaAlumno(123, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QDate(1995, 7, 21)),
              QStringLiteral("000123 - GARCIA - ANA - F. de nac. - 21/07/1995"));
    // With a null birth date the label and its trailing blank stay and nothing follows them.
    EXPECT_EQ(fexist_datos::lineaAlumno(7, QStringLiteral("RIOS"), QStringLiteral("LUIS"), QVariant()),
              QStringLiteral("000007 - RIOS - LUIS - F. de nac. - "));
    // Document numbers are padded to eight digits, so the seven digits of 4055566 gain a leading
    // zero.
    EXPECT_EQ(fexist_datos::lineaInteresado(QStringLiteral("SOSA LAURA"), 3, 4055566),
              QStringLiteral("SOSA LAURA - DNI.: 04055566"));
    // The variant with a course appends its code padded to five digits, 101 giving 00101, and then
    // its name.
    EXPECT_EQ(fexist_datos::lineaInteresadoCurso(QStringLiteral("SOSA LAURA"), 1, 40555666, 101,
                                                 QStringLiteral("PEINADO")),
              QStringLiteral("SOSA LAURA - LE.: 40555666 - Curso de Interés: 00101 - PEINADO"));
    // Types 1 to 3 have their own abbreviation; a number outside them, such as 9, and a null type
    // both fall back to "Otros".
    const struct { QVariant type; const char *text; } types[] = {
        {1, "LE"}, {2, "LC"}, {3, "DNI"}, {4, "Otros"}, {9, "Otros"}, {QVariant(), "Otros"}};
    for (const auto &t : types)
        EXPECT_EQ(fexist_datos::textoDocumento(t.type), QString::fromLatin1(t.text));
    // This is the way back from a list line to its student: the leading six characters are read as
    // the code. A letter among them, as in 12A456, gives no code instead of a partial one.
    EXPECT_EQ(fexist_datos::codigoDeLinea(QStringLiteral("000123 - GARCIA")), 123);
    EXPECT_EQ(fexist_datos::codigoDeLinea(QStringLiteral("12A456 - X")), std::nullopt);
}

// A course assignment that records the removals asked of it.
class AsignacionDePrueba : public ui::Form, public AsignacionConInteresados
{
public:
    // The test hands this object to nobody, so the dialog has to find it among the loaded forms;
    // the name is set here, before the test calls load().
    AsignacionDePrueba() { setObjectName(QStringLiteral("fasig")); }
    QList<Interesado> interesadosCoincidentes() const override { return aux; }
    // Only the request is noted and the database is left alone, which lets the test tell what the
    // dialog asked for from what it did itself.
    void desvinculaInteresado(const ClaveInteresado &clave, int codcur) override
    {
        removals.append({clave, codcur});
    }
    // The test fills this before the dialog is shown, because the dialog takes its lines from it.
    QList<Interesado> aux;
    QList<QPair<ClaveInteresado, int>> removals;
};

class CoincidenceTest : public ProgramTest
{
protected:
    void addData(db::Database &d) override
    {
        // Two students named O'NEIL and two prospects of the same name.
        for (const auto &[code, names] : {QPair<int, const char *>{10, "PEDRO"}, {11, "ANA"}})
            d.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, fechanacimiento) "
                                     "values (?, 'O''NEIL', ?, ?)"),
                      {code, QString::fromLatin1(names), code == 10 ? QVariant(QDate(2001, 2, 3)) : QVariant()});
        // The two share a name and differ in document type and number, so a test that picks one
        // can tell by the document which was used. The second address has 31 characters, more than
        // the 20 its box on the form keeps.
        const struct { int tipdni; int nrodni; const char *dom; } prospects[] = {
            {3, 20111222, "CALLE UNO"}, {1, 20333444, "AVENIDA DE LOS INMIGRANTES 1234"}};
        for (const auto &p : prospects)
            d.execute(QStringLiteral("insert into intcur (codfil, tipdni, nrodni, nomint, domint, telint, "
                                     "codcur1) values (12, ?, ?, 'MARIA LUISA O''NEIL DE LA FUENTE', ?, "
                                     "'4556677', 101)"),
                      {p.tipdni, p.nrodni, QString::fromLatin1(p.dom)});
    }

    // The registration window as it stands when the surname O'NEIL was left.
    faltalum *registration()
    {
        faltalum *r = showLoggedIn<faltalum>(QStringLiteral("ADMIN"), 1);
        // Both result lists are filled by hand here, without typing the surname into the window.
        // They must be in place before the dialog is shown, since it builds its two lists from
        // them.
        r->buscareg1 = faltalum_alta::alumnosDeApellido(*Module1::baseDatos, QStringLiteral("O'NEIL"));
        r->buscareg2 = faltalum_alta::interesadosConApellido(*Module1::baseDatos, QStringLiteral("O'NEIL"));
        return r;
    }

    void show(int mode, std::function<void(fexist &)> drive)
    {
        // The mode is set before the dialog is made: 1 for the call from registration, 0 for the
        // call from course assignment.
        Module1::modoCoincidentes = mode;
        // The driver is queued first because showModal() does not return until the dialog closes;
        // queued afterwards it would come too late to close it.
        script().modal(QStringLiteral("fexist"), [drive](ui::Form &f) { drive(*qobject_cast<fexist *>(&f)); });
        ui::formByName(QStringLiteral("fexist"))->showModal();
        settle();
    }

    static QStringList lines(QListWidget *list)
    {
        QStringList l;
        for (int i = 0; i < list->count(); ++i)
            l.append(list->item(i)->text());
        return l;
    }
};

TEST_F(CoincidenceTest, FromRegistrationListsStudentsAndProspectsAndEscCopiesTheProspect)
{
    faltalum *r = registration();
    show(1, [&](fexist &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Lista de Apellidos coincidentes - CENTRO"));
        // ANA comes before PEDRO although her code, 11, is the higher one: the students are
        // ordered by names within the surname. Row 0 is therefore code 11 and row 1 code 10.
        EXPECT_EQ(lines(d.List1), (QStringList{QStringLiteral("000011 - O'NEIL - ANA - F. de nac. - "),
                                               QStringLiteral("000010 - O'NEIL - PEDRO - F. de nac. - 03/02/2001")}));
        EXPECT_EQ(lines(d.List2),
                  (QStringList{QStringLiteral("MARIA LUISA O'NEIL DE LA FUENTE - DNI.: 20111222"),
                               QStringLiteral("MARIA LUISA O'NEIL DE LA FUENTE - LE.: 20333444")}));
        EXPECT_EQ(d.List1->currentRow(), 0);
        EXPECT_EQ(d.List1->toolTip(), d.List1->item(0)->text());
        EXPECT_TRUE(d.command1[1]->isEnabled());
        EXPECT_TRUE(d.command1[2]->isEnabled());
        expectTidyLayout(&d, QStringLiteral("fexist-alta.png"));
        // In this mode, with prospects listed, Esc copies the current one and closes the dialog.
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    // The first prospect, the name cut to the surname box.
    EXPECT_EQ(r->text1[0]->text(), QStringLiteral("MARIA LUISA O'NEIL D"));
    EXPECT_EQ(r->text1[2]->text(), QStringLiteral("CALLE UNO"));
    EXPECT_EQ(r->text1[33]->text(), QStringLiteral("4556677"));
    EXPECT_EQ(r->text1[14]->text(), QStringLiteral("20111222"));
    // The document type is compared through the item's data, 3 for DNI, and so does not depend on
    // the item's position in the combo.
    EXPECT_EQ(r->Combo1[2]->currentData(), QVariant(3));
    EXPECT_EQ(ui::findForm(QStringLiteral("fexist")), nullptr);
}

TEST_F(CoincidenceTest, OfTwoProspectsOfOneNameTheChosenOneIsCopied)
{
    faltalum *r = registration();
    show(1, [&](fexist &d) {
        // Row 1 is the LE 20333444. Its name equals that of row 0, so a lookup by name would copy
        // the wrong prospect.
        d.List2->setCurrentRow(1);
        QTest::mouseClick(d.command1[2], Qt::LeftButton);
    });
    EXPECT_EQ(r->text1[14]->text(), QStringLiteral("20333444"));
    EXPECT_EQ(r->text1[2]->text(), QStringLiteral("AVENIDA DE LOS INMIG"));   // cut to its box
    EXPECT_EQ(r->Combo1[2]->currentData(), QVariant(1));
}

TEST_F(CoincidenceTest, GoingToModificationHandsTheStudentOver)
{
    faltalum *r = registration();
    QStringList shown;
    // This maker takes the place of the real modification window. It notes the selection at the
    // moment the window is asked for, which shows that the selection was set beforehand, and
    // returns no form.
    ui::registerFormMaker(QStringLiteral("fmodalu"), [&shown]() -> ui::Form * {
        shown.append(Module1::seleccion);
        return nullptr;
    });
    show(1, [&](fexist &d) {
        d.List1->setCurrentRow(1);
        QTest::mouseClick(d.command1[1], Qt::LeftButton);
    });
    // The letter B followed by the code is the form the modification window reads as a pending
    // selection; row 1 is PEDRO, code 10.
    EXPECT_EQ(Module1::seleccion, QStringLiteral("B10"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("B10")});
    // Registration is minimized and stays loaded, so the modification window can restore it on
    // return.
    EXPECT_TRUE(r->isMinimized());
}

TEST_F(CoincidenceTest, WithoutProspectsCopyingIsOffAndEscDoesNothing)
{
    faltalum *r = showLoggedIn<faltalum>(QStringLiteral("ADMIN"), 1);
    // Only the students are filled in; the prospects' list stays as the window made it, empty.
    r->buscareg1 = faltalum_alta::alumnosDeApellido(*Module1::baseDatos, QStringLiteral("O'NEIL"));
    show(1, [&](fexist &d) {
        EXPECT_TRUE(lines(d.List2).isEmpty());
        EXPECT_FALSE(d.command1[2]->isEnabled());
        // Without a prospect Esc neither copies nor closes, so the driver has to end the dialog
        // with the button below or showModal() would not return.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.command1[0], Qt::LeftButton);   // "Continuar con el &Alta"
    });
    EXPECT_TRUE(r->text1[0]->text().isEmpty());
}

TEST_F(CoincidenceTest, FromCourseAssignmentRemovesTheCourseFromTheChosenProspect)
{
    auto *assignment = new AsignacionDePrueba;
    assignment->load();
    // The key is branch, document type and number, followed by the name, the course code and the
    // course name.
    assignment->aux = {{{12, 3, 20111222}, QStringLiteral("MARIA LUISA O'NEIL DE LA FUENTE"), 101,
                        QStringLiteral("PEINADO")},
                       {{12, 1, 20333444}, QStringLiteral("MARIA LUISA O'NEIL DE LA FUENTE"), 101,
                        QStringLiteral("PEINADO")}};
    show(0, [&](fexist &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Lista Coincidentes Interesados - CENTRO"));
        EXPECT_EQ(lines(d.List1)[1],
                  QStringLiteral("MARIA LUISA O'NEIL DE LA FUENTE - LE.: 20333444 - Curso de Interés: 00101 - PEINADO"));
        EXPECT_FALSE(d.List2->isVisible());
        EXPECT_FALSE(d.command1[2]->isVisible());
        EXPECT_EQ(d.command1[1]->text(), QStringLiteral("&Desvincular de Interesado"));
        expectTidyLayout(&d, QStringLiteral("fexist-asignacion.png"));
        QTest::keyClick(&d, Qt::Key_Escape);   // nothing in this mode
        EXPECT_TRUE(d.isVisible());
        d.List1->setCurrentRow(1);
        QTest::mouseClick(d.command1[1], Qt::LeftButton);
    });
    ASSERT_EQ(assignment->removals.size(), 1);
    // The document type and number in the key single out the second prospect, which the shared
    // name could not do.
    EXPECT_EQ(assignment->removals[0].first, (ClaveInteresado{12, 1, 20333444}));
    EXPECT_EQ(assignment->removals[0].second, 101);
    // Nothing reached the database: the removal belongs to the assignment.
    EXPECT_EQ(Module1::baseDatos->snapshot(QStringLiteral("select codcur1 from intcur where nrodni = 20333444"))
                  .value(0).toInt(),
              101);
}

} // namespace
