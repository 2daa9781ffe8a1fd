// Where the windows that the main window opens appear: centred on the main
// window, wherever the user has put it, not at the screen's corner, and
// always whole on the screen. A picture
// of the screen with both windows is written beside the build for a look.
#include "finicio_test.h"

#include "database/schema_steps.h"
#include "database/upgrade.h"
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

// Where a window of `size` lies centred on `area` and then moved in to be
// whole on `screen` (a window wider than the screen at its left edge).
QRect centredWhole(const QRect &area, const QSize &size, const QRect &screen)
{
    QRect r(QPoint(0, 0), size);
    r.moveCenter(area.center());
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    return r;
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
        d.createTable(datamodel::pagos());
        d.createTable(datamodel::tabla1());
        datamodel::recreateStoredQueries(d);
        datamodel::actualizaDeudasYTurnos(d);
        // The users as the first start leaves them (the listings window lists them).
        d.execute(QStringLiteral("alter table usuarios rename to usuarios_1"));
    }
};

} // namespace

TEST_F(WindowPositions, TheWorkWindowsOpenCentredOnTheMainWindow)
{
    const struct { int button; const char *window; } cases[] = {
        {1, "faltalum"}, {2, "flistalum"}, {3, "fmodalu"},   {4, "fasist"},  {7, "fintcur"},
        {8, "fcursos"},  {10, "fprof"},    {11, "fmaecur"},  {12, "fpag"},   {13, "flistacertificado"},
    };
    open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Out of the screen's centre, so that centred on the owner and centred on
    // the screen are told apart, and near enough to it that each window,
    // centred on the main window, is still whole on the screen.
    w->move(w->pos() + (screen.center() + QPoint(-45, -30) - w->frameGeometry().center()));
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
        // Centred on the main window as far as the screen lets it: the test
        // screen is narrower than some windows, which then stand at its left
        // edge, still centred on the main window from top to bottom.
        const QSize size = opened->frameGeometry().size();
        const QRect onOwner = centredWhole(w->frameGeometry(), size, screen);
        ASSERT_GT(distance(onOwner.center(), centredWhole(screen, size, screen).center()), 20)
            << "the test cannot tell the owner from the screen for " << size.width() << "x" << size.height();
        // Before being shown a window has no frame yet: it may lie off by
        // half its title bar.
        EXPECT_LE(distance(opened->frameGeometry().center(), onOwner.center()), 16)
            << "at " << opened->x() << "," << opened->y() << " size " << size.width() << "x" << size.height();
        if (size.width() <= screen.width() && size.height() <= screen.height()) {
            EXPECT_TRUE(screen.contains(opened->frameGeometry())) << "at " << opened->x() << "," << opened->y();
        } else {
            EXPECT_EQ(opened->frameGeometry().topLeft().x(), screen.left());
        }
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
