// The printer list and the QPrinter canvas, printing to the PDF printer and
// reading the result back with poppler's pdftotext.
#include "platform/print/printer_canvas.h"
#include "platform/print/printers.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using print::Orientation;
using print::SystemPrinters;

namespace {

// A PDF point is 1/72 inch and an inch is 25.4 mm, so this is about 0.353 mm; a page 595 points
// wide comes out as 209.9 mm.
constexpr double kMmPerPoint = 25.4 / 72;

// Both y values grow downwards from the top of the page, as the canvas positions do, so a test can
// compare them directly with what it passed to setCurrentY.
struct Word
{
    QString text;
    double xMin, yMin, xMax, yMax; // millimetres
};

struct PdfPage
{
    double width = 0; // millimetres
    double height = 0;
    std::vector<Word> words;
};

// The pages of a PDF with every word and its box, as pdftotext -bbox gives them.
std::vector<PdfPage> readPdf(const QString &file)
{
    // The checks here are EXPECTs because the function returns a value. When the tool fails, the
    // parsing still runs on whatever it printed, so callers check the number of pages before they
    // index the result.
    QProcess p;
    // The final "-" sends the result to standard output instead of a file beside the PDF, which
    // keeps the folder listings in the tests unaffected.
    p.start("pdftotext", {"-bbox", file, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());

    static const QRegularExpression pageRe(
        R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    static const QRegularExpression wordRe(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfPage> pages;
    // Splitting at the closing tag leaves at most one page header in each chunk, so the words
    // matched in a chunk belong to that page. The rest after the last closing tag has no header
    // and is skipped.
    for (const QString &chunk : html.split("</page>")) {
        const auto pm = pageRe.match(chunk);
        if (!pm.hasMatch())
            continue;
        PdfPage page;
        page.width = pm.captured(1).toDouble() * kMmPerPoint;
        page.height = pm.captured(2).toDouble() * kMmPerPoint;
        auto it = wordRe.globalMatch(chunk);
        while (it.hasNext()) {
            const auto m = it.next();
            // The text is the fifth group but the first member of Word, hence the order. It is
            // kept as it stands in the HTML, with no entities decoded, so the words the tests look
            // for should hold no character that HTML escapes.
            page.words.push_back({m.captured(5), m.captured(1).toDouble() * kMmPerPoint,
                                  m.captured(2).toDouble() * kMmPerPoint,
                                  m.captured(3).toDouble() * kMmPerPoint,
                                  m.captured(4).toDouble() * kMmPerPoint});
        }
        pages.push_back(page);
    }
    return pages;
}

// The whole word must match, and the first match on the page wins. The pointer leads into
// page.words, so it is valid only while the page lives and is not changed.
const Word *findWord(const PdfPage &page, const QString &text)
{
    for (const Word &w : page.words)
        if (w.text == text)
            return &w;
    return nullptr;
}

QStringList pdfFiles(const QString &folder)
{
    // Sorting by name makes the result comparable with a literal list. Hidden files are left out,
    // so a test that looks for temporary leftovers has to list the folder itself with
    // QDir::Hidden.
    return QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name);
}

// A printer list whose installed printers a test chooses.
class FakeSystemPrinters : public SystemPrinters
{
public:
    // Only the two queries to the system are replaced. The folder goes to the real base class, so
    // its own rules for adding the PDF printer and choosing the default are what the tests
    // exercise.
    FakeSystemPrinters(QStringList installed, QString systemDefault, QString pdfFolder)
        : SystemPrinters(pdfFolder)
        , installed_(std::move(installed))
        , default_(std::move(systemDefault))
    {
    }

protected:
    QStringList installedNames() const override { return installed_; }
    QString systemDefaultName() const override { return default_; }

private:
    QStringList installed_;
    QString default_;
};

} // namespace

TEST(SystemPrinters, ListsInstalledPrintersThenThePdfPrinter)
{
    // The PDF printer is listed only when a folder is set, and it becomes the default only when
    // the system has none. With Laser installed, no system default and "/pdf", the names are
    // Laser, PDF and the default is PDF; with no folder either, the default is empty.
    struct Case
    {
        QStringList installed;
        QString systemDefault;
        QString pdfFolder;
        QStringList names;
        QString defaultName;
    };
    const Case cases[] = {
        {{"Laser", "Matriz"}, "Matriz", "/pdf", {"Laser", "Matriz", "PDF"}, "Matriz"},
        {{"Laser", "Matriz"}, "Matriz", "", {"Laser", "Matriz"}, "Matriz"},
        {{"Laser"}, "", "/pdf", {"Laser", "PDF"}, "PDF"},
        {{}, "", "/pdf", {"PDF"}, "PDF"},
        {{}, "", "", {}, ""},
        {{"Laser"}, "", "", {"Laser"}, ""},
        // The configured PDF printer owns its name.
        {{"PDF", "Laser"}, "Laser", "/pdf", {"Laser", "PDF"}, "Laser"},
    };
    for (const Case &k : cases) {
        FakeSystemPrinters printers(k.installed, k.systemDefault, k.pdfFolder);
        EXPECT_EQ(printers.names(), k.names) << k.names.join(",").toStdString();
        EXPECT_EQ(printers.defaultName(), k.defaultName);
        EXPECT_EQ(printers.hasPrinters(), !k.names.isEmpty());
    }
}

TEST(SystemPrinters, OpensByDeviceName)
{
    TestDir dir;
    FakeSystemPrinters printers({}, "", dir.path());
    // A name that is not in the list gives a null canvas, not a fallback to the PDF printer, which
    // is available here.
    EXPECT_EQ(printers.open("Laser"), nullptr);
    auto canvas = printers.open("PDF");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->printerName(), "PDF");

    SystemPrinters none;
    EXPECT_EQ(none.open("PDF"), nullptr);
    // The folder is consulted when a printer is opened, so setting it after construction is enough
    // to make PDF available on the same object.
    none.setPdfFolder(dir.path());
    EXPECT_NE(none.open("PDF"), nullptr);
}

TEST(PdfPrinter, PrintsTextWhereTheCanvasPutsIt)
{
    TestDir dir;
    SystemPrinters printers(dir.path());
    auto c = printers.open("PDF");
    ASSERT_NE(c, nullptr);
    c->setPaper(print::Paper::A4);
    c->setOrientation(Orientation::Portrait);
    c->setFontName("Arial");
    c->setFontSize(8);
    c->line(10, 15, 198, 15);
    c->setCurrentX(12);
    c->setCurrentY(18);
    c->printText("Sucursal");
    c->setCurrentX(170);
    // Printing moves the current position down past the text, so the row has to be set again to
    // place a second text beside the first.
    c->setCurrentY(18);
    c->printText("Página 1/1");
    c->setFontSize(12);
    c->setUnderline(true);
    c->setCurrentX(85);
    c->setCurrentY(21);
    c->printText("Listado");
    // The width depends on the current font, so it is measured before the size goes back from 12
    // to 8 points. It is compared further down with the box found in the PDF.
    const double titleWidth = c->textWidth("Listado");
    c->setFontSize(8);
    c->setUnderline(false);
    c->setCurrentX(12);
    c->setCurrentY(100);
    c->printText("arriba\nabajo");
    // Taken while the 8-point font of the two lines is still set, so it is the advance that was
    // used between them.
    const double line = c->textHeight();
    // The position ends below the last line even though the text has no final line break: two
    // lines move it by two advances.
    EXPECT_DOUBLE_EQ(c->currentY(), 100 + 2 * line);
    EXPECT_TRUE(c->endDoc()) << c->errorString().toStdString();

    ASSERT_EQ(pdfFiles(dir.path()), QStringList({"0001.pdf"}));
    const auto pages = readPdf(dir.file("0001.pdf"));
    // Stops the test here when the page count is wrong, as pages[0] would otherwise be read from
    // an empty vector.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].width, 210, 0.5);
    EXPECT_NEAR(pages[0].height, 297, 0.5);

    const Word *branch = findWord(pages[0], "Sucursal");
    ASSERT_NE(branch, nullptr);
    EXPECT_NEAR(branch->xMin, 12, 0.5);
    // The text's top is at the position: its box starts there and is one
    // font height (8 points, about 2.8 mm) tall, not a baseline above it.
    EXPECT_NEAR(branch->yMin, 18, 0.6);
    // 8 points are 2.82 mm. The tolerance allows for the font's box being somewhat taller or
    // shorter than its nominal size.
    EXPECT_NEAR(branch->yMax - branch->yMin, 8 * kMmPerPoint, 0.6);

    // pdftotext separates words at blanks, so the single printed text "Página 1/1" is looked up as
    // two words.
    const Word *page = findWord(pages[0], "Página");
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(page->xMin, 170, 0.5);
    EXPECT_NEAR(page->yMin, 18, 0.6);
    ASSERT_NE(findWord(pages[0], "1/1"), nullptr);

    const Word *title = findWord(pages[0], "Listado");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->xMin, 85, 0.5);
    EXPECT_NEAR(title->yMin, 21, 0.8);
    EXPECT_NEAR(title->yMax - title->yMin, 12 * kMmPerPoint, 0.8);
    // The measured width is the printed width.
    EXPECT_NEAR(title->xMax - title->xMin, titleWidth, 0.3);

    // A text of two lines prints them one line advance apart.
    const Word *upper = findWord(pages[0], "arriba");
    const Word *lower = findWord(pages[0], "abajo");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NEAR(upper->yMin, 100, 0.6);
    EXPECT_NEAR(lower->yMin, 100 + line, 0.6);
    // The second line starts at the x of the first one, not at the left edge of the page.
    EXPECT_NEAR(lower->xMin, 12, 0.5);
}

TEST(PdfPrinter, EachDocumentGoesToTheNextNumberedFile)
{
    TestDir dir;
    // Files that are not numbered PDFs do not count; a numbered one is never
    // overwritten.
    for (const char *name : {"0007.pdf", "notes.txt", "informe.pdf", "0009.PDF.bak"}) {
        // 0007 is the highest number in use, so the next document must be 0008. The name
        // 0009.PDF.bak does not reserve 9, and that number is used by the second document.
        QFile f(dir.file(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    SystemPrinters printers(dir.path());
    auto c = printers.open("PDF");
    ASSERT_NE(c, nullptr);
    c->printText("primero");
    EXPECT_TRUE(c->endDoc());
    // The canvas stays usable after endDoc: the next output starts a new document with a number of
    // its own.
    c->printText("segundo");
    c->newPage();
    c->printText("tercera página");
    EXPECT_TRUE(c->endDoc());
    // A second canvas goes on numbering.
    auto other = printers.open("PDF");
    other->printText("otro");
    EXPECT_TRUE(other->endDoc());
    // Ending a document without output writes no file.
    EXPECT_TRUE(other->endDoc());

    // The canvases wrote 0008, 0009 and 0010. The absence of 0011 shows that the second endDoc on
    // the other canvas wrote nothing, though it reported success.
    EXPECT_EQ(pdfFiles(dir.path()),
              QStringList({"0007.pdf", "0008.pdf", "0009.pdf", "0010.pdf", "informe.pdf"}));
    QFile kept(dir.file("0007.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");

    EXPECT_EQ(readPdf(dir.file("0008.pdf")).size(), 1u);
    const auto second = readPdf(dir.file("0009.pdf"));
    // Only newPage separates the two texts of this document, so they must be on two pages of one
    // file and not in two files.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(findWord(second[0], "segundo"), nullptr);
    EXPECT_NE(findWord(second[1], "tercera"), nullptr);
    EXPECT_NE(findWord(readPdf(dir.file("0010.pdf"))[0], "otro"), nullptr);
}

TEST(PdfPrinter, LandscapePagesAndPictures)
{
    TestDir dir;
    QImage photo(20, 40, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    ASSERT_TRUE(photo.save(dir.file("foto.jpg"), "JPEG"));
    // The printer gets a subfolder of its own, apart from the picture. It has to be created first,
    // because a document fails when its folder does not exist.
    const QString out = dir.file("out");
    ASSERT_TRUE(QDir().mkpath(out));

    SystemPrinters printers(out);
    auto c = printers.open("PDF");
    c->setOrientation(Orientation::Landscape);
    c->setCurrentX(115);
    c->setCurrentY(21);
    c->printText("Horizontal");
    EXPECT_TRUE(c->drawPictureFile(dir.file("foto.jpg"), 145, 75, 40, 40));
    c->box(10, 15, 285, 195);
    c->box(20, 20, 25, 25, true);
    EXPECT_TRUE(c->endDoc());

    const auto pages = readPdf(dir.file("out/0001.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    // The sides of A4 are swapped, 297 wide by 210 high. No paper is set in this test, so it also
    // checks that A4 is what a new canvas uses.
    EXPECT_NEAR(pages[0].width, 297, 0.5);
    EXPECT_NEAR(pages[0].height, 210, 0.5);
    const Word *w = findWord(pages[0], "Horizontal");
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->xMin, 115, 0.5);

    QProcess images;
    images.start("pdfimages", {"-list", dir.file("out/0001.pdf")});
    ASSERT_TRUE(images.waitForFinished(30000));
    const QString list = QString::fromUtf8(images.readAllStandardOutput());
    // The expression looks for a row of the table with page 1, type image, width 20 and height 40.
    // Those are the picture's own pixels, so it must be embedded at its original resolution,
    // whatever area it covers on the page.
    EXPECT_TRUE(list.contains(QRegularExpression(R"(\n\s*1\s+\d+\s+image\s+20\s+40\s)")))
        << list.toStdString();
}

TEST(PdfPrinter, MissingFolderFailsTheDocumentAndWritesNothing)
{
    TestDir dir;
    SystemPrinters printers(dir.file("absent"));
    auto c = printers.open("PDF");
    // Opening succeeds without the folder, and the drawing calls report nothing; the failure shows
    // up only in the result of endDoc and in errorString.
    ASSERT_NE(c, nullptr);
    c->printText("nada");
    c->line(0, 0, 10, 10);
    EXPECT_FALSE(c->endDoc());
    EXPECT_EQ(c->errorString(), QStringLiteral("No existe la carpeta de la impresora PDF: %1").arg(dir.file("absent")));
    EXPECT_FALSE(QDir(dir.file("absent")).exists());
    // Looks at the parent as well, so neither the folder nor a file placed beside it goes
    // unnoticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // Once the folder exists the same canvas prints.
    ASSERT_TRUE(QDir().mkpath(dir.file("absent")));
    c->printText("ahora");
    EXPECT_TRUE(c->endDoc()) << c->errorString().toStdString();
    // The failed document used up no number and left no lasting error, so the first one that
    // succeeds is 0001.
    EXPECT_EQ(pdfFiles(dir.file("absent")), QStringList({"0001.pdf"}));
}

TEST(PdfPrinter, UnfinishedDocumentIsDiscarded)
{
    TestDir dir;
    SystemPrinters printers(dir.path());
    {
        auto c = printers.open("PDF");
        c->printText("a medias");
        // dropped without endDoc()
    }
    EXPECT_TRUE(pdfFiles(dir.path()).isEmpty());
    // Lists hidden entries too, since a document in progress is kept under a name that starts with
    // a dot and pdfFiles would not show it.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST(PdfPrinter, TheDocumentGetsItsNumberedNameOnlyOnceWrittenWhole)
{
    TestDir dir;
    SystemPrinters printers(dir.path());
    auto c = printers.open("PDF");
    c->printText("entero");
    // While it is written, the number is held by an empty file and the
    // document goes to a hidden name outside the numbering.
    const auto all = [&] {
        // Reads the folder anew at each call, so the same lambda shows the state before and after
        // endDoc.
        return QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name);
    };
    // Both files exist as soon as something is printed, before endDoc. The dot sorts before the
    // digits, which gives the order expected here.
    EXPECT_EQ(all(), QStringList({".0001.pdf.tmp", "0001.pdf"}));
    EXPECT_EQ(QFileInfo(dir.file("0001.pdf")).size(), 0);
    EXPECT_TRUE(c->endDoc()) << c->errorString().toStdString();
    EXPECT_EQ(all(), QStringList({"0001.pdf"}));
    QFile pdf(dir.file("0001.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(print::isWholePdf(pdf.readAll()));
}

// A PDF that stopped being written somewhere (a full disk), or lost a piece
// in its middle, is told from a whole one.
TEST(PdfPrinter, OnlyAWholeFileCountsAsWritten)
{
    TestDir dir;
    SystemPrinters printers(dir.path());
    auto c = printers.open("PDF");
    c->setFontName("Arial");
    for (int page = 0; page < 3; ++page) {
        // A page is added only between pages; asking for one before the first text could put an
        // empty page in front.
        if (page > 0)
            c->newPage();
        c->printText(QStringLiteral("Página %1 de un certificado de prueba").arg(page + 1));
        c->box(10, 15, 198, 280);
    }
    ASSERT_TRUE(c->endDoc()) << c->errorString().toStdString();
    QFile file(dir.file("0001.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // The cases below cut at byte 3000 and edit at fixed distances from the middle, so the file
    // has to be large enough for those edits to damage it as intended.
    ASSERT_GT(whole.size(), 4000);
    // The line break in the pattern keeps "startxref" from matching, and the 1 added steps over it
    // to the table's first letter. When nothing is found, -1 becomes 0, which the assertion below
    // refuses.
    const qsizetype xref = whole.lastIndexOf("\nxref") + 1;
    // The first object header in the second half of the file, used as the place to do damage well
    // away from both ends.
    const qsizetype middle = whole.indexOf(" 0 obj", whole.size() / 2);
    ASSERT_GT(xref, 0);
    ASSERT_GT(middle, 0);

    QByteArray noMarker = whole;
    noMarker.replace("%%EOF", "%%EOX");
    // Keeps the end marker but makes the file claim that its table is at byte 12, where there is
    // none.
    const QByteArray tableElsewhere = whole.left(whole.lastIndexOf("startxref")) + "startxref\n12\n"
                                      + whole.mid(whole.lastIndexOf("%%EOF"));
    QByteArray pieceMissing = whole;
    // Takes 100 bytes out ahead of the object, so what follows no longer lies at the offsets in
    // the table. The case adds 100 blanks at the end, which restores the file's length and leaves
    // it no clue to the loss.
    pieceMissing.remove(middle - 200, 100);
    QByteArray objectOverwritten = whole;
    // " 0 obj" has 6 characters; starting 2 before it, the 8 zero bytes cover it and the end of
    // the object's number. The length is unchanged, so the other offsets still hold and only this
    // header is wrong.
    objectOverwritten.replace(middle - 2, 8, QByteArray(8, '\0'));
    QByteArray tableCut = whole;
    // An entry of the table takes 20 bytes, so the table loses one entry's length while the rest
    // of the file stays intact.
    tableCut.remove(xref + 30, 20);

    const struct { const char *name; QByteArray content; bool whole; } cases[] = {
        {"whole", whole, true},
        {"with a line end after the marker", whole + "\r\n", true},
        {"empty", QByteArray(), false},
        {"cut before its end", whole.left(whole.size() - 8), false},
        {"cut in half", whole.left(whole.size() / 2), false},
        {"cut at 3000 bytes", whole.left(3000), false},
        {"without the end marker", noMarker, false},
        {"pointing at no table", tableElsewhere, false},
        {"missing a piece in the middle", pieceMissing + QByteArray(100, ' '), false},
        {"an object header overwritten", objectOverwritten, false},
        {"an entry of the table missing", tableCut, false},
        {"not a PDF", QByteArray("hola\n%%EOF\n"), false},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print::isWholePdf(k.content), k.whole) << k.name;
}
