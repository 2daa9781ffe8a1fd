// A long phase of the import: the window says how far it is and keeps
// painting, its buttons are disabled, and what the user clicks meanwhile is
// dropped.
#include "fimp_test.h"

#include "exchange/lectura.h"
#include "platform/fs/cp1252.h"
#include "platform/ui/numbers.h"

#include <QTimer>

#include <chrono>
#include <thread>

using namespace fimp_test;

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// 200 000 teacher-course lines, every one good.
QByteArray manyProcurLines()
{
    QList<QByteArray> lines;
    lines.reserve(200000);
    for (int i = 0; i < 200000; ++i) {
        QByteArray l(66, ' ');
        l.replace(0, 3, QByteArray::number(1 + i % 999).rightJustified(3, '0'));
        l.replace(3, 3, QByteArray::number(1 + i / 999).rightJustified(3, '0'));
        l.replace(6, 7, "TITULAR");
        lines << l;
    }
    return cp1252::joinLines(lines);
}

} // namespace

TEST_F(FimpTest, ALongReaderKeepsTheWindowPaintingAndASecondClickDoesNothing)
{
    prepare(false);
    fake.drops[2][QStringLiteral("PROCUR.TXT")] = manyProcurLines();
    open();
    typeCodes(QStringLiteral("12"), QStringLiteral("12"));

    // Another window of the program, with a button the user clicks meanwhile.
    QWidget other;
    QPushButton otherButton(QStringLiteral("Otro"), &other);
    int otherClicks = 0;
    QObject::connect(&otherButton, &QPushButton::clicked, [&otherClicks] { ++otherClicks; });
    other.show();

    PaintCounter counter;
    QStringList statuses;
    int paintsWhileReading = -1;
    bool buttonsDisabled = false;
    bool clicked = false;              // the clicks below ran
    bool clickedWhileReading = false;  // ... before the reader ended: events were processed
    readers.insert(QStringLiteral("importaProcur"), [&](fimp_secuencia::Contexto &c, const fimp_secuencia::Paso &paso) {
        buttonsDisabled = !w->command1[0]->isEnabled() && !w->Command2->isEnabled() && !w->Text1[0]->isEnabled();
        // While the reader reads: the user clicks "Iniciar" again, "Cancelar",
        // the other window's button, and presses Esc.
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(w->command1[0], Qt::LeftButton);
            QTest::mouseClick(w->Command2, Qt::LeftButton);
            QTest::mouseClick(&otherButton, Qt::LeftButton);
            QTest::keyClick(w->Text1[0], Qt::Key_Escape);
            clicked = true;
        });
        w->Label1[0]->installEventFilter(&counter);
        // The reading lasts a second at least, whatever the build's speed:
        // record n is not done before n times 5 µs have passed, so the count
        // is due several times while it reads.
        const auto start = std::chrono::steady_clock::now();
        qint64 records = 0;
        const lectura::AvanceEn paced([&records, start, told = lectura::avanceEnCurso()] {
            told();
            if (++records % 1000 == 0)
                std::this_thread::sleep_until(start + records * std::chrono::microseconds(5));
        });
        lectura::Escritura written = paso.lee(c, paso.archivo);
        paintsWhileReading = counter.paints;
        clickedWhileReading = clicked;
        w->Label1[0]->removeEventFilter(&counter);
        statuses << w->Label1[0]->text();
        // Its 200 000 rows are not written: the phase looked at is the reading.
        Q_UNUSED(written);
        return lectura::Escritura();
    });
    expectMessages(2);
    QTest::mouseClick(w->command1[0], Qt::LeftButton);
    settle();

    EXPECT_TRUE(buttonsDisabled);
    EXPECT_TRUE(clickedWhileReading);
    EXPECT_GE(paintsWhileReading, 2);   // the status label painted as the count went on
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_TRUE(statuses.first().startsWith(res(498) + QStringLiteral("  PROCUR.TXT  ")))
        << statuses.first().toStdString();
    EXPECT_TRUE(statuses.first().endsWith(QStringLiteral("\u00A0de\u00A0") + ui::formatNumber(200000.0, QStringLiteral("#,##0"))))
        << statuses.first().toStdString();
    // One import ran, to its end; nothing clicked meanwhile ran.
    EXPECT_EQ(fake.calls, (QStringList{"FILIAL.012", "ORV902", "borra"}));
    EXPECT_EQ(Module1::datosImportados, 2);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(ui::findForm(QStringLiteral("fimp")), nullptr);   // closed by the finished import

    // Afterwards the other window answers again.
    QTest::mouseClick(&otherButton, Qt::LeftButton);
    EXPECT_EQ(otherClicks, 1);
}
