// The page canvas as a report sees it, through the recording canvas.
#include "platform/print/printer_canvas.h"
#include "platform/print/recording_canvas.h"
#include "support/tempdir.h"

#include <QFontInfo>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

using print::Orientation;
using print::Paper;
using print::RecordedOp;
using print::RecordingCanvas;

namespace {

// Bold and italic are left as they stand, so a canvas that has had either one turned on keeps it
// after this call. The tests below call it on a fresh canvas.
void setBodyFont(print::PageCanvas &c)
{
    c.setFontName("Arial");
    c.setFontSize(8);
    c.setUnderline(false);
}

} // namespace

// QFont::family() would only give back the name asked for. QFontInfo, taken from the painter,
// tells which font was really matched on this device, so the test depends on the fonts installed
// where it runs.
TEST(PageCanvas, ArialResolvesToLiberationSansOnThePrinter)
{
    // Layouts measured in "Arial" need Arial's metrics, which Liberation Sans has.
    auto printer = print::makePdfPrinter();
    TestDir dir;
    // The output name has to be set before the painter is constructed, since that starts the print
    // job. On leaving, the locals go in reverse order, so the painter ends its job while the
    // folder and the printer still exist.
    printer->setOutputFileName(dir.file("probe.pdf"));
    QPainter painter(printer.get());
    QFont font("Arial");
    font.setPointSizeF(8);
    painter.setFont(font);
    EXPECT_EQ(painter.fontInfo().family(), "Liberation Sans");
    // The painter holds its own copy of the font, so the bold one has to be set again. Bold is
    // matched as a face of its own and could fall to another family even where the regular face is
    // right.
    font.setBold(true);
    painter.setFont(font);
    EXPECT_EQ(painter.fontInfo().family(), "Liberation Sans");
    EXPECT_TRUE(painter.fontInfo().bold());
}

TEST(PageCanvas, PrintedTextStandsAtThePositionAndMovesOneLineDown)
{
    RecordingCanvas c;
    setBodyFont(c);
    c.setCurrentX(12);
    c.setCurrentY(18);
    c.printText("Sucursal Centro");
    // The advance is asked of the canvas, not written as a number, so the checks below hold for
    // whatever metrics the font has.
    const double line = c.textHeight();
    EXPECT_DOUBLE_EQ(c.currentX(), 0);
    EXPECT_DOUBLE_EQ(c.currentY(), 18 + line);

    const auto texts = c.recording().ofKind(RecordedOp::Kind::Text);
    // ASSERT, not EXPECT: the lines below index the list, which would be out of range if no text
    // was recorded.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Sucursal Centro");
    EXPECT_DOUBLE_EQ(texts[0].x, 12);
    EXPECT_DOUBLE_EQ(texts[0].y, 18);
    EXPECT_DOUBLE_EQ(texts[0].x2, 12 + c.textWidth("Sucursal Centro"));
    EXPECT_EQ(texts[0].fontName, "Arial");
    EXPECT_DOUBLE_EQ(texts[0].fontSize, 8);
    EXPECT_EQ(texts[0].page, 1);

    // The next print continues at the left edge, one line lower.
    c.printText("segunda");
    EXPECT_DOUBLE_EQ(c.recording().ops.back().x, 0);
    EXPECT_DOUBLE_EQ(c.recording().ops.back().y, 18 + line);
}

TEST(PageCanvas, BodyFontLineFitsFortyThreeRowsAPage)
{
    // The list reports print rows every 5 mm from y 42 and break the page when
    // the position left by a row is at 255 or lower: 43 rows a page as long
    // as a line of the 8-point body font is 3 mm or more and under 8 mm.
    RecordingCanvas c;
    setBodyFont(c);
    // Row n stands at 37 + 5n. After row 42, at 247, the loop must go on, so 247 + line has to
    // stay under 255; after row 43, at 252, it must stop, so 252 + line has to reach 255. Those
    // two give the bounds of 8 and 3.
    const double line = c.textHeight();
    EXPECT_GE(line, 3.0);
    EXPECT_LT(line, 8.0);

    c.setCurrentY(37);
    double rowY = 37;
    int rows = 0;
    while (c.currentY() < 255) {
        // The row's position is kept apart from the canvas's, because printText moves the canvas
        // down by the font's line and not by the 5 mm between rows.
        rowY += 5;
        c.setCurrentX(12);
        c.setCurrentY(rowY);
        c.printText(QString::number(rows + 1));
        ++rows;
    }
    EXPECT_EQ(rows, 43);
    EXPECT_DOUBLE_EQ(c.recording().ops.back().y, 252);
}

TEST(PageCanvas, MeasuresTextWidthAndHeightAtTheCurrentFont)
{
    RecordingCanvas c;
    setBodyFont(c);
    const double w8 = c.textWidth("Listado de Alumnos");
    EXPECT_GT(w8, 20);
    EXPECT_LT(w8, 35);
    EXPECT_DOUBLE_EQ(c.textWidth(""), 0);

    c.setFontSize(16);
    // The tolerance is a hundredth of the 8-point width, half a percent of the doubled one: for a
    // w8 of 30, the width must be within 0.3 of 60.
    EXPECT_NEAR(c.textWidth("Listado de Alumnos"), 2 * w8, 0.01 * w8);
    c.setBold(true);
    // The size is still 16 here, so any width past the doubled one comes from the bold face.
    EXPECT_GT(c.textWidth("Listado de Alumnos"), 2 * w8);

    // Several lines: the widest line, one line advance per line.
    EXPECT_DOUBLE_EQ(c.textWidth("ab\nabcd\nabc"), c.textWidth("abcd"));
    EXPECT_DOUBLE_EQ(c.textHeight("a\nb\nc"), 3 * c.textHeight("a"));
    // An empty text has no width but still takes the height of a line.
    EXPECT_DOUBLE_EQ(c.textHeight(""), c.textHeight("x"));
    EXPECT_GT(c.ascent(), 0);
    EXPECT_LT(c.ascent(), c.textHeight());
}

TEST(PageCanvas, LinesAndBoxesLeaveThePositionAtTheirSecondPoint)
{
    RecordingCanvas c;
    c.line(10, 15, 198, 15);
    EXPECT_DOUBLE_EQ(c.currentX(), 198);
    EXPECT_DOUBLE_EQ(c.currentY(), 15);
    // lineTo draws from the current position, which the line above left at 198, 15. Without this
    // reset the second line would start there and not at 10, 15.
    c.setCurrentX(10);
    c.setCurrentY(15);
    c.lineTo(10, 270);
    EXPECT_DOUBLE_EQ(c.currentY(), 270);
    c.box(145, 75, 185, 115);
    c.box(20, 20, 30, 25, true);
    EXPECT_DOUBLE_EQ(c.currentX(), 30);
    EXPECT_DOUBLE_EQ(c.currentY(), 25);

    const auto lines = c.recording().ofKind(RecordedOp::Kind::Line);
    // line and lineTo are both recorded as Line, in the order drawn, so index 1 is the one from
    // lineTo.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[1].x, 10);
    EXPECT_DOUBLE_EQ(lines[1].y, 15);
    EXPECT_DOUBLE_EQ(lines[1].x2, 10);
    EXPECT_DOUBLE_EQ(lines[1].y2, 270);
    const auto boxes = c.recording().ofKind(RecordedOp::Kind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(boxes[0].filled);
    EXPECT_DOUBLE_EQ(boxes[0].x2, 185);
    EXPECT_TRUE(boxes[1].filled);
}

TEST(PageCanvas, PaperAndOrientationGivePageAndPrintableSize)
{
    struct Case
    {
        Paper paper;
        Orientation orientation;
        double width;
        double height;
    };
    const Case cases[] = {
        {Paper::A4, Orientation::Portrait, 210, 297},
        {Paper::A4, Orientation::Landscape, 297, 210},
        {Paper::Letter, Orientation::Portrait, 215.9, 279.4},
        {Paper::Legal, Orientation::Landscape, 355.6, 215.9},
    };
    for (const Case &k : cases) {
        // A new canvas for each case, so no paper or orientation carries over. Landscape swaps the
        // sides: A4's 210 by 297 becomes 297 by 210.
        RecordingCanvas c;
        c.setPaper(k.paper);
        c.setOrientation(k.orientation);
        EXPECT_NEAR(c.pageSize().width(), k.width, 1e-9);
        EXPECT_NEAR(c.pageSize().height(), k.height, 1e-9);
        // The PDF printer has no unprintable margins.
        EXPECT_NEAR(c.printableWidth(), k.width, 0.01);
    }
    // The traditional paper and orientation codes.
    EXPECT_EQ(static_cast<int>(Paper::A4), 9);
    EXPECT_EQ(static_cast<int>(Orientation::Landscape), 2);
}

TEST(PageCanvas, NewPageCountsPagesAndEndDocStartsOver)
{
    RecordingCanvas c;
    EXPECT_EQ(c.page(), 1);
    c.printText("uno");
    c.newPage();
    EXPECT_EQ(c.page(), 2);
    c.setOrientation(Orientation::Landscape);
    c.printText("dos");
    EXPECT_TRUE(c.endDoc());
    EXPECT_EQ(c.page(), 1);
    EXPECT_DOUBLE_EQ(c.currentY(), 0);

    const auto &ops = c.recording().ops;
    // Text, new page, text, end: setting the orientation adds no entry of its own but shows on the
    // text printed after it. The NewPage entry carries the number of the page it opens, 2. Ending
    // the document leaves the recording in place.
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[1].kind, RecordedOp::Kind::NewPage);
    EXPECT_EQ(ops[1].page, 2);
    EXPECT_EQ(ops[2].page, 2);
    EXPECT_EQ(ops[2].orientation, Orientation::Landscape);
    EXPECT_EQ(ops[3].kind, RecordedOp::Kind::EndDoc);
    EXPECT_EQ(c.recording().documents(), 1);

    // A document with no output sends nothing.
    EXPECT_TRUE(c.endDoc());
    // endDoc gives true here as well, so the unchanged count is what shows that no second document
    // was made.
    EXPECT_EQ(c.recording().documents(), 1);
}

TEST(PageCanvas, PicturesAreScaledIntoTheirBox)
{
    TestDir dir;
    QImage photo(30, 60, QImage::Format_RGB32);
    photo.fill(Qt::darkGray);
    ASSERT_TRUE(photo.save(dir.file("001000123.jpg"), "JPEG"));

    RecordingCanvas c;
    EXPECT_TRUE(c.drawPictureFile(dir.file("001000123.jpg"), 145, 75, 40, 40));
    const auto pictures = c.recording().ofKind(RecordedOp::Kind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_DOUBLE_EQ(pictures[0].x, 145);
    EXPECT_DOUBLE_EQ(pictures[0].y, 75);
    // The recorded corners are those of the whole box, 145 + 40 and 75 + 40, although the 30 by 60
    // picture has other proportions. Its own size in pixels is kept apart in pictureSize.
    EXPECT_DOUBLE_EQ(pictures[0].x2, 185);
    EXPECT_DOUBLE_EQ(pictures[0].y2, 115);
    EXPECT_EQ(pictures[0].pictureSize, QSize(30, 60));
    EXPECT_EQ(pictures[0].text, dir.file("001000123.jpg"));
}

TEST(PageCanvas, UnreadablePictureIsAnErrorAndPrintsNothing)
{
    TestDir dir;
    QFile bad(dir.file("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    // Closing writes out what QFile still buffers, so the canvas finds the text in the file and
    // not an empty file.
    bad.close();

    RecordingCanvas c;
    const struct
    {
        QString path;
        QString error;
    } cases[] = {
        {dir.file("missing.jpg"),
         QStringLiteral("No se puede leer la imagen %1: el archivo no existe").arg(dir.file("missing.jpg"))},
        {dir.file("bad.jpg"),
         QStringLiteral("No se puede leer la imagen %1: no es una imagen en un formato conocido")
             .arg(dir.file("bad.jpg"))},
    };
    // Both failures go through the same canvas, so the second message must replace the first, and
    // the check after the loop covers the two together.
    for (const auto &p : cases) {
        EXPECT_FALSE(c.drawPictureFile(p.path, 145, 75, 40, 40));
        EXPECT_EQ(c.errorString(), p.error);
    }
    EXPECT_TRUE(c.recording().ops.empty());
}

TEST(PageCanvas, RecordingMeasuresLikeThePrinter)
{
    TestDir dir;
    auto printer = print::PrinterCanvas::forPdfFolder("PDF", dir.path());
    RecordingCanvas recorder;
    struct Font
    {
        double size;
        bool bold;
        bool italic;
        Orientation orientation;
    };
    const Font fonts[] = {{8, false, false, Orientation::Portrait},
                          {12, false, false, Orientation::Portrait},
                          {36, false, false, Orientation::Landscape},
                          {28, true, false, Orientation::Landscape},
                          {6, false, true, Orientation::Portrait}};
    const QString texts[] = {"Listado de Asistencia completo", "Página 1/2",
                             "UÑAS ESCULPIDAS", "María José Pérez Ñandú"};
    for (const Font &f : fonts) {
        // Each font sets name, size, bold, italic and orientation on both canvases, so nothing is
        // left from the font before. The casts give the list's two pointers one common type.
        for (print::PageCanvas *c : {static_cast<print::PageCanvas *>(printer.get()),
                                     static_cast<print::PageCanvas *>(&recorder)}) {
            c->setFontName("Arial");
            c->setFontSize(f.size);
            c->setBold(f.bold);
            c->setItalic(f.italic);
            c->setOrientation(f.orientation);
        }
        for (const QString &t : texts)
            EXPECT_DOUBLE_EQ(recorder.textWidth(t), printer->textWidth(t)) << t.toStdString();
        EXPECT_DOUBLE_EQ(recorder.textHeight(), printer->textHeight());
        EXPECT_DOUBLE_EQ(recorder.ascent(), printer->ascent());
        EXPECT_DOUBLE_EQ(recorder.printableWidth(), printer->printableWidth());
    }
}

TEST(RecordingPrinters, OpensListedPrintersAndKeepsTheirRecordings)
{
    print::RecordingPrinters printers({"Laser", "PDF"}, "Laser");
    EXPECT_EQ(printers.names(), QStringList({"Laser", "PDF"}));
    EXPECT_EQ(printers.defaultName(), "Laser");
    EXPECT_TRUE(printers.hasPrinters());
    // A name not in the list gives null and leaves no recording behind: the count further down is
    // 1, for "PDF" alone.
    EXPECT_EQ(printers.open("Other"), nullptr);
    {
        // The canvas is gone at the end of this block, and the recording is read after it, so a
        // recording must outlive the canvas that made it.
        auto canvas = printers.open("PDF");
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->printerName(), "PDF");
        canvas->printText("hola");
        canvas->endDoc();
    }
    ASSERT_EQ(printers.recordings().size(), 1u);
    EXPECT_EQ(printers.recordings()[0]->printer, "PDF");
    EXPECT_EQ(printers.recordings()[0]->texts(), QStringList({"hola"}));
    EXPECT_FALSE(print::RecordingPrinters({}, {}).hasPrinters());
}
