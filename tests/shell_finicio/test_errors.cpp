// A database error in one of the main window's handlers is reported where the
// handler runs (the program's untrapped-error box), never thrown back through
// the control that raised the handler.
#include "finicio_test.h"

#include "support/untrapped.h"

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
