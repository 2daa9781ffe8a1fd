// The reading of a head-office file of records (platform/fs/cp1252.h): it
// gives exactly the file's records, or tells the lines it cannot read and
// gives none of their bytes. Checked against the reading by the guarantee's
// own words (support/record_reference.cpp), on the shapes users sent and
// on files drawn at random with the records each was made of
// (support/record_files.h), judged through the readers' own rules.
//
// FILIAL_RECORD_FILES (how many files of each drawing) and
// FILIAL_RECORD_FILES_SEED (a number) draw other files for a longer run:
//   FILIAL_RECORD_FILES=200000 FILIAL_RECORD_FILES_SEED=7 test_platform_fs --gtest_filter=RecordFiles.*
#include "platform/fs/cp1252.h"
#include "support/record_files.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <tuple>
#include <string>
#include <utility>

namespace {

using cp1252::Told;
using record_files::Item;

qint64 fromEnvironment(const char *name, qint64 otherwise)
{
    const char *value = std::getenv(name);
    return value && *value ? std::strtoll(value, nullptr, 10) : otherwise;
}

std::string describe(const QList<Item> &items)
{
    std::string s;
    for (const Item &i : items)
        s += " [" + std::to_string(i.start) + "," + std::to_string(i.end) + " told " + std::to_string(int(i.told))
             + (i.repeat ? " x" + std::to_string(i.repeat) : "") + "]";
    return s;
}

// The lines of a content as the program reads them, and whether each is told.
QList<std::pair<QByteArray, Told>> lines(const QByteArray &content, const cp1252::RecordLayout &layout)
{
    QList<std::pair<QByteArray, Told>> r;
    cp1252::LineReader reader(content, layout);
    QByteArrayView line;
    Told told;
    while (reader.next(&line, &told))
        r.append({line.toByteArray(), told});
    return r;
}

} // namespace

// Records of eight positions whose first two hold a whole number: the file's
// records, wherever another reading would read them otherwise than the
// layout allows, and the lines two readings the layout keeps read apart,
// told.
TEST(RecordFiles, AreReadWholeOrToldLineByLine)
{
    const cp1252::RecordLayout layout{8, {{1, 2}}};
    constexpr Told no = Told::No;
    constexpr Told unclear = Told::Unclear;
    const struct
    {
        const char *name;
        QByteArray content;
        QList<std::pair<QByteArray, Told>> lines;
    } cases[] = {
        {"crlf", "11ABCDEF\r\n22GHIJKL\r\n", {{"11ABCDEF", no}, {"22GHIJKL", no}}},
        {"crlf, an lf typed in a short field", "11AB\nCD\r\n22GH\r\n", {{"11AB\nCD", no}, {"22GH", no}}},
        {"crlf, a cr typed in a short field", "11AB\rCD\r\n22GH\r\n", {{"11AB\rCD", no}, {"22GH", no}}},
        {"crlf, an lf typed before a key's digits", "00XY\r\n11AB\n33\r\n22GH\r\n",
         {{"00XY", no}, {"11AB\n33", no}, {"22GH", no}}},
        {"lf, a cr typed in a field", "11AB\rCD\n22GH\n", {{"11AB\rCD", no}, {"22GH", no}}},
        {"cr, an lf typed in a field", "11AB\nCD\r22GH\r", {{"11AB\nCD", no}, {"22GH", no}}},
        {"crlf, longer lines, an lf typed", "11AB\nCDEFGH XYZ\r\n22GHIJKL\r\n",
         {{"11AB\nCDEFGH XYZ", no}, {"22GHIJKL", no}}},
        {"lf, longer lines, the last ending cr", "11ABCDEFxyz\n22GHIJKLxyz\n33MNOPQRxyz\r",
         {{"11ABCDEFxyz", no}, {"22GHIJKLxyz", no}, {"33MNOPQRxyz", no}}},
        {"lf, an empty line", "11AB\n\n22CD\n", {{"11AB", no}, {"", no}, {"22CD", no}}},
        {"lf, an empty line, one line ending crlf", "11ABCDEF\n\n22GHIJKL\r\n33MNOPQR\n",
         {{"11ABCDEF", no}, {"", no}, {"22GHIJKL", no}, {"33MNOPQR", no}}},
        {"an end mark after the last line", "11AB\r\n22CD\r\n\x1A", {{"11AB", no}, {"22CD", no}}},
        {"an end mark after a last line without its end", "11AB\r\n22CD\x1A", {{"11AB", no}, {"22CD", no}}},
        {"records one after another", "11ABCDEF22GHIJKL33MNOPQR\r\n",
         {{"11ABCDEF22GHIJKL33MNOPQR", Told::RunTogether}}},
        {"text past a record that no key begins", "11ABCDEFxyzabcde\r\n", {{"11ABCDEFxyzabcde", no}}},
        {"utf-8's byte-order mark", "\xEF\xBB\xBF" "11AB\r\n22CD\r\n",
         {{"\xEF\xBB\xBF" "11AB", Told::NotThisCodePage}, {"22CD", Told::NotThisCodePage}}},
        {"crlf, the last line without its end holding an lf", "11AB\r\n22C\nD", {{"11AB", no}, {"22C\nD", no}}},
        {"one line without its end, an lf in it", "11A\nB", {{"11A", no}, {"B", no}}},
        {"cr cr lf", "11AB\r\r\n22CD\r\r\n", {{"11AB", no}, {"22CD", no}}},
        {"a crlf file copied with every cr doubled, an empty line", "11AB\r\r\n\r\r\n22CD\r\r\n",
         {{"11AB", no}, {"", no}, {"22CD", no}}},
        {"records one after another, then an empty line", "11ABCDEF22GHIJKL\r\n\r\n33MNOPQR\r\n",
         {{"11ABCDEF22GHIJKL", Told::RunTogether}, {"", no}, {"33MNOPQR", no}}},
        {"crlf, a stray lf among the blanks past a record", "11ABCDEF       \n \r\n22GHIJKL\r\n",
         {{"11ABCDEF       \n ", no}, {"22GHIJKL", no}}},
        {"lf, a bad record among good ones", "11AB\n  CD\n1 2E\n33FG\n",
         {{"11AB", no}, {"  CD", no}, {"1 2E", no}, {"33FG", no}}},
        {"only line ends", "\r\n\r\n", {{"", no}, {"", no}}},
        {"crlf, an empty line at the end", "11AB\r\n22CD\r\n\r\n", {{"11AB", no}, {"22CD", no}, {"", no}}},
        {"a blank line", "11AB\r\n        \r\n22CD\r\n", {{"11AB", no}, {"        ", no}, {"22CD", no}}},
        {"lf, empty lines before the first line", "\n\n11ABCDEF\n22GHIJKL\n",
         {{"", no}, {"", no}, {"11ABCDEF", no}, {"22GHIJKL", no}}},
        // Shorter lines within one record: a CR typed before a key, or a
        // last line ending otherwise (a stray after it).
        {"lf, shorter lines within one record, the last ending cr", "11A\n22B\r", {{"11A", no}, {"22B", no}}},
        // Or a first line ending otherwise, or an LF typed before a key's
        // digits: two readings weigh within the margin.
        {"crlf, an lf typed before a key's digits in the first record", "11AB\n33\r\n22GHI\r\n",
         {{"11AB", unclear}, {"33", unclear}, {"22GHI", no}}},
        {"empty", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(c.content, layout), c.lines);
        EXPECT_EQ(record_files::readByTheProgram(c.content, layout),
                  record_files::readByTheGuarantee(c.content, layout));
    }
}

// The shapes users sent, by the layouts of their files: each read as its
// lines were written, whole; or, where no reading is sure, told, never a
// record cut and its tail stored.
TEST(RecordFiles, TheShapesUsersSentAreReadAsWritten)
{
    const cp1252::RecordLayout students{684, {{1, 6}}};
    const cp1252::RecordLayout courses{740, {{1, 3}}};
    const cp1252::RecordLayout counters{9, {{2, 2}, {4, 6}}};
    constexpr Told no = Told::No;
    QByteArray bad = record_files::student(346);
    bad.replace(0, 6, "0 0346");
    QByteArray crlfThenLf;
    QList<std::pair<QByteArray, Told>> crlfThenLfLines;
    for (int n : {340, 341, 345, 346, 347, 348, 349, 350, 351, 352}) {
        const QByteArray r =
            n == 345 ? record_files::student(n, 684, "VER NOTA\n4601339 TEL") : record_files::student(n);
        crlfThenLf += r + (n <= 347 ? "\r\n" : "\n");
        crlfThenLfLines.append({r, no});
    }
    const QByteArray course1 = "001DESCRIPCION UNO                  LINEA A\nLINEA B\nLINEA C\nLINEA D\nLINEA E   S";
    const QByteArray course2 = "002DESCRIPCION DOS                  UNA SOLA LINEA  S";
    const QByteArray overEmpty = record_files::student(345, 684, "VER NOTA\n\n4601339 TEL");
    const struct
    {
        const char *name;
        cp1252::RecordLayout layout;
        QByteArray content;
        QList<std::pair<QByteArray, Told>> lines;
    } cases[] = {
        {"an LF file whose last line, a bad code, ends CR LF", students,
         record_files::student(345, 624) + "\n" + bad + "\r\n", {{record_files::student(345, 624), no}, {bad, no}}},
        {"an LF file, an empty line, the last line ending CR LF", students,
         record_files::student(345, 624) + "\n\n" + record_files::student(347, 624) + "\r\n",
         {{record_files::student(345, 624), no}, {"", no}, {record_files::student(347, 624), no}}},
        {"an LF file, an empty line ending CR LF", students,
         record_files::student(345, 624) + "\n" + record_files::student(346, 624) + "\n\r\n" + record_files::student(347, 624) + "\r\n",
         {{record_files::student(345, 624), no}, {record_files::student(346, 624), no}, {"", no}, {record_files::student(347, 624), no}}},
        {"CR LF lines, a phone typed after an LF, then lines added ending LF", students, crlfThenLf,
         crlfThenLfLines},
        {"a remark over an empty line, then lines ending LF", students,
         overEmpty + "\r\n" + record_files::student(346) + "\n" + record_files::student(347) + "\n",
         {{overEmpty, no}, {record_files::student(346), no}, {record_files::student(347), no}}},
        {"a CR before a CR LF, the last line ending CR", students, record_files::student(345, 624) + "\r\r\n" + record_files::student(346) + "\r",
         {{record_files::student(345, 624), no}, {record_files::student(346), no}}},
        {"counters, LFs typed past the record", counters, "A99000100A\nB\nC\r\nB01000007\r\n",
         {{"A99000100A\nB\nC", no}, {"B01000007", no}}},
        {"two courses, four LFs typed in the first's description", courses, course1 + "\r\n" + course2 + "\r\n",
         {{course1, no}, {course2, no}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(c.content, c.layout), c.lines);
        EXPECT_EQ(record_files::readByTheProgram(c.content, c.layout),
                  record_files::readByTheGuarantee(c.content, c.layout));
    }
}

// Files drawn at random, of the random test's families and as a branch gets
// them: the program reads each as the guarantee's words read it; judged by
// the records it was made of, each is read whole, or told, or (where its
// bytes read better otherwise) read otherwise, and those stay few. A file
// no other reading of whose bytes departs as little from a plain file is
// read whole, and one that must be told is told.
TEST(RecordFiles, EveryDrawnFileIsReadByItsGuarantee)
{
    const qint64 files = fromEnvironment("FILIAL_RECORD_FILES", 4000);
    const quint64 seed = quint64(fromEnvironment("FILIAL_RECORD_FILES_SEED", 20261218));
    struct Count
    {
        qint64 files = 0, whole = 0, told = 0, wrong = 0;
    };
    const struct
    {
        const char *name;
        int drawing;        // 0: the random test's; 1: as a branch gets them; 2: harder ones
        double mostWrong;   // the share of files silently wrong it stays under
    } drawings[] = {{"the random test's", 0, 0.025}, {"as a branch gets them", 1, 0.025}, {"harder", 2, 0.12}};
    for (const auto &drawing : drawings) {
        SCOPED_TRACE(drawing.name);
        std::mt19937_64 random(seed + quint64(drawing.drawing));
        Count all;
        Count family[record_files::kFamilies];
        std::vector<std::string> faults;
        for (qint64 k = 0; k < files; ++k) {
            const record_files::Reader &reader =
                record_files::readers()[std::size_t(k) % record_files::readers().size()];
            const cp1252::RecordLayout &layout = reader.layout;
            const record_files::Drawn drawn = drawing.drawing == 0 ? record_files::draw(random, layout)
                                              : record_files::drawAsABranchGetsIt(random, layout, drawing.drawing == 2);
            const QList<Item> items = record_files::readByTheProgram(drawn.content, layout);
            const QList<Item> everyRule =
                record_files::readByTheProgram(drawn.content, layout, cp1252::LineReader::Path::EveryRule);
            const QList<Item> words = record_files::readByTheGuarantee(drawn.content, layout);
            const record_files::Verdict verdict = record_files::judge(drawn, items, reader);
            std::string fault;
            if (items != words)
                fault = "read otherwise than by the guarantee's words:" + describe(items) + " where they read"
                        + describe(words);
            else if (everyRule != items)
                fault = "read every way from the start otherwise than as its lines come:" + describe(everyRule);
            else if (drawn.plainReading && !verdict.whole)
                fault = "a file no other reading of which departs as little from a plain file, told:"
                        + describe(items);
            else if (drawn.mustTell && verdict.whole)
                fault = "tells nothing";
            auto count = [&](Count &c) {
                ++c.files;
                c.whole += verdict.fault.empty() && verdict.whole;
                c.told += verdict.fault.empty() && !verdict.whole;
                c.wrong += !verdict.fault.empty();
            };
            count(all);
            for (int f = 0; f < record_files::kFamilies; ++f)
                if (drawn.families & (1u << f))
                    count(family[f]);
            if (!fault.empty() && faults.size() < 10)
                faults.push_back("file " + std::to_string(k) + " (" + reader.file + ", " + drawn.shape + "): " + fault
                                 + "\n    " + record_files::shown(drawn.content, 400));
        }
        std::printf("[ files    ] %s, seed %llu\n", drawing.name, (unsigned long long)seed);
        auto line = [](const char *name, const Count &c) {
            if (c.files > 0)
                std::printf("[ files    ] %-18s %6lld: %6lld whole, %5lld told, %4lld silently wrong\n", name,
                            qlonglong(c.files), qlonglong(c.whole), qlonglong(c.told), qlonglong(c.wrong));
        };
        line("every file", all);
        for (int f = 0; f < record_files::kFamilies; ++f)
            line(record_files::familyName(f), family[f]);
        std::fflush(stdout);
        std::string list;
        for (const std::string &f : faults)
            list += f + "\n";
        EXPECT_TRUE(faults.empty()) << "seed " << seed << ":\n" << list;
        EXPECT_LT(double(all.wrong), drawing.mostWrong * double(files));
        EXPECT_GT(all.whole, files / 2);
        EXPECT_GT(all.told, 0);
    }
}

// A file of CR LF lines read as they come, until a line end of another
// kind far into it: the lines given before are those every rule reads, and
// the rest is read as every rule reads it, whatever comes where.
TEST(RecordFiles, CrLfLinesAsTheyComeAreTheLinesEveryRuleReads)
{
    const cp1252::RecordLayout layout{12, {{1, 3}}};
    QByteArray lines;
    for (int i = 0; i < 500; ++i)
        lines += QByteArray::number(100 + i % 900) + "ABC" + (i % 7 ? "DEFGHI" : "") + "\r\n" + (i % 50 ? "" : "\r\n");
    for (const QByteArray &tail : {QByteArray("123AB\nCD\r\n456EF\r\n"), QByteArray("123AB\r456CD\r"),
                                   QByteArray("123ABCDEF\n\n456GH\r\n"), QByteArray("\r123AB\r\n"),
                                   QByteArray("123AB\r\r\n456CD"), QByteArray("123AB\r\n\n")}) {
        for (const QByteArray &content : {lines + tail, tail + lines, lines.left(3000) + tail + lines.mid(3000)}) {
            SCOPED_TRACE(record_files::shown(content.right(60)));
            const QList<Item> asTheyCome = record_files::readByTheProgram(content, layout);
            EXPECT_EQ(asTheyCome, record_files::readByTheProgram(content, layout, cp1252::LineReader::Path::EveryRule));
            EXPECT_EQ(asTheyCome, record_files::readByTheGuarantee(content, layout));
        }
    }
}

// However its lines run, a file is read in time linear in its size: a file
// of alternating line ends, every line of which two readings read apart,
// long or short, is read as the guarantee's words read it, and the long one
// line for line as the short one repeated.
TEST(RecordFiles, AFileOfAlternatingLineEndsIsReadInOnePassAsAShortOne)
{
    const cp1252::RecordLayout layout{8, {{1, 2}}};
    for (const char *line : {"12\r34\n", "11AB\r22CD\n", "11AB\n22CD\r", "11AB\r22CD\n33EF\r\n"}) {
        SCOPED_TRACE(record_files::shown(line));
        QByteArray shortFile, longFile;
        for (int i = 0; i < 40; ++i)
            shortFile += line;
        for (int i = 0; i < 200000; ++i)
            longFile += line;
        const QList<Item> shortItems = record_files::readByTheProgram(shortFile, layout);
        EXPECT_EQ(shortItems, record_files::readByTheGuarantee(shortFile, layout));
        QElapsedTimer timer;
        timer.start();
        const QList<Item> longItems = record_files::readByTheProgram(longFile, layout);
        // (Seconds where it took a fraction of one: no reading of it
        // quadratic in its lines would end.)
        EXPECT_LT(timer.elapsed(), 20000);
        // Past the first ten and before the last ten repeats, each repeat
        // reads as the short file's middle does.
        const qsizetype repeat = qsizetype(std::strlen(line));
        auto inRepeat = [&](const QList<Item> &items, qsizetype r) {
            QList<Item> in;
            for (const Item &i : items)
                if (i.start >= r * repeat && i.start < (r + 1) * repeat)
                    in << Item{i.start - r * repeat, i.end - r * repeat, i.told, i.repeat};
            return in;
        };
        for (qsizetype r : {qsizetype(10), qsizetype(100000), qsizetype(199989)})
            EXPECT_EQ(inRepeat(longItems, r), inRepeat(shortItems, 20)) << "repeat " << r;
    }
}

// A field that holds two line ends of two kinds, with blanks, digits or
// letters between them, and a record, text or blanks after: a line over both
// is read as the guarantee's words read it, whichever kind the file's lines
// end with.
TEST(RecordFiles, ALineOverTwoTypedLineEndsIsReadByTheGuarantee)
{
    const cp1252::RecordLayout layout{12, {{1, 2}}};
    for (const char *own : {"\r\n", "\n", "\r"})
        for (const char *first : {"\r", "\n"})
            for (const char *second : {"\r", "\n", "\r\n"})
                for (const char *between : {"   ", " ", "33", "AB", " 4"})
                    for (const char *after : {"22CDEF   ", "CD", "55", "  "}) {
                        const QByteArray content = QByteArray("11A") + first + between + second + after + own
                                                   + "33GH" + own + "44IJKL" + own;
                        SCOPED_TRACE(record_files::shown(content));
                        EXPECT_EQ(record_files::readByTheProgram(content, layout),
                                  record_files::readByTheGuarantee(content, layout));
                    }
}

// Runs of millions of line feeds, in a file of one kind of line end and in
// one of two: the reading ends, in time linear in the file, and gives every
// line feed as an empty line where the file has it and the records in their
// order, as it reads the same file with a run of three.
TEST(RecordFiles, ARunOfMillionsOfLineEndsIsReadAsARunOfThree)
{
    const cp1252::RecordLayout layout{66, {{1, 6}}};
    const struct
    {
        const char *name;
        QByteArray before, after;
    } cases[] = {
        {"LFs, between two records ending LF", "000001ALFA\n", "000002BETA\n"},
        {"LFs, after a record ending CR LF", "000001ALFA\r\n", "000002BETA\r\n"},
        {"LFs, before a first line ending CR", "", "000001ALFA\r000002BETA\n000003GAMA\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto readWith = [&](qsizetype run) {
            qint64 empties = 0;
            qint64 told = 0;
            QList<QByteArray> records;
            const QByteArray content = c.before + QByteArray(run, '\n') + c.after;
            cp1252::LineReader reader(content, layout);
            QByteArrayView line;
            Told t;
            while (reader.next(&line, &t)) {
                if (line.isEmpty())
                    ++empties;
                else
                    records << line.toByteArray();
                told += t != Told::No;
            }
            return std::make_tuple(empties, records, told);
        };
        QElapsedTimer timer;
        timer.start();
        const auto [longEmpties, longRecords, longTold] = readWith(24'000'000);
        EXPECT_LT(timer.elapsed(), 60000);
        const auto [shortEmpties, shortRecords, shortTold] = readWith(3);
        EXPECT_EQ(longRecords, shortRecords);
        EXPECT_EQ(longEmpties, 24'000'000);
        EXPECT_EQ(longTold, 0);
    }
}
