// The log-in window as drawn: every control inside the window, none over
// another, every text in full; a picture of it is left in the build folder.
#include "startup_test.h"

namespace {

using namespace startup_test;

TEST_F(Startup, TheLogInWindowNeitherOverlapsNorCutsItsControls)
{
    creaBase();
    flogo *w = arranca();
    ASSERT_NE(w, nullptr);
    w->show();
    QCoreApplication::processEvents();

    QList<QWidget *> controls;
    for (QWidget *c : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            controls << c;
    ASSERT_EQ(controls.size(), 8);
    for (int i = 0; i < controls.size(); ++i) {
        QWidget *c = controls.at(i);
        const std::string name = c->objectName().toStdString();
        const QRect a = c->geometry();
        EXPECT_TRUE(w->rect().contains(a)) << name;
        // Labels, options and buttons show their whole text; the boxes are
        // measured by what they take below.
        if (!qobject_cast<QLineEdit *>(c)) {
            EXPECT_GE(a.width(), c->sizeHint().width()) << name;
        }
        EXPECT_GE(a.height(), c->minimumSizeHint().height()) << name;
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(a.intersects(controls.at(j)->geometry()))
                << name << " / " << controls.at(j)->objectName().toStdString();
    }
    // The user box shows ten characters, the password box three stars.
    const auto fits = [](QLineEdit *box, const QString &text) {
        return box->fontMetrics().horizontalAdvance(text) + 8 <= box->width();
    };
    EXPECT_TRUE(fits(w->Text1[0], QStringLiteral("MMMMMMMMMM")));
    EXPECT_TRUE(fits(w->Text1[1], QStringLiteral("***")));

    const QString png = QDir(QStringLiteral(FILIAL_BINARY_DIR)).filePath(QStringLiteral("flogo.png"));
    EXPECT_TRUE(w->grab().save(png));
}

} // namespace
