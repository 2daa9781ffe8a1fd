/*
 * Gives the tests of the finicio window their shared steps: adding course rows, opening the
 * window, pressing keys, reading back the grid and the focus, and saving a picture of the screen.
 * Opening stores the window in w, which the grid reading uses, so it has to come first. Windows
 * reached from finicio can be replaced by recording ones, whose calls collect in two lists of the
 * fixture.
 */
#include "finicio_test.h"

#include "database/fbac.h"
#include "support/window_manager.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace finicio_test {

// The screen as the user would see it: each visible program window drawn at
// its place, the one opened last on top, with a rule where its frame lies.
// On a real display, the screen itself, with the window manager's frames.
void saveScreen(const QList<QWidget *> &windows, const QString &picture)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QImage image;
    if (window_manager::onRealDisplay()) {
        image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    } else {
        image = QImage(screen.size(), QImage::Format_RGB32);
        image.fill(QColor(0, 128, 128));
        // Local to this block so that painting has ended before the image is saved. Windows are
        // painted in list order, so a later one covers an earlier one.
        QPainter painter(&image);
        for (QWidget *window : windows) {
            painter.drawPixmap(window->geometry().topLeft() - screen.topLeft(), window->grab());
            painter.setPen(QPen(Qt::yellow, 2));
            painter.drawRect(window->frameGeometry().translated(-screen.topLeft()).adjusted(0, 0, -1, -1));
        }
    }
    const QString dir = QStringLiteral(FILIAL_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    // The prefix keeps pictures from a real display from overwriting the drawn ones.
    EXPECT_TRUE(image.save(dir + QLatin1Char('/') + (window_manager::onRealDisplay() ? QStringLiteral("wm-") : QString())
                           + picture));
}

void FinicioTest::addData(db::Database &database)
{
    auto add = [&database](int nrocur, int codcur, int codpro, const QString &estado, const QVariant &fecini,
                           const QVariant &fecfin) {
        database.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado, fecini, "
                                        "fecfin, horario) values (?, ?, ?, 12, ?, ?, ?, 'LU 10 A 12')"),
                         {nrocur, codcur, codpro, estado, fecini, fecfin});
    };
    add(1004, 101, 9, QStringLiteral("A"), QDate(2024, 5, 6), QVariant());
    add(1005, 102, 2, QStringLiteral("C"), QVariant(), QVariant());
    add(1006, 102, 2, QStringLiteral("R"), QDate(2022, 1, 10), QDate(2022, 6, 30));
    add(1007, 101, 1, QStringLiteral("X"), QDate(2021, 2, 1), QDate(2021, 3, 1));
    // These two courses follow year() and overlap from 15 to 31 March, while the rows above have
    // fixed dates or none.
    add(1008, 101, 2, QStringLiteral("A"), QDate(year(), 3, 1), QDate(year(), 3, 31));
    add(1009, 103, 1, QStringLiteral("A"), QDate(year(), 3, 15), QDate(year(), 12, 1));
}

finicio *FinicioTest::open(int level)
{
    return w = showLoggedIn<finicio>(QStringLiteral("ADMIN"), level);
}

// Shortens the timers of the backup window and runs the event loop until that window is destroyed
// or unloaded, or limitMs has passed. Reaching the limit is not reported as a failure, so the
// caller must check the outcome.
void FinicioTest::letTheBackupRun(ui::Form &progress, int limitMs)
{
    auto *window = qobject_cast<fbac *>(&progress);
    ASSERT_NE(window, nullptr);
    window->Timer1->setInterval(5);
    window->Timer2->setInterval(20);
    // Becomes null if the window is deleted while events run, which keeps the loop from touching a
    // dead object.
    QPointer<ui::Form> p(window);
    QElapsedTimer clock;
    clock.start();
    while (p && p->isLoaded() && clock.elapsed() < limitMs)
        QTest::qWait(5);
}

QList<int> FinicioTest::listed() const
{
    QList<int> numbers;
    for (int row = 0; row < w->DBGrid1->recordCount(); ++row)
        numbers << w->DBGrid1->value(row, 0).toInt();
    return numbers;
}

void FinicioTest::registerVisit(const QString &name, bool counted)
{
    ui::registerFormMaker(name, [this, name, counted]() -> ui::Form * {
        // A window already loaded under this name is returned again instead of making a second
        // one.
        if (ui::Form *loaded = ui::findForm(name))
            return loaded;
        auto *f = new fvisita(name, [this](const QString &shown) {
            // Both lists grow together, so the same index gives a window's name and the value of
            // seleccion at that moment.
            shownWindows << shown;
            handedOver << Module1::seleccion;
        });
        f->setCounted(counted);
        f->load();
        return f;
    });
}

void FinicioTest::key(QWidget *target, int k)
{
    QTest::keyClick(target, Qt::Key(k));
    settle();
}

QString FinicioTest::focusName() const
{
    // The focused widget may have no name, so the nearest named ancestor answers; without focus or
    // such an ancestor the result is empty.
    QWidget *f = QApplication::focusWidget();
    while (f && f->objectName().isEmpty())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

} // namespace finicio_test
