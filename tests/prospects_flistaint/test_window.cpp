// The availability listing window: opening from the prospects window, the
// header sort, the print hand-over, closing, and its layout.
#include "flistaint_test.h"

#include "platform/print/recording_canvas.h"
#include "printing/printing_test.h"
#include "prospects/fintcur.h"
#include "support/layout_check.h"

#include <QApplication>

TEST_F(FlistaintTest, OpensFromTheProspectsWindowCountedAndCaptioned)
{
    auto *prospects = showLoggedIn<fintcur>(QStringLiteral("ADMIN"), 1);
    // Taken once the prospects window is up, so the difference of 1 further down is the listing
    // alone.
    const int before = Module1::ventanasAbiertas;
    QTest::mouseClick(prospects->command1[4], Qt::LeftButton);
    settle();
    // This test doesn't go through `open()`, so it has to set the fixture's `w` itself.
    w = ui::loadedForm<flistaint>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Module1::ventanasAbiertas, before + 1);
    EXPECT_TRUE(w->windowTitle().startsWith(res(548) + QStringLiteral(" - ")));
    EXPECT_EQ(w->cargado, 1);

    // Esc closes it and brings the prospects window back.
    w->Combo1[0]->setFocus();
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(ui::loadedForm<flistaint>(), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, before);
    EXPECT_TRUE(prospects->isVisible());
}

TEST_F(FlistaintTest, HeaderClicksSortTheSameProspects)
{
    open();
    clickHeader(1);   // telephone, ascending
    EXPECT_EQ(names(), (QStringList{QStringLiteral("ALVAREZ JUAN"), QStringLiteral("DIAZ EVA"),
                                    QStringLiteral("BRAVO ANA"), QStringLiteral("ESPINOSA RAUL")}));
    // Grid column 3 holds slot 2, since name and telephone come before the marks. Only BRAVO is
    // marked there and the order is descending, so just the first row is checked: the other three
    // are equal in that column.
    clickHeader(3);   // Monday morning T2: the marked prospect first
    EXPECT_EQ(names().first(), QStringLiteral("BRAVO ANA"));
    clickHeader(73);  // Saturday night T3 sorts like the other marks
    EXPECT_EQ(names().first(), QStringLiteral("BRAVO ANA"));
    EXPECT_EQ(w->DBGrid1->recordCount(), 4);
    // The counts and the total stay as they were.
    EXPECT_EQ(w->Label1[0]->text(), QStringLiteral("Cant. Alumnos: 4"));
    EXPECT_EQ(w->List1->count(), 77);

    clickHeader(0);
    EXPECT_EQ(names().first(), QStringLiteral("ALVAREZ JUAN"));

    // A course choice after a sort lists by name again.
    clickHeader(1);
    // The index is 0 already; choosing it again drops the telephone order, in which DIAZ would
    // come second.
    w->Combo1[0]->setListIndex(0);
    settle();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("ALVAREZ JUAN"), QStringLiteral("BRAVO ANA"),
                                    QStringLiteral("DIAZ EVA"), QStringLiteral("ESPINOSA RAUL")}));
}

TEST_F(FlistaintTest, PrintingNeedsAPrinterThenHandsTheListingOver)
{
    open();
    // The function given here supplies the printers the program sees: at this point none, and no
    // default one.
    Module1::setFuenteImpresoras([] { return std::make_unique<print::RecordingPrinters>(QStringList{}, QString()); });
    script().answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(script().messageTexts(), QStringList{res(539)});
    EXPECT_EQ(Module1::tipoImpresion, 0);

    // One printer is enough to go on, even though no default printer is named.
    Module1::setFuenteImpresoras(
        [] { return std::make_unique<print::RecordingPrinters>(QStringList{QStringLiteral("Laser")}, QString()); });
    int typeSeen = -1;
    QStringList legend;
    // Two rounds show that the print type is set again for each print, not only for the first one.
    for (int time = 0; time < 2; ++time) {
        // The handler runs while the dialog is open, the only moment at which the hand-over can be
        // observed. It writes to locals by reference, so both have to outlive the click.
        script().modal(QStringLiteral("fimpr"), [&](ui::Form &f) {
            typeSeen = Module1::tipoImpresion;
            // What the prospects list reads from the window beneath it.
            flistaint *listing = ui::loadedForm<flistaint>();
            legend = listing->leyenda();
            EXPECT_EQ(legend, lines(listing->List2));
            EXPECT_EQ(listing->DBGrid1->recordCount(), 4);
            EXPECT_EQ(listing->Combo1[0]->listIndex(), 0);
            EXPECT_EQ(listing->textoCurso(), res(588));
            // The handler must close the dialog itself, as nobody else does.
            f.unload();
        });
        QTest::mouseClick(w->command1[1], Qt::LeftButton);
        settle();
        EXPECT_EQ(typeSeen, 4) << time;
        // Back to a value no print uses, so the second round can't pass on what the first one saw.
        typeSeen = -1;
    }
    EXPECT_EQ(legend.size(), 72);
    EXPECT_TRUE(w->isVisible());
    // The printer source belongs to `Module1`, not to this fixture, so it is cleared here to keep
    // it from reaching later tests.
    Module1::setFuenteImpresoras({});
}

TEST_F(FlistaintTest, ThePrintingDialogPrintsTheListingItShows)
{
    open();
    auto printers = std::make_shared<print::RecordingPrinters>(QStringList{QStringLiteral("Laser")},
                                                                QStringLiteral("Laser"));
    // Each call returns a new wrapper around the same shared printers, so the recordings are still
    // there for the test after the dialog has gone.
    Module1::setFuenteImpresoras([printers] { return std::make_unique<printing_test::SharedPrinters>(printers); });
    script().modal(QStringLiteral("fimpr"), [](ui::Form &f) {
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("command1(1)")), Qt::LeftButton);
    });
    QTest::mouseClick(w->command1[1], Qt::LeftButton);
    settle();
    ASSERT_EQ(printers->recordings().size(), 1u);
    const print::Recording &r = *printers->recordings()[0];
    QStringList printed;
    // Picks the name column out of all printed texts by position: x 12 and y 42, 52 and so on up
    // to 162. Moving the rows of the printed list means changing these numbers too.
    for (const print::RecordedOp &op : r.ofKind(print::RecordedOp::Kind::Text))
        if (op.x == 12 && op.y >= 42 && op.y < 171 && int(op.y) % 10 == 2)
            printed << op.text;
    // Compares the order as well: the paper follows the rows as the grid shows them.
    EXPECT_EQ(printed, names());
    ASSERT_NE(r.findText(QStringLiteral("Tot. Int.: 4")), nullptr);
    EXPECT_NE(r.findText(w->leyenda().at(0)), nullptr);
    Module1::setFuenteImpresoras({});
}

TEST_F(FlistaintTest, ExitEndsTheProgram)
{
    open();
    QTest::mouseClick(w->butsalir, Qt::LeftButton);
    settle();
    // The program is ended exactly once, with code 0. By then the database is released and no form
    // is loaded, so `w` must not be touched any more.
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_EQ(Module1::baseDatos, nullptr);
    EXPECT_TRUE(ui::loadedForms().isEmpty());
}

TEST_F(FlistaintTest, LayoutIsTidy)
{
    open();
    expectTidyLayout(w, QStringLiteral("flistaint.png"));
    // Each day's heading stands over its first mark column.
    const QRect header = w->DBGrid1->headerRect(2 + 12 * 2);
    // The header rectangle is measured inside the grid's frame, the label in the window, so the
    // grid's position and frame width are added before comparing.
    const int x = w->DBGrid1->x() + w->DBGrid1->frameWidth() + header.x();
    EXPECT_EQ(w->Label2[2]->x(), x);
    EXPECT_EQ(w->Label2[2]->text(), QStringLiteral("MIERCOLES"));
}
