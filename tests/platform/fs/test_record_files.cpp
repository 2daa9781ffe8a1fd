// The reading of a head-office file of records (platform/fs/cp1252.h): it
// gives exactly the file's records, or tells the lines it cannot read and
// gives none of their bytes. Checked on files drawn at random with the
// records each was made of (support/record_files.h), against the reading by
// the guarantee's own words, and against the three readings the program
// made before, every file one of them read whole being read whole unless
// two readings the layout keeps read it differently.
//
// FILIAL_RECORD_FILES (how many files) and FILIAL_RECORD_FILES_SEED (a
// number) draw other files for a longer run:
//   FILIAL_RECORD_FILES=2000000 FILIAL_RECORD_FILES_SEED=7 test_platform_fs --gtest_filter=RecordFiles.*
#include "platform/fs/cp1252.h"
#include "support/earlier_readings.h"
#include "support/record_files.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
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
        {"crlf, an lf typed before a key's digits", "11AB\n33\r\n22GH\r\n",
         {{"11AB", unclear}, {"33", unclear}, {"22GH", no}}},
        {"crlf, whole records: the digits after a typed lf begin no shorter line", "11A\n33  \r\n22GHIJKL\r\n",
         {{"11A\n33  ", no}, {"22GHIJKL", no}}},
        {"lf, a cr typed in a field", "11AB\rCD\n22GH\n", {{"11AB\rCD", no}, {"22GH", no}}},
        {"cr, an lf typed in a field", "11AB\nCD\r22GH\r", {{"11AB\nCD", no}, {"22GH", no}}},
        {"crlf, longer lines, an lf typed", "11AB\nCDEFGH XYZ\r\n22GHIJKL\r\n",
         {{"11AB\nCDEFGH XYZ", no}, {"22GHIJKL", no}}},
        {"lf, longer lines, the last ending cr", "11ABCDEFxyz\n22GHIJKLxyz\n33MNOPQRxyz\r",
         {{"11ABCDEFxyz", no}, {"22GHIJKLxyz", no}, {"33MNOPQRxyz", no}}},
        {"lf, shorter lines within one record, the last ending cr", "11A\n22B\r", {{"11A", unclear}, {"22B", unclear}}},
        {"lf, an empty line", "11AB\n\n22CD\n", {{"11AB", no}, {"", no}, {"22CD", no}}},
        {"lf, a stray cr before a record", "11AB\n\r22CD\n", {{"11AB", no}, {"22CD", no}}},
        // Its first line alone ends otherwise: the empty lines before it are
        // still the file's, and the records keep their numbers.
        {"lf, empty lines before a first line ending cr", "\n\n11ABCDEF\r22GHIJKL\n33MNOPQR\n",
         {{"", no}, {"", no}, {"11ABCDEF", no}, {"22GHIJKL", no}, {"33MNOPQR", no}}},
        // Stray CRs among them: three empty lines, as an editor shows them,
        // not two CR LF ones and a stray.
        {"lf, stray crs among the empty lines before the first line", "\r\n\r\n\n11ABCDEF\n",
         {{"", no}, {"", no}, {"", no}, {"11ABCDEF", no}}},
        // An LF before CR LF lines, then an LF line: an empty line the third
        // line's kind comes back to, or a stray the third line takes its LF
        // again for; the two weigh within the margin.
        {"crlf, an lf before the first line, the last line ending lf", "\n11ABCDEF\r\n22GHIJKL\r\n33MNOPQR\n",
         {{"", unclear}, {"11ABCDEF", no}, {"22GHIJKL", no}, {"33MNOPQR", no}}},
        {"lf, an empty line, one line ending crlf", "11ABCDEF\n\n22GHIJKL\r\n33MNOPQR\n",
         {{"11ABCDEF", no}, {"", no}, {"22GHIJKL", no}, {"33MNOPQR", no}}},
        // Or one line of a CR LF file with two LFs typed in it, before a key.
        {"lf, an empty line, one line ending crlf, shorter lines", "11AB\n\n22CD\r\n33EF\n",
         {{"11AB", unclear}, {"", unclear}, {"22CD", unclear}, {"33EF", no}}},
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
        // An LF, a stray CR and an LF: an empty line, as an editor shows it.
        {"lf cr lf", "11AB\n\r\n22CD\n", {{"11AB", no}, {"", no}, {"22CD", no}}},
        {"a crlf file copied with every cr doubled, an empty line", "11AB\r\r\n\r\r\n22CD\r\r\n",
         {{"11AB", no}, {"", no}, {"22CD", no}}},
        {"records one after another, then an empty line", "11ABCDEF22GHIJKL\r\n\r\n33MNOPQR\r\n",
         {{"11ABCDEF22GHIJKL", Told::RunTogether}, {"", no}, {"33MNOPQR", no}}},
        {"crlf, a stray lf among the blanks past a record, the last within twice its width",
         "11ABCDEF       \n \r\n22GHIJKL\r\n", {{"11ABCDEF       \n ", no}, {"22GHIJKL", no}}},
        {"crlf, an lf after the blanks past a record at twice its width: a line end",
         "11ABCDEF        \n \r\n22GHIJKL\r\n", {{"11ABCDEF        ", no}, {" ", no}, {"22GHIJKL", no}}},
        {"lf, a bad record among good ones", "11AB\n  CD\n1 2E\n33FG\n",
         {{"11AB", no}, {"  CD", no}, {"1 2E", no}, {"33FG", no}}},
        {"only line ends", "\r\n\r\n", {{"", no}, {"", no}}},
        {"crlf, a lone lf after the last end", "11AB\r\n22CD\r\n\n", {{"11AB", no}, {"22CD", no}}},
        {"crlf, an empty line at the end", "11AB\r\n22CD\r\n\r\n", {{"11AB", no}, {"22CD", no}, {"", no}}},
        {"a blank line", "11AB\r\n        \r\n22CD\r\n", {{"11AB", no}, {"        ", no}, {"22CD", no}}},
        // A CR LF, then a stray CR: a run of mixed kinds, so the line it
        // ends (longer than twice its record) is read by every reading.
        {"crlf, a stray cr after a line longer than twice its record",
         "11ABCDEF\r\n22GHIJKL past the record\r\n\r33MNOPQR\r\n",
         {{"11ABCDEF", no}, {"22GHIJKL past the record", no}, {"33MNOPQR", no}}},
        {"empty", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(c.content, layout), c.lines);
        EXPECT_EQ(record_files::readByTheProgram(c.content, layout),
                  record_files::readByTheGuarantee(c.content, layout).items);
    }
}

// Files drawn at random (support/record_files.h), judged by the records each
// was made of through its reader's rules. A file whose own reading departs
// from a plain file as little as any other (within the margin) is read as
// it was written, its lines told where another reading within the margin
// reads it apart; one written so that another reading departs less than
// its own (a stray that reads as an empty line, a last line of another
// kind that reads as a field's line end...) is read by the reading that
// departs least, as any reading of its bytes would: those are counted, by
// family, and stay few.
TEST(RecordFiles, EveryDrawnFileIsReadByItsGuarantee)
{
    const qint64 files = fromEnvironment("FILIAL_RECORD_FILES", 20000);
    const quint64 seed = quint64(fromEnvironment("FILIAL_RECORD_FILES_SEED", 20261217));
    std::mt19937_64 random(seed);
    struct Count
    {
        qint64 files = 0, whole = 0, unclear = 0, otherwise = 0, earlierWhole = 0, earlierWholeNowTold = 0,
               faults = 0;
    };
    Count all;
    Count family[record_files::kFamilies];
    qint64 mustTell = 0;
    std::vector<std::string> faults;
    for (qint64 k = 0; k < files; ++k) {
        const record_files::Reader &reader = record_files::readers()[std::size_t(k) % record_files::readers().size()];
        const cp1252::RecordLayout &layout = reader.layout;
        const record_files::Drawn drawn = record_files::draw(random, layout);
        const record_files::Reference reference = record_files::readByTheGuarantee(drawn.content, layout);
        const QList<Item> items = record_files::readByTheProgram(drawn.content, layout);
        const QList<QByteArray> records = drawn.records();
        const bool plainRecords = std::none_of(drawn.held.begin(), drawn.held.end(), [](const record_files::Held &h) {
            return h.what == record_files::Held::Bad || h.what == record_files::Held::Blank;
        });
        const bool before =
            plainRecords
            && (earlier_readings::readsWhole(earlier_readings::earliest(drawn.content), records, layout.width)
                || earlier_readings::readsWhole(earlier_readings::cutAtTheWidth(drawn.content, layout.width), records,
                                                layout.width)
                || earlier_readings::readsWhole(earlier_readings::wholeFileKinds(drawn.content, layout.width),
                                                records, layout.width));
        // Whether the file's own reading is one the reading keeps.
        const qint64 own = record_files::costOfItsOwnReading(drawn, layout);
        const bool ownKept = own >= 0 && own <= reference.cost + cp1252::Departures::margin;
        const record_files::Verdict verdict = record_files::judge(drawn, items, reader);
        mustTell += drawn.mustTell;

        std::string fault;
        if (items != reference.items)
            fault = "read otherwise than by the guarantee's words:" + describe(items) + " where they read"
                    + describe(reference.items);
        else if (ownKept && !verdict.fault.empty())
            fault = verdict.fault;
        else if (drawn.plainReading && !verdict.whole)
            fault = "a file no other reading of which departs as little from a plain file, told:" + describe(items);
        else if (ownKept && before && !verdict.whole && !reference.unclear
                 && std::none_of(items.begin(), items.end(), [](const Item &i) { return i.told == Told::RunTogether; }))
            fault = "an earlier reading read it whole, and no two readings the layout keeps read it apart";
        auto count = [&](Count &c) {
            ++c.files;
            c.whole += verdict.whole;
            c.unclear += reference.unclear;
            c.otherwise += !ownKept;
            c.earlierWhole += before;
            c.earlierWholeNowTold += before && !verdict.whole;
            c.faults += !fault.empty();
        };
        count(all);
        for (int f = 0; f < record_files::kFamilies; ++f)
            if (drawn.families & (1u << f))
                count(family[f]);
        if (!fault.empty() && faults.size() < 10)
            faults.push_back("file " + std::to_string(k) + " (" + reader.file + ", " + drawn.shape + "): " + fault
                             + "\n    " + record_files::shown(drawn.content, 400));
    }
    auto line = [](const char *name, const Count &c) {
        std::printf("[ files    ] %-18s %6lld: %6lld whole, %5lld unclear, %4lld read otherwise than written, "
                    "%5lld whole before (%lld now told), %lld faults\n",
                    name, qlonglong(c.files), qlonglong(c.whole), qlonglong(c.unclear), qlonglong(c.otherwise),
                    qlonglong(c.earlierWhole), qlonglong(c.earlierWholeNowTold), qlonglong(c.faults));
    };
    std::printf("[ files    ] drawn with seed %llu\n", (unsigned long long)seed);
    line("every file", all);
    for (int f = 0; f < record_files::kFamilies; ++f)
        line(record_files::familyName(f), family[f]);
    std::fflush(stdout);
    std::string list;
    for (const std::string &f : faults)
        list += f + "\n";
    EXPECT_EQ(all.faults, 0) << "seed " << seed << ":\n" << list;
    // Files written so that another reading departs less than their own stay
    // few: the weights of the departures fit the files a branch gets.
    EXPECT_LT(all.otherwise, files / 33);
    // The drawing reaches every family, and files of each kind of reading.
    // (The rarest, the far strays, is about one file in 180: one in 1000 is
    // below it by far more than seeds vary.)
    for (int f = 0; f < record_files::kFamilies; ++f)
        EXPECT_GT(family[f].files, files / 1000) << record_files::familyName(f);
    EXPECT_GT(all.whole, files / 2);
    EXPECT_GT(all.unclear, 0);
    EXPECT_GT(mustTell, 0);
    EXPECT_GT(all.earlierWhole, files / 3);
}

// However its lines run, a file is read in one pass: the lines two readings
// may read apart are held only within one record's width of where every
// reading agrees. A file of alternating line ends, every line of which two
// readings read apart, is told line by line, as many lines as it has.
TEST(RecordFiles, AFileEveryLineOfWhichTwoReadingsReadApartIsToldWhole)
{
    const cp1252::RecordLayout layout{8, {{1, 2}}};
    QByteArray content;
    for (int i = 0; i < 300000; ++i)
        content += "12\r34\n";
    qint64 count = 0;
    qint64 told = 0;
    cp1252::LineReader reader(content, layout);
    QByteArrayView line;
    Told t;
    while (reader.next(&line, &t)) {
        ++count;
        told += t != Told::No;
    }
    EXPECT_EQ(count, 600000);
    EXPECT_EQ(told, count);
}

// Records begin after lone CRs and after lone LFs alike, but one reading
// takes every CR for a field's byte all along: a file of thousands of such
// lines, each way of reading it held to the end, is read as the guarantee
// reads it, as a short one is.
TEST(RecordFiles, ALongFileOfRecordsAfterEitherLineEndIsReadByTheGuarantee)
{
    const cp1252::RecordLayout layout{8, {{1, 2}}};
    for (const char *line : {"11AB\r22CD\n", "11AB\n22CD\r", "11AB\r22CD\n33EF\r\n"}) {
        SCOPED_TRACE(line);
        QByteArray content;
        for (int i = 0; i < 3000; ++i)
            content += line;
        EXPECT_EQ(record_files::readByTheProgram(content, layout),
                  record_files::readByTheGuarantee(content, layout).items);
    }
}

// A field that holds two line ends of two kinds, with blanks, digits or
// letters between them, and a record, text or blanks after: a line over both
// weighs what the guarantee's words say, whichever kind the file's lines
// end with. (Where only blanks lie between, the line is told where it may be
// read apart, not read whole.)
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
                                  record_files::readByTheGuarantee(content, layout).items);
                    }
}

// Runs of millions of line feeds: every reading weighs past what the count
// of departures holds (2^31 / 4), or the least held one just within it. The
// reading still ends, gives every line where the file has it (the empty lines
// before the first line among them), and the records in their order; past
// what the count holds, none as certain.
TEST(RecordFiles, ARunOfLineEndsPastWhatTheCountHoldsIsReadAndItsRecordsTold)
{
    const cp1252::RecordLayout layout{66, {{1, 6}}};
    // The first line ending CR past twice its record's width: no reading of
    // another kind reads it, and the empty lines before it are LFs.
    const QByteArray firstEndingCr = QByteArray("\n\n000001ALFA") + QByteArray(130, ' ') + "\r000002BETA\n";
    const struct
    {
        const char *name;
        QByteArray content;
        qint64 leadingEmpty;      // the empty lines the reading begins with
        QList<QByteArray> records;
        qint64 count;             // the lines given; -1: at least the file's
        bool allTold;
    } cases[] = {
        {"two records, the first ending CR LF", QByteArray("000001ALFA\r\n") + QByteArray(24'000'000, '\n') + "000002BETA\r\n",
         0, {"000001ALFA", "000002BETA"}, 24'000'002, true},
        {"empty lines before a first line ending CR", firstEndingCr + QByteArray(24'000'000, '\n') + "000003GAMA\r\n",
         2, {firstEndingCr.mid(2, 140), "000002BETA", "000003GAMA"}, 24'000'005, true},
        // The least held reading weighs seven less than the count holds.
        {"the same, the least held reading just within the count",
         firstEndingCr + QByteArray(21'474'831, '\n') + "000003GAMA\r\n\n", 2,
         {firstEndingCr.mid(2, 140), "000002BETA", "000003GAMA"}, -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qint64 count = 0;
        qint64 told = 0;
        qint64 leading = 0;
        QList<QByteArray> records;
        cp1252::LineReader reader(c.content, layout);
        QByteArrayView line;
        Told t;
        while (reader.next(&line, &t)) {
            if (!line.isEmpty()) {
                records << line.toByteArray();
                if (c.allTold) {
                    EXPECT_EQ(t, Told::Unclear) << line.toByteArray().constData();
                }
            } else if (leading == count) {
                ++leading;
            }
            ++count;
            told += t != Told::No;
        }
        EXPECT_EQ(leading, c.leadingEmpty);
        EXPECT_EQ(records, c.records);
        if (c.count >= 0) {
            EXPECT_EQ(count, c.count);
        } else {
            EXPECT_GE(count, c.content.count('\n'));
        }
        if (c.allTold) {
            EXPECT_EQ(told, count);
        }
    }
}
