// The reading of a head-office file's lines (cp1252::LineReader by the
// layout of MAEALU.TXT's records) against a plain pass over the same bytes
// that finds each line end with memchr, side by side on each file.
//
// A file whose lines all end one way, within 3 times the plain pass: 70 MB
// of each kind of line end, and hostile ones (sixteen million line feeds
// between two records, a hundred thousand lines of blanks between two
// records, one line of 70 MB). The student file at ten times a large
// branch's (100 000 students), a line end of another kind typed in 1% of its
// records, within 20 times. Any other file in time linear in its size, and
// within 60 times: the hundred thousand lines of blanks with the last line
// ending CR LF, the 70 MB files whose every record holds a typed line end,
// and files of 4 MB of short records (9 to 66 positions, their trailing
// blanks left out) with a line end of another kind typed in every one, CR LF
// and LF, or each line ending otherwise than the one before.
//
// Both sides run in turns after a warm-up (bench/interleaved.h), where the
// system runs them. The fastest run of each is compared, and the median of
// the rounds' ratios. Exits with 1 when a file is over its limit.
#include "interleaved.h"
#include "exchange/fimp_maealu.h"
#include "platform/fs/cp1252.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr qsizetype kSize = 70'000'000;
// A file of short records.
constexpr qsizetype kShortSize = 4'000'000;
constexpr bench::Rounds kRounds{9, 36, true};

// A student record: its code, then text and blanks, as the head office
// writes them.
QByteArray record(int n)
{
    QByteArray r(684, ' ');
    const QByteArray code = QByteArray::number(n % 1000000).rightJustified(6, '0');
    std::memcpy(r.data(), code.constData(), 6);
    std::memcpy(r.data() + 6, "GARCIA              MARIA LAURA", 31);
    std::memcpy(r.data() + 300, "20250101CALLE FALSA 123", 23);
    std::memcpy(r.data() + 612, "000000000000", 12);
    return r;
}

QByteArray repeated(const std::function<QByteArray(int)> &line, qsizetype size)
{
    QByteArray content;
    content.reserve(size + 2048);
    for (int n = 1; content.size() < size; ++n)
        content += line(n);
    return content;
}

// A file of `size` bytes whose every record, cut to `length` positions (its
// trailing blanks left out), holds `typed` in its surname and ends with
// `end`.
QByteArray typedInEvery(qsizetype length, char typed, const char *end, qsizetype size)
{
    return repeated(
        [&](int n) {
            QByteArray r = record(n).left(length);
            r[20] = typed;
            return r + end;
        },
        size);
}

struct File
{
    const char *name;
    std::function<QByteArray()> make;
    char end;       // the byte the plain pass looks for
    double limit;
    bool shortRecords = false;   // read by the layout of short records, not of the students'
};

// Records of 66 positions under a six-digit code, as a catalogue's.
const cp1252::RecordLayout &shortLayout()
{
    static const cp1252::RecordLayout layout{66, {{1, 6}}};
    return layout;
}

// Every line, as a reader takes them.
qint64 readLines(const QByteArray &content, const cp1252::RecordLayout &layout)
{
    qint64 sum = 0;
    cp1252::LineReader reader(content, layout);
    QByteArrayView line;
    cp1252::Told told;
    while (reader.next(&line, &told))
        sum += line.size() + 1 + int(told);
    return sum;
}

// Every line end found with memchr.
qint64 plainPass(const QByteArray &content, char end)
{
    qint64 sum = 0;
    const char *p = content.constData();
    const char *const last = p + content.size();
    while (p < last) {
        const char *q = static_cast<const char *>(std::memchr(p, end, std::size_t(last - p)));
        if (!q)
            q = last;
        sum += (q - p) + 1;
        p = q + 1;
    }
    return sum;
}

} // namespace

int main()
{
    const QByteArray blank(684, ' ');
    const std::vector<File> files = {
        {"CR LF", [] { return repeated([](int n) { return record(n) + "\r\n"; }, kSize); }, '\n', 3},
        {"LF", [] { return repeated([](int n) { return record(n) + "\n"; }, kSize); }, '\n', 3},
        {"CR", [] { return repeated([](int n) { return record(n) + "\r"; }, kSize); }, '\r', 3},
        {"16 million LFs between two records",
         [] { return record(1) + '\n' + QByteArray(16'000'000, '\n') + record(2) + '\n'; }, '\n', 3},
        {"100 000 lines of blanks between two records",
         [&] { return record(1) + '\n' + repeated([&](int) { return blank + '\n'; }, kSize) + record(2) + '\n'; },
         '\n', 3},
        {"one line of 70 MB",
         [] {
             QByteArray line = record(1) + QByteArray(kSize, 'X');
             return line + "\r\n";
         },
         '\n', 3},
        {"the last line ending CR LF, 100 000 lines of blanks before",
         [&] { return record(1) + '\n' + repeated([&](int) { return blank + '\n'; }, kSize) + record(2) + "\r\n"; },
         '\n', 60},
        {"students at ten times a large branch, an LF typed in 1%",
         [] {
             return repeated(
                 [](int n) {
                     QByteArray r = record(n);
                     if (n % 100 == 0)
                         r[20] = '\n';
                     return r + "\r\n";
                 },
                 684 * 100'000);
         },
         '\n', 20},
        {"CR LF, an LF typed in every record", [] { return typedInEvery(684, '\n', "\r\n", kSize); }, '\n', 60},
        {"LF, a CR typed in every record", [] { return typedInEvery(684, '\r', "\n", kSize); }, '\n', 60},
        // Short records, their trailing blanks left out, as the catalogues
        // and the counters have them.
        {"short records, CR LF, an LF typed in every one",
         [] { return typedInEvery(40, '\n', "\r\n", kShortSize); }, '\n', 60, true},
        {"short records, LF, a CR typed in every one",
         [] { return typedInEvery(40, '\r', "\n", kShortSize); }, '\n', 60, true},
        {"short records, each line ending otherwise",
         [] {
             return repeated(
                 [](int n) {
                     static const char *const ends[] = {"\r\n", "\n", "\r"};
                     return record(n).left(9 + n % 58) + ends[n % 3];
                 },
                 kShortSize);
         },
         '\n', 60, true},
    };
    bool ok = true;
    std::printf("%-58s %8s %10s %10s %7s %7s %6s\n", "file", "MB", "plain ms", "reading ms", "ratio", "median",
                "limit");
    for (const File &f : files) {
        const QByteArray content = f.make();
        qint64 check = 0;
        const cp1252::RecordLayout &layout = f.shortRecords ? shortLayout() : fimp_maealu::diseno();
        const bench::Times t = bench::interleaved({bench::timed([&] { check += plainPass(content, f.end); }),
                                                   bench::timed([&] { check += readLines(content, layout); })},
                                                  kRounds);
        const bench::RatioVerdict v = bench::judgeRatio(t, 1, 0, f.limit);
        std::printf("%-58s %8.1f %10.2f %10.2f %7.2f %7.2f %6.1f %s (%d rounds)\n", f.name,
                    double(content.size()) / 1e6, t.fastest(0), t.fastest(1), v.fastest, v.median, f.limit,
                    v.word(), t.rounds());
        ok = ok && v.ok();
        if (check == 0)
            std::printf("(nothing read)\n");
    }
    std::printf(ok ? "every file within its limit\n" : "TOO SLOW: a file over its limit (above)\n");
    return ok ? 0 : 1;
}
