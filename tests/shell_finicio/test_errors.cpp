// A database error in one of the main window's handlers is reported where the
// handler runs (the program's untrapped-error box), never thrown back through
// the control that raised the handler.
#include "finicio_test.h"

#include "support/untrapped.h"

#include <QMouseEvent>

#include <functional>

using namespace finicio_test;

TEST_F(FinicioTest, DatabaseErrorOfAHandlerIsReportedWhereTheHandlerRuns)
{
    struct Way { const char *name; std::function<void(finicio &)> act; };
    const Way ways[] = {
        {"filter box chosen by the program", [](finicio &f) { f.Combo1[1]->selectText(res(256)); }},
        {"click on a column heading", [](finicio &f) { emit f.DBGrid1->headClick(2); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        open();
        // The courses' table is out of reach while the user works.
        Module1::baseDatos->execute(QStringLiteral("ALTER TABLE maecur RENAME TO maecur_aparte"));
        UntrappedRecorder untrapped;
        EXPECT_NO_THROW(way.act(*w));
        ASSERT_EQ(untrapped.texts.size(), 1);
        EXPECT_TRUE(untrapped.texts[0].contains(QStringLiteral("maecur"))) << untrapped.texts[0].toStdString();

        Module1::baseDatos->execute(QStringLiteral("ALTER TABLE maecur_aparte RENAME TO maecur"));
        ui::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The double click on a course opens the course-instance window; when that
// window fails to load, the error stops in the main window's event filter.
TEST_F(FinicioTest, WindowThatFailsToOpenFromADoubleClickIsReportedThere)
{
    open();
    ASSERT_GE(w->DBGrid1->currentRow(), 0);
    ui::registerFormMaker(QStringLiteral("fcursos"), []() -> ui::Form * {
        throw db::Error(db::Error::Origin::Engine, 1, QStringLiteral("no such table: bascur"));
    });
    UntrappedRecorder untrapped;
    QWidget *viewport = w->DBGrid1->viewport();
    const QPoint at = w->DBGrid1->cellRect(0, 2).center();
    QMouseEvent doble(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    bool tomado = false;
    EXPECT_NO_THROW(tomado = static_cast<QObject *>(w)->eventFilter(viewport, &doble));
    EXPECT_TRUE(tomado);
    EXPECT_EQ(untrapped.texts, QStringList{QStringLiteral("Error 1: no such table: bascur")});
    ui::registerFormMaker(QStringLiteral("fcursos"), [] { return static_cast<ui::Form *>(nullptr); });
}
