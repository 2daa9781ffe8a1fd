// The listings window builds its listing once for each thing the user does:
// a choice in any list, a mode, a date, a header click, a student found, the
// buttons that rebuild; the lists that depend on a choice are refilled once
// and set without building the listing themselves. And the lists' keys are
// their entries' keys, whatever the width the entries show them in.
#include "listings_test.h"
#include "program/principal.h"
#include "shell/fBusqRapida.h"

#include <QSignalSpy>
#include <functional>

using namespace listings_test;

namespace {

class FpagRefreshTest : public ListingsTest
{
protected:
    fpag *open()
    {
        w = showLoggedIn<fpag>(QStringLiteral("ADMIN"), 1);
        settle();
        return w;
    }
    void choose(int list, const QString &text)
    {
        w->Combo1[list]->ensureFilled();
        const int index = w->Combo1[list]->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        w->Combo1[list]->setListIndex(index);
        settle();
    }
    void choose(int list, int index)
    {
        w->Combo1[list]->setListIndex(index);
        settle();
    }
    void clickMode(int mode)
    {
        QTest::mouseClick(w->Option1[mode], Qt::LeftButton);
        settle();
    }
    void click(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Puts the focus in `box`: leaving the box it was in may run its check
    // (a document found again), which is not the choice measured.
    void focus(QWidget *box)
    {
        box->setFocus();
        settle();
    }
    // Types a date into the date box that has the focus and leaves it.
    void typeDate(int box, const QDate &date)
    {
        w->MaskEdBox1[box]->setDate(date);
        QTest::keyClick(w->MaskEdBox1[box], Qt::Key_Tab);
        settle();
    }
    // Types a document number into the document box, which has the focus,
    // and leaves it.
    void typeDocument(const QString &text)
    {
        w->text1[4]->selectAll();
        QTest::keyClick(w->text1[4], Qt::Key_Backspace);
        QTest::keyClicks(w->text1[4], text);
        QTest::keyClick(w->text1[4], Qt::Key_Tab);
        settle();
    }
    // F1 in `box`, which has the focus, the quick search answering with the
    // student `codigo`.
    void quickSearch(QWidget *box, const QString &codigo)
    {
        script().modal(QStringLiteral("fBusqRapida"), [codigo](ui::Form &f) {
            Module1::busqCodigo = codigo;
            f.unload();
        });
        QTest::keyClick(box, Qt::Key_F1);
        settle();
    }

    fpag *w = nullptr;
};

} // namespace

// Each user choice in a table: what puts the window where the choice is
// made (not counted), the choice, and how many times the student list is
// refilled by it. Every choice builds the listing exactly once.
TEST_F(FpagRefreshTest, EachUserChoiceBuildsTheListingOnce)
{
    MainWindowStub main;
    Module1::seleccion = QStringLiteral("1002");
    Module1::cursoSeleccionado = QStringLiteral("102");
    open();
    struct Choice
    {
        const char *what;
        std::function<void()> before;
        std::function<void()> choose;
        int studentFills;
    };
    const QList<Choice> choices{
        {"course code whose pending instance is listed", [] { Module1::seleccion = QStringLiteral("1001"); },
         [&] { choose(5, QStringLiteral("101-PEINADO")); }, 1},
        {"course code (todos)", [] { Module1::seleccion = QStringLiteral("x"); }, [&] { choose(5, 0); }, 1},
        {"course number", {}, [&] { choose(0, QStringLiteral("01002-COLORIMETRIA")); }, 1},
        {"course number (todos)", {}, [&] { choose(0, 0); }, 1},
        {"student", {}, [&] { choose(3, QStringLiteral("000002-PEREZ JOSE LUIS")); }, 0},
        {"student Todos", {}, [&] { choose(3, 0); }, 0},
        {"type detailed", {}, [&] { choose(1, 0); }, 0},
        {"type summary", {}, [&] { choose(1, 1); }, 0},
        {"concept", {}, [&] { choose(2, 3); }, 0},
        {"concept 1 a 48", {}, [&] { choose(2, 15); }, 0},
        {"concept every payment", {}, [&] { choose(2, 0); }, 0},
        {"user", {}, [&] { choose(4, 0); }, 0},
        {"from date", [&] { focus(w->MaskEdBox1[0]); }, [&] { typeDate(0, QDate(year() - 1, 6, 1)); }, 0},
        {"to date", [&] { focus(w->MaskEdBox1[1]); }, [&] { typeDate(1, QDate(year(), 12, 31)); }, 0},
        {"header click", {}, [&] {
             emit w->DBGrid1->headClick(3);
             settle();
         }, 0},
        {"attendance mode", {}, [&] { clickMode(1); }, 0},
        {"attendance detailed", {}, [&] { choose(1, 0); }, 0},
        {"collections mode", {}, [&] { clickMode(0); }, 0},
        {"debts mode", {}, [&] { clickMode(2); }, 0},
        {"cut-off date", [&] { focus(w->MaskEdBox1[2]); }, [&] { typeDate(2, QDate::currentDate().addDays(-1)); }, 0},
        {"update listing", [&] { w->MaskEdBox1[0]->setDate(QDate(2024, 1, 1)); }, [&] { click(w->command1[3]); }, 0},
        {"debts header click", {}, [&] {
             emit w->DBGrid1->headClick(0);
             settle();
         }, 0},
        {"document found, debts mode", [&] {
             choose(5, QStringLiteral("101-PEINADO"));
             choose(0, QStringLiteral("01001-PEINADO"));
             focus(w->text1[4]);
         }, [&] { typeDocument(QStringLiteral("30111222")); }, 1},
        {"collections mode with a student found", {}, [&] { clickMode(0); }, 0},
        {"debts mode with a student found", {}, [&] { clickMode(2); }, 0},
        {"document found, collections mode", [&] {
             clickMode(0);
             Module1::seleccion = QStringLiteral("1002");
             choose(5, QStringLiteral("102-COLORIMETRIA"));
             focus(w->text1[4]);
         }, [&] { typeDocument(QStringLiteral("28999888")); }, 1},
        {"F1 in the document box", [&] {
             choose(0, QStringLiteral("01001-PEINADO"));
             focus(w->text1[4]);
         },
         [&] { quickSearch(w->text1[4], QStringLiteral("3")); }, 1},
        {"F1 in the student list", [&] { focus(w->Combo1[3]); }, [&] { quickSearch(w->Combo1[3], QStringLiteral("2")); }, 0},
        {"F1 in the student list, a student not listed", [&] {
             choose(0, QStringLiteral("01001-PEINADO"));
             focus(w->Combo1[3]);
         },
         [&] { quickSearch(w->Combo1[3], QStringLiteral("3")); }, 0},
        {"Trae Curso", [&] {
             main.curso = principal::CursoActual{1002, 102, QStringLiteral("1002"), QStringLiteral("102")};
         }, [&] { click(w->Command2); }, 1},
    };
    for (const Choice &c : choices) {
        SCOPED_TRACE(c.what);
        if (c.before)
            c.before();
        QSignalSpy built(w->DBGrid1, &ui::DataGrid::rowsRead);
        int studentFills = 0;
        // The student list is refilled from empty: its first entry goes in.
        QObject::connect(w->Combo1[3]->model(), &QAbstractItemModel::rowsInserted, w,
                         [&studentFills](const QModelIndex &, int first, int) {
                             if (first == 0)
                                 ++studentFills;
                         });
        c.choose();
        QObject::disconnect(w->Combo1[3]->model(), &QAbstractItemModel::rowsInserted, w, nullptr);
        EXPECT_EQ(built.size(), 1);
        EXPECT_EQ(studentFills, c.studentFills);
    }
    // The last choices took effect: the main window's course, every student.
    EXPECT_EQ(w->Combo1[5]->currentText(), QStringLiteral("102-COLORIMETRIA"));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("01002-COLORIMETRIA"));
    EXPECT_EQ(w->Combo1[3]->listIndex(), 0);
}

TEST_F(FpagRefreshTest, OpeningBuildsTheListingOnce)
{
    Module1::seleccion = QStringLiteral("1002");
    Module1::cursoSeleccionado = QStringLiteral("102");
    Module1::usuarioActual = QStringLiteral("ADMIN     ");
    Module1::nivelUsuario = 1;
    auto *window = new fpag();
    QSignalSpy built(window->DBGrid1, &ui::DataGrid::rowsRead);
    window->load();
    showActive(window);
    settle();
    EXPECT_EQ(built.size(), 1);
    window->Combo1[3]->ensureFilled();
    EXPECT_EQ(window->Combo1[3]->count(), 2);   // "Todos" and the one student of 1002
    EXPECT_EQ(window->DBGrid1->recordCount(), 1);
}

namespace {

// A course code, a course instance and a student whose codes are wider than
// the entries of their lists pad them to (3, 5 and 6 digits), beside those
// whose codes are the first digits of theirs.
class FpagWideKeysTest : public FpagRefreshTest
{
protected:
    void addData(db::Database &database) override
    {
        ListingsTest::addData(database);
        const auto copy = [&](const QString &table, const QString &where, const QString &set) {
            database.execute(QStringLiteral("create temp table copia as select * from %1 where %2").arg(table, where));
            database.execute(QStringLiteral("update temp.copia set %1").arg(set));
            database.execute(QStringLiteral("insert into %1 select * from temp.copia").arg(table));
            database.execute(QStringLiteral("drop table temp.copia"));
        };
        copy(QStringLiteral("maecur"), QStringLiteral("codcur = 101"), QStringLiteral("codcur = 1234, descri = 'UÑAS'"));
        copy(QStringLiteral("maecur"), QStringLiteral("codcur = 101"), QStringLiteral("codcur = 123, descri = 'UÑAS I'"));
        copy(QStringLiteral("bascur"), QStringLiteral("nrocur = 1001"), QStringLiteral("nrocur = 123456, codcur = 1234"));
        copy(QStringLiteral("bascur"), QStringLiteral("nrocur = 1001"), QStringLiteral("nrocur = 12345, codcur = 123"));
        copy(QStringLiteral("maealu"), QStringLiteral("codalu = 1"),
             QStringLiteral("codalu = 1234567, apellido = 'ZETA', nombres = 'ZOE', nrodocumento = 40111222"));
        copy(QStringLiteral("maealu"), QStringLiteral("codalu = 1"),
             QStringLiteral("codalu = 123456, apellido = 'ZETA', nombres = 'ABEL', nrodocumento = 40111333"));
        copy(QStringLiteral("basasi"), QStringLiteral("nrocur = 1001 and codalu = 1 and feccla = '1900-01-01 00:00:00'"),
             QStringLiteral("nrocur = 123456, codalu = 1234567"));
        copy(QStringLiteral("basasi"), QStringLiteral("nrocur = 1001 and codalu = 1 and feccla = '1900-01-01 00:00:00'"),
             QStringLiteral("nrocur = 123456, codalu = 123456"));
        copy(QStringLiteral("basasi"), QStringLiteral("nrocur = 1001 and codalu = 1 and feccla = '1900-01-01 00:00:00'"),
             QStringLiteral("nrocur = 12345, codalu = 123456"));
        // One payment of each student in each instance: the amounts tell them apart.
        const struct { int curso; int alu; double importe; } pagos[] = {
            {123456, 1234567, 7}, {123456, 123456, 9}, {12345, 123456, 11}};
        for (const auto &p : pagos)
            database.execute(QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) "
                                            "values (?, ?, ?, 'pago', 1, ?, 'ADMIN')"),
                             {stamp(year(), 4, 1), p.curso, p.alu, p.importe});
    }
    QList<double> amounts() const
    {
        QList<double> out;
        for (int r = 0; r < w->DBGrid1->recordCount(); ++r)
            out << w->DBGrid1->value(r, QStringLiteral("impo")).toDouble();
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

TEST_F(FpagWideKeysTest, TheListsKeysAreTheCodesNotTheirFirstDigits)
{
    Module1::seleccion = QString();
    Module1::cursoSeleccionado = QString();
    open();
    choose(4, 0);    // every user
    choose(1, 0);    // detailed
    choose(2, 15);   // quotas: no workshops of other courses
    choose(5, QStringLiteral("1234-UÑAS"));
    EXPECT_EQ(w->codCursoElegido, 1234);
    EXPECT_EQ(amounts(), (QList<double>{7, 9}));
    choose(0, QStringLiteral("123456-UÑAS"));
    EXPECT_EQ(w->nroCursoElegido, 123456);
    EXPECT_EQ(amounts(), (QList<double>{7, 9}));
    choose(3, QStringLiteral("1234567-ZETA ZOE"));
    EXPECT_EQ(w->filtros.alumno, 1234567);
    EXPECT_EQ(amounts(), QList<double>{7});

    // Found by F1 in the student list and by document: the student of that code.
    choose(3, 0);
    focus(w->Combo1[3]);
    quickSearch(w->Combo1[3], QStringLiteral("1234567"));
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("1234567-ZETA ZOE"));
    EXPECT_EQ(w->filtros.alumno, 1234567);
    focus(w->text1[4]);
    typeDocument(QStringLiteral("40111222"));
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("1234567-ZETA ZOE"));
    EXPECT_EQ(w->Combo1[5]->listIndex(), 0);
    EXPECT_EQ(w->Combo1[0]->listIndex(), 0);
    EXPECT_EQ(amounts(), QList<double>{7});

    // "Trae Curso" of the wide code chooses it.
    MainWindowStub main;
    main.curso = principal::CursoActual{123456, 1234, QStringLiteral("123456"), QStringLiteral("1234")};
    click(w->Command2);
    EXPECT_EQ(w->Combo1[5]->currentText(), QStringLiteral("1234-UÑAS"));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("123456-UÑAS"));
    EXPECT_EQ(w->codCursoElegido, 1234);
    EXPECT_EQ(w->nroCursoElegido, 123456);
}
