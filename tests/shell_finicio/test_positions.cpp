// Where the windows that the main window opens appear: centred on the main
// window, wherever the user has put it, not at the screen's corner. A picture
// of the screen with both windows is written beside the build for a look.
#include "finicio_test.h"

#include "database/schema_steps.h"
#include "shell/forms.h"

#include <QPainter>
#include <QScreen>

using namespace finicio_test;

namespace {

// The screen as the user would see it: each visible program window drawn at
// its place, the one opened last on top, with a rule where its frame lies.
void saveScreen(const QList<QWidget *> &windows, const QString &picture)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QImage image(screen.size(), QImage::Format_RGB32);
    image.fill(QColor(0, 128, 128));
    QPainter painter(&image);
    for (QWidget *window : windows) {
        painter.drawPixmap(window->geometry().topLeft() - screen.topLeft(), window->grab());
        painter.setPen(QPen(Qt::yellow, 2));
        painter.drawRect(window->frameGeometry().translated(-screen.topLeft()).adjusted(0, 0, -1, -1));
    }
    painter.end();
    const QString dir = QStringLiteral(FILIAL_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + QLatin1Char('/') + picture));
}

int distance(const QPoint &a, const QPoint &b)
{
    return (a - b).manhattanLength();
}

// The main window's installation with the certificate catalogue, which the
// certificate list reads when it opens, and the program's own windows (other
// tests of this program put stand-ins under their names).
class WindowPositions : public FinicioTest
{
protected:
    void SetUp() override
    {
        shell::registerAllForms();
        FinicioTest::SetUp();
    }
    void addData(db::Database &d) override
    {
        FinicioTest::addData(d);
        d.createTable(datamodel::maecerti());
    }
};

} // namespace

TEST_F(WindowPositions, TheWindowsOfTheStudentsAndCertificatesOpenCentredOnTheMainWindow)
{
    const struct { int button; const char *window; } cases[] = {
        {1, "faltalum"},
        {2, "flistalum"},
        {3, "fmodalu"},
        {13, "flistacertificado"},
    };
    open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Out of the screen's centre, so that centred on the owner and centred on
    // the screen are told apart.
    w->move(screen.topLeft() + QPoint(90, 60));
    settle();
    ASSERT_GT(distance(w->frameGeometry().center(), screen.center()), 40);
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.window);
        SCOPED_TRACE(c.window);
        QTest::mouseClick(w->command1[c.button], Qt::LeftButton);
        settle();
        ui::Form *opened = ui::findForm(name);
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(opened->isVisible());
        // Before being shown a window has no frame yet: it may lie off by
        // half its title bar.
        EXPECT_LE(distance(opened->frameGeometry().center(), w->frameGeometry().center()), 16)
            << "at " << opened->x() << "," << opened->y();
        saveScreen({w, opened}, QStringLiteral("posicion-%1.png").arg(name));
        opened->unload();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WindowPositions, WithoutAVisibleOwnerAWindowOpensCentredOnTheScreen)
{
    // The window layer's rule for every window that is opened on its own.
    QWidget window;
    window.setFixedSize(300, 200);
    window.move(0, 0);
    ui::centreWindow(&window);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.frameGeometry().center(), screen.center());

    QWidget hidden;
    hidden.setGeometry(10, 10, 100, 100);
    window.move(0, 0);
    ui::centreWindow(&window, &hidden);   // an owner not shown does not count
    EXPECT_EQ(window.frameGeometry().center(), screen.center());
    ui::centreWindow(&window, &window);   // nor the window itself
    EXPECT_EQ(window.frameGeometry().center(), screen.center());
}
