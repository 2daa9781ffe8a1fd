// The reading of line ends: plain text files, and files of records read by
// the guarantee stated in cp1252.h.
#include "platform/fs/cp1252.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory_resource>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FILIAL_LINES_AVX2 1
#endif

namespace cp1252 {

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// ---------------------------------------------------------------------------
// Without a record width.

// The first CR of data[from, size) that a LF follows, or nullptr.
const char *firstCrLf(const char *data, qsizetype from, qsizetype size)
{
    const char *end = data + size;
    for (const char *p = data + from; p < end; ++p) {
        p = static_cast<const char *>(std::memchr(p, '\r', std::size_t(end - p)));
        if (!p)
            return nullptr;
        if (p + 1 < end && p[1] == '\n')
            return p;
    }
    return nullptr;
}

bool onlyLineEnds(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), isLineEnd);
}

// Where the line that starts at `from` ends when the file's lines end as
// `ending` says: the start of its terminator (size when there is none) and
// the terminator's length (0 when none).
struct End
{
    qsizetype at;
    qsizetype length;
};

End endOfLine(const char *data, qsizetype size, qsizetype from, LineEnding ending)
{
    const std::size_t rest = std::size_t(size - from);
    switch (ending) {
    case LineEnding::CrLf:
        if (const char *p = firstCrLf(data, from, size))
            return {p - data, 2};
        break;
    case LineEnding::Lf:
        if (const char *p = static_cast<const char *>(std::memchr(data + from, '\n', rest)))
            return {p - data, 1};
        break;
    case LineEnding::Cr:
        if (const char *p = static_cast<const char *>(std::memchr(data + from, '\r', rest)))
            return {p - data, 1};
        break;
    }
    return {size, 0};
}

} // namespace

LineEnding lineEnding(QByteArrayView content)
{
    // The head office writes CR LF: one anywhere makes the file a CR LF
    // file, however many lone CRs or LFs its fields hold (a field typed over
    // several lines can hold more of them than the file has records).
    if (firstCrLf(content.data(), 0, content.size()))
        return LineEnding::CrLf;
    // A file converted on another system: its lines end the way its first
    // line ends. A file with no line end at all is one line, whatever the
    // convention.
    const qsizetype cr = content.indexOf('\r');
    const qsizetype lf = content.indexOf('\n');
    if (cr < 0 && lf < 0)
        return LineEnding::CrLf;
    if (cr < 0)
        return LineEnding::Lf;
    if (lf < 0)
        return LineEnding::Cr;
    return cr < lf ? LineEnding::Cr : LineEnding::Lf;
}

// ---------------------------------------------------------------------------
// With a record layout.
//
// The file is text runs (bytes that are neither CR nor LF) and the runs of
// CRs and LFs after them. A line of a reading begins at a text run and ends
// in the first run after it that holds a line end of its kind (a CR LF; an
// LF; a CR), or runs to the file's end without one; the runs inside it are
// its fields' CRs and LFs, the rest of the run that ends it strays and
// empty lines. So each text run has at most three lines, each ending at a
// run, and every reading is a path over the text runs. What the layout
// holds against a line is known from the runs it spans (prefix counts over
// the runs make it a few lookups), and what it holds against the change of
// kind between lines and against a lone CR or LF taken both for a line end
// and for a field's byte is the state a reading carries from line to line:
// the kind of the line before, and the lone CRs and LFs it took for either.
// The least held reading forward and backward over the runs gives, for
// each line, the least held reading through it; the kept ones are those
// within the margin (cp1252.h). A lighter count first, by the kind of the
// line before alone, leaves every line that no reading within the margin
// of a real one can take: where the lines left are one reading's, that
// reading is the one kept, and the state is not needed. Otherwise every
// state is walked at once, text run by text run: for each kind of the line
// before, the sixteen sets of lone CRs and LFs taken either way side by
// side, so that a line moves them all in a few wide steps; from where every
// reading has taken both a lone CR and a lone LF for line ends (soon, where
// lines end every way), the four sets that hold them both, the others out of
// reach. Where records begin after lone CRs and after lone LFs alike, the
// lighter count seldom leaves one reading: there the walk over every state
// comes first, and the count is made only where the walk does not reach the
// four sets within its first thousand text runs.
//
// A file whose line ends are all of one kind (only CR LFs; only LFs; only
// CRs), the head office's own, has no other reading within the margin: any
// line read otherwise holds a stray, or changes kind twice, more than the
// margin. Its lines are given as they are found, in one pass.
//
// So a file is read in three parts: the lines of the first run's kind, the
// part near runs of another kind (or mixed) read by every reading, and the
// lines of one kind after it. The first part is read in the same pass that
// finds where it ends: each line's end is the kind's byte, found with
// memchr, and the line is taken for the kind's only when its text holds no
// other CR or LF and the run after it nothing but line ends of the kind. A
// run of another kind draws into the middle part the lines that begin
// within twice a record's width before its text run, so a line is given
// only once the runs read reach that far past it; the others are held.
// Only a file that holds another kind is scanned from its end, for where
// the middle part ends.
namespace {

enum Kind { kCrLf = 0, kLf = 1, kCr = 2 };
constexpr quint8 kLoneLf = 1;
constexpr quint8 kLoneCr = 2;

constexpr quint8 endsOf(int kind)
{
    return kind == kLf ? kLoneLf : kind == kCr ? kLoneCr : 0;
}

// A run of line ends as a line of kind `kind` reads it: its line ends of
// that kind (CR LFs; LFs; CRs), and its other bytes, strays, with the lone
// CRs and LFs among them.
struct RunSplit
{
    qint64 ends = 0;
    qint32 strays = 0;     // at most the limit of its type: a count past it weighs as much
    quint8 lone = 0;
};

RunSplit splitRun(const char *d, qsizetype from, qsizetype to, int kind)
{
    RunSplit s;
    for (qsizetype q = from; q < to;) {
        qsizetype length = 0;
        if (kind == kCrLf && d[q] == '\r' && q + 1 < to && d[q + 1] == '\n')
            length = 2;
        else if ((kind == kLf && d[q] == '\n') || (kind == kCr && d[q] == '\r'))
            length = 1;
        if (length == 0) {
            if (s.strays < std::numeric_limits<qint32>::max())
                ++s.strays;
            s.lone |= d[q] == '\n' ? kLoneLf : kLoneCr;
            ++q;
            continue;
        }
        ++s.ends;
        q += length;
    }
    return s;
}

// How each kind reads the runs of one line end, nearly all of them (a lone
// LF; a lone CR; a CR LF), and the empty run after a last line without its
// end: by the run's code below, then by kind.
constexpr quint32 kRunLf = 0, kRunCr = 1, kRunCrLf = 2, kRunNone = 3, kRunOther = 4;
constexpr RunSplit kRunSplits[4][3] = {
    {{0, 1, kLoneLf}, {1, 0, 0}, {0, 1, kLoneLf}},
    {{0, 1, kLoneCr}, {0, 1, kLoneCr}, {1, 0, 0}},
    {{1, 0, 0}, {1, 1, kLoneCr}, {1, 1, kLoneLf}},
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
};

// What a line that ends in a run holds for the run's empty lines and
// strays, as its kind reads the run.
constexpr qint32 endCostOf(const RunSplit &s)
{
    return qint32(Departures::emptyLine * (s.ends - 1) + Departures::stray * s.strays);
}

// For the runs of one line end, by the run's code: the kinds that find a
// line end in it (bit k: kind k), and what a line of each kind that ends in
// it adds (above).
struct RunCodeTable
{
    std::array<quint8, 4> holds{};
    std::array<std::array<qint32, 3>, 4> endCost{};
    // (A line's sig but for the lone line ends inside it: its kind, its line
    // ends and the lone ones of the run.)
    std::array<std::array<quint8, 3>, 4> sig{};
};
constexpr RunCodeTable kRunCodes = [] {
    RunCodeTable table;
    for (std::size_t code = 0; code < 4; ++code)
        for (std::size_t k = 0; k < 3; ++k)
            if (kRunSplits[code][k].ends > 0) {
                table.holds[code] = quint8(table.holds[code] | 1u << k);
                table.endCost[code][k] = endCostOf(kRunSplits[code][k]);
                table.sig[code][k] = quint8(k * 16 + endsOf(int(k)) * 4 + kRunSplits[code][k].lone);
            }
    return table;
}();

// The code of the run d[from, to): one of the above, or kRunOther.
quint32 runCode(const char *d, qsizetype from, qsizetype to)
{
    const qsizetype length = to - from;
    if (length == 0)
        return kRunNone;
    if (length == 1)
        return d[from] == '\n' ? kRunLf : kRunCr;
    if (length == 2 && d[from] == '\r' && d[from + 1] == '\n')
        return kRunCrLf;
    return kRunOther;
}

// CR LF, CR and LF tokens of a run, as a file of nothing but line ends has
// its empty lines.
qint64 tokenCount(const char *d, qsizetype from, qsizetype to)
{
    qint64 count = 0;
    for (qsizetype q = from; q < to; ++count)
        q += d[q] == '\r' && q + 1 < to && d[q + 1] == '\n' ? 2 : 1;
    return count;
}

// The first CR or LF at or after `from` (size when none), sixteen bytes at
// a time.
#if defined(FILIAL_LINES_AVX2)
// The same, sixty-four bytes at a time (thirty-two near the end), where the
// processor can.
__attribute__((target("avx2"))) qsizetype firstLineEndWide(const char *d, qsizetype from, qsizetype size)
{
    const char *p = d + from;
    const char *const end = d + size;
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    for (; end - p >= 64; p += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
        const __m256i low = _mm256_or_si256(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(a, lf));
        const __m256i high = _mm256_or_si256(_mm256_cmpeq_epi8(b, cr), _mm256_cmpeq_epi8(b, lf));
        if (!_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) {
            if (const unsigned m = unsigned(_mm256_movemask_epi8(low)))
                return (p - d) + __builtin_ctz(m);
            return (p - d) + 32 + __builtin_ctz(unsigned(_mm256_movemask_epi8(high)));
        }
    }
    for (; end - p >= 32; p += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        if (const unsigned m = unsigned(
                _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)))))
            return (p - d) + __builtin_ctz(m);
    }
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p - d;
}

const bool kWide = __builtin_cpu_supports("avx2");
#endif

qsizetype firstLineEnd(const char *d, qsizetype from, qsizetype size)
{
#if defined(FILIAL_LINES_AVX2)
    if (kWide)
        return firstLineEndWide(d, from, size);
#endif
    const char *p = d + from;
    const char *const end = d + size;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))))
            return (p - d) + __builtin_ctz(unsigned(m));
    }
#endif
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p - d;
}

// The last CR or LF before `to` (-1 when none), sixteen bytes at a time.
qsizetype lastLineEnd(const char *d, qsizetype to)
{
    const char *p = d + to;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; p - d >= 16; p -= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p - 16));
        if (const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))))
            return (p - 16 - d) + 31 - __builtin_clz(unsigned(m));
    }
#endif
    while (p > d)
        if (isLineEnd(*--p))
            return p - d;
    return -1;
}

// The end of the run of line ends at `q` (q itself when none is there).
qsizetype runEndAt(const char *d, qsizetype q, qsizetype size)
{
    while (q < size && isLineEnd(d[q]))
        ++q;
    return q;
}

// The one kind of the line ends of a run, as its bytes read (a CR before an
// LF as one CR LF); -1 when it holds more than one.
int kindOf(const char *d, qsizetype from, qsizetype to)
{
    int kind = -1;
    for (qsizetype q = from; q < to;) {
        int k;
        if (d[q] == '\r' && q + 1 < to && d[q + 1] == '\n') {
            k = kCrLf;
            q += 2;
        } else {
            k = d[q] == '\r' ? kCr : kLf;
            ++q;
        }
        if (kind >= 0 && k != kind)
            return -1;
        kind = k;
    }
    return kind;
}

// Where the text of d[from, to) ends: past its last byte that is not a
// blank (from when there is none), sixteen bytes at a time.
qsizetype afterLastText(const char *d, qsizetype from, qsizetype to)
{
    qsizetype q = to;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    for (; q - from >= 16; q -= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + q - 16));
        const int m = _mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)) ^ 0xFFFF;
        if (m)
            return q - 16 + (32 - __builtin_clz(unsigned(m)));
    }
#endif
    while (q > from && d[q - 1] == ' ')
        --q;
    return q;
}

// Whether the bytes of a number's positions (the bits of `within`, bit b
// the b-th byte) hold it as a key does: each a blank or a digit, the digits
// one stretch, one at least; `digits` and `blanks` say which bytes are.
inline bool numberHolds(quint32 digits, quint32 blanks, quint32 within)
{
    digits &= within;
    if (digits == 0 || ((digits | blanks) & within) != within)
        return false;
    const quint32 stretch = digits >> __builtin_ctz(digits);
    return (stretch & (stretch + 1)) == 0;
}

// A text run at `p` and the run of line ends after it: where its text ends
// (the file's end when no line end follows), where the run ends, past the
// text's last byte that is not a blank (p when there is none), and the CRs
// and LFs the run holds.
struct TextRun
{
    qsizetype end;
    qsizetype next;
    qsizetype afterText;
    quint8 holds;
    // Where the thirty-two bytes from p lie in the file: which of the first
    // sixteen are digits, and which of the thirty-two blanks (bit b: byte
    // p + b).
    bool looked = false;
    quint32 digits = 0, blanks = 0;
};

TextRun textRunAt(const char *d, qsizetype p, qsizetype n)
{
    TextRun run;
#if defined(__SSE2__)
    // (Most text runs of a file of short records, and the run after them,
    // end within the thirty-two bytes looked at here.)
    if (n - p >= 32) {
        // The CRs, LFs and blanks of the thirty-two bytes from p + from (bit
        // b: byte p + from + b).
        struct Block
        {
            unsigned cr, lf, blanks;
        };
        auto look = [&](qsizetype from, __m128i *firstHalf) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + p + from));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + p + from + 16));
            *firstHalf = a;
            auto bits = [&](char c) {
                const __m128i v = _mm_set1_epi8(c);
                return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, v)))
                       | unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, v))) << 16;
            };
            return Block{bits('\r'), bits('\n'), bits(' ')};
        };
        // Whether the text run and the run of line ends after it end within
        // the block: then they are in `run`, the text ending at `textBefore`
        // where none of it lies in the block.
        auto endsIn = [&](const Block &block, qsizetype from, qsizetype textBefore) {
            const unsigned ends = block.cr | block.lf;
            const unsigned rest = ends ? ~ends >> __builtin_ctz(ends) : 0;   // from the first line end: 1, none
            if (!rest)
                return false;
            const int at = __builtin_ctz(ends);
            const unsigned within = ((1u << __builtin_ctz(rest)) - 1) << at;
            const unsigned text = ~block.blanks & ((1u << at) - 1);
            run.end = p + from + at;
            run.next = run.end + __builtin_ctz(rest);
            run.afterText = text ? p + from + 32 - __builtin_clz(text) : textBefore;
            run.holds = quint8((block.cr & within ? kLoneCr : 0) | (block.lf & within ? kLoneLf : 0));
            return true;
        };
        __m128i a;
        const Block first = look(0, &a);
        run.looked = true;
        run.digits = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpgt_epi8(a, _mm_set1_epi8('0' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), a))));
        run.blanks = first.blanks;
        if (endsIn(first, 0, p))
            return run;
        // (A longer text run, of a record up to sixty-odd bytes, ends
        // within the thirty-two bytes after them.)
        if (!(first.cr | first.lf) && n - p >= 64) {
            __m128i unused;
            const qsizetype textBefore = ~first.blanks ? p + 32 - __builtin_clz(~first.blanks) : p;
            if (endsIn(look(32, &unused), 32, textBefore))
                return run;
        }
    }
#endif
    run.end = firstLineEnd(d, p, n);
    qsizetype q = run.end;
    bool cr = false, lf = false;
    while (q < n && isLineEnd(d[q])) {
        cr = cr || d[q] == '\r';
        lf = lf || d[q] == '\n';
        ++q;
    }
    run.next = q;
    run.afterText = afterLastText(d, p, run.end);
    run.holds = quint8((cr ? kLoneCr : 0) | (lf ? kLoneLf : 0));
    return run;
}

} // namespace

// Sixteen values side by side, one for each set of lone line ends a
// reading has taken for line ends and for fields' bytes (a state's lower
// four bits), worked on at once; three of them, one for each kind of the
// line before, for a text run.
namespace {

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"   // (inlined: no call passes them)
#endif

// (Aligned as a wide register wants them, whatever the processor the code
// is built for.)
typedef qint32 Half __attribute__((vector_size(32), aligned(32)));

#define FILIAL_SETS_INLINE inline __attribute__((always_inline))
#define FILIAL_SETS_INLINE_LAMBDA __attribute__((always_inline))

struct Sets
{
    static constexpr int kSets = 16;
    Half low, high;   // the sets 0 to 7, 8 to 15
    FILIAL_SETS_INLINE qint32 operator[](int set) const { return set < 8 ? low[set] : high[set - 8]; }
    FILIAL_SETS_INLINE void set(int set, qint32 value)
    {
        if (set < 8)
            low[set] = value;
        else
            high[set - 8] = value;
    }
};

FILIAL_SETS_INLINE Sets setsOf(qint32 value)
{
    return {Half{} + value, Half{} + value};
}

// Once every reading has taken both a lone CR and a lone LF for line ends,
// as it soon has in a file whose lines end every way, the sets that hold
// them both are the only ones left: four values side by side, by the lone
// line ends taken for fields' bytes.
typedef qint32 Quarter __attribute__((vector_size(16), aligned(16)));

struct Four
{
    static constexpr int kSets = 4;
    static constexpr int kBoth = 12;   // the set of the four values' first: both taken for line ends
    Quarter v;
    FILIAL_SETS_INLINE qint32 operator[](int set) const { return v[set]; }
};

template<class V>
FILIAL_SETS_INLINE V allOf(qint32 value);

template<>
FILIAL_SETS_INLINE Sets allOf<Sets>(qint32 value)
{
    return setsOf(value);
}

template<>
FILIAL_SETS_INLINE Four allOf<Four>(qint32 value)
{
    return {Quarter{} + value};
}

FILIAL_SETS_INLINE Four operator+(Four a, Four b)
{
    return {a.v + b.v};
}

FILIAL_SETS_INLINE Four operator+(Four a, qint32 b)
{
    return {a.v + b};
}

FILIAL_SETS_INLINE Four least(Four a, Four b)
{
    return {a.v < b.v ? a.v : b.v};
}

FILIAL_SETS_INLINE Four swapped(Four a, int bit)
{
#if defined(__clang__)
    if (bit == 1)
        return {__builtin_shufflevector(a.v, a.v, 1, 0, 3, 2)};
    return {__builtin_shufflevector(a.v, a.v, 2, 3, 0, 1)};
#else
    typedef qint32 Order __attribute__((vector_size(16)));
    return {__builtin_shuffle(a.v, bit == 1 ? Order{1, 0, 3, 2} : Order{2, 3, 0, 1})};
#endif
}

FILIAL_SETS_INLINE Four holding(int bits, Four a, Four b)
{
    const Quarter numbers = {0, 1, 2, 3};
    return {(numbers & bits) == bits ? a.v : b.v};
}

FILIAL_SETS_INLINE Sets operator+(Sets a, Sets b)
{
    return {a.low + b.low, a.high + b.high};
}

FILIAL_SETS_INLINE Sets operator+(Sets a, qint32 b)
{
    return {a.low + b, a.high + b};
}

FILIAL_SETS_INLINE Sets least(Sets a, Sets b)
{
    return {a.low < b.low ? a.low : b.low, a.high < b.high ? a.high : b.high};
}

// The values with the set of each bit swapped for the set without it.
FILIAL_SETS_INLINE Sets swapped(Sets v, int bit)
{
    if (bit == 8)
        return {v.high, v.low};
#if defined(__clang__)
    switch (bit) {
    case 1:
        return {__builtin_shufflevector(v.low, v.low, 1, 0, 3, 2, 5, 4, 7, 6),
                __builtin_shufflevector(v.high, v.high, 1, 0, 3, 2, 5, 4, 7, 6)};
    case 2:
        return {__builtin_shufflevector(v.low, v.low, 2, 3, 0, 1, 6, 7, 4, 5),
                __builtin_shufflevector(v.high, v.high, 2, 3, 0, 1, 6, 7, 4, 5)};
    default:
        return {__builtin_shufflevector(v.low, v.low, 4, 5, 6, 7, 0, 1, 2, 3),
                __builtin_shufflevector(v.high, v.high, 4, 5, 6, 7, 0, 1, 2, 3)};
    }
#else
    typedef qint32 Order __attribute__((vector_size(32)));
    const Order order = bit == 1 ? Order{1, 0, 3, 2, 5, 4, 7, 6}
                      : bit == 2 ? Order{2, 3, 0, 1, 6, 7, 4, 5}
                                 : Order{4, 5, 6, 7, 0, 1, 2, 3};
    return {__builtin_shuffle(v.low, order), __builtin_shuffle(v.high, order)};
#endif
}

// Of `a` the sets that hold `bits`, of `b` the others.
FILIAL_SETS_INLINE Sets holding(int bits, Sets a, Sets b)
{
    const Half numbers = {0, 1, 2, 3, 4, 5, 6, 7};
    const Half low = (numbers & bits) == bits;
    const Half high = ((numbers + 8) & bits) == bits;
    return {low ? a.low : b.low, high ? a.high : b.high};
}

// A line that begins at a text run.
struct RunLine
{
    qint32 to;       // the text run whose run of line ends ends it
    qint32 cost;     // what it holds against a reading, with its line end
    quint8 sig;      // its kind, line ends and lone ones, as the table of moves has them
    bool together, valid;
    bool several;    // it ends in a run of more than one line end (it may end with empty lines)
    int kind() const { return sig / 16; }
    int ends() const { return sig / 4 % 4; }
    int lone() const { return sig % 4; }
};

// What a line adds for the line ends it takes both ways, by its own set
// (its line ends and lone ones: a line's sig's lower four bits) and the
// state's.
const std::array<Sets, 16> &bothWaysOf()
{
    static const std::array<Sets, 16> made = [] {
        std::array<Sets, 16> table;
        for (int own = 0; own < 16; ++own)
            for (int set = 0; set < 16; ++set)
                table[std::size_t(own)].set(
                    set, ((own % 4) & (set / 4)) || ((own / 4) & (set % 4)) ? Departures::bothWays : 0);
        return table;
    }();
    return made;
}

// The same for the four sets that hold both lone line ends taken for line
// ends: a line adds it where it takes a lone one for a field's byte, or
// takes one for a line end that the set took for a field's byte.
const std::array<Four, 16> &bothWaysOfFour()
{
    static const std::array<Four, 16> made = [] {
        std::array<Four, 16> table;
        for (int own = 0; own < 16; ++own)
            for (int set = 0; set < 4; ++set)
                table[std::size_t(own)].v[set] = (own % 4) || ((own / 4) & set) ? Departures::bothWays : 0;
        return table;
    }();
    return made;
}

// The least held reading up to a line of kind k, by set: the change of kind
// to it counted.
template<class V>
FILIAL_SETS_INLINE V upToLine(const V *f, int k, qint32 change)
{
    return least(f[k], least(f[(k + 1) % 3], f[(k + 2) % 3]) + change);
}

// The values of the text runs, three sets a run (by the kind of the line
// before), the run after a line's at ((to + 1) & mask).
template<class V>
struct SetsRuns
{
    V *values;
    std::size_t mask;
    V *of(const RunLine &l) const { return values + 3 * ((std::size_t(l.to) + 1) & mask); }
};

// A line of kind k of a text run whose values are `f`, forward: the values
// it gives the text run after it, each set to the set with the line's own
// bits added.
// (Of the line's own bits, those the sets differ in: all of them, or the
// lone ones taken for fields' bytes among four sets.)
template<class V>
FILIAL_SETS_INLINE V lineForward(const V *f, int k, const RunLine &l, const V *bothWays, qint32 change, V none)
{
    const int own = l.sig % 16;
    const int bits = own % V::kSets;
    V v = least(none, upToLine(f, k, change) + (bothWays[own] + l.cost));
    for (int bit = 1; bit < V::kSets; bit *= 2)
        if (bits & bit)
            v = least(v, swapped(v, bit));
    return holding(bits, v, none);
}

// The same backward: from `rest`, the values from the text run after the
// line on, the values from the line on.
template<class V>
FILIAL_SETS_INLINE V lineBackward(V rest, const RunLine &l, const V *bothWays, V none)
{
    const int own = l.sig % 16;
    const int bits = own % V::kSets;
    for (int bit = 1; bit < V::kSets; bit *= 2)
        if (bits & bit)
            rest = holding(bit, rest, swapped(rest, bit));
    return least(none, rest + (bothWays[own] + l.cost));
}

// The least held reading through a line of kind k, from the values up to
// its text run (`f`) and from the line on (`on`).
template<class V>
FILIAL_SETS_INLINE qint64 leastThrough(const V *f, int k, qint32 change, V on)
{
    V sums = upToLine(f, k, change) + on;
    for (int bit = V::kSets / 2; bit >= 1; bit /= 2)
        sums = least(sums, swapped(sums, bit));
    return sums[0];
}

// Forward: the lines of a text run whose values are `f`, into the values of
// the text runs after them.
template<class V>
FILIAL_SETS_INLINE void forwardBody(const V *f, const RunLine *lines, SetsRuns<V> after, const V *bothWays,
                                    qint32 change, qint32 far)
{
    const V farSets = allOf<V>(far);
    for (int k = 0; k < 3; ++k) {
        const RunLine &l = lines[k];
        if (!l.valid)
            continue;
        V &into = after.of(l)[k];
        into = least(into, lineForward(f, k, l, bothWays, change, farSets));
    }
}

// Backward: the values from a text run on (`from`, by the kind of the line
// before) by its lines, and the least held reading through each line.
template<class V>
FILIAL_SETS_INLINE void backwardBody(const V *f, V *from, const RunLine *lines, SetsRuns<V> after,
                                     const V *bothWays, qint32 change, qint32 far, qint64 *through)
{
    const V farSets = allOf<V>(far);
    for (int k = 0; k < 3; ++k) {
        const RunLine &l = lines[k];
        if (!l.valid)
            continue;
        const V on = lineBackward(after.of(l)[k], l, bothWays, farSets);
        for (int last = 0; last < 3; ++last)
            from[last] = least(from[last], last == k ? on : on + change);
        through[k] = leastThrough(f, k, change, on);
    }
}

#if defined(FILIAL_LINES_AVX2)
__attribute__((target("avx2"))) void forwardWide(const Sets *f, const RunLine *lines, SetsRuns<Sets> after,
                                                 const Sets *bothWays, qint32 change, qint32 far)
{
    forwardBody(f, lines, after, bothWays, change, far);
}
__attribute__((target("avx2"))) void backwardWide(const Sets *f, Sets *from, const RunLine *lines,
                                                  SetsRuns<Sets> after, const Sets *bothWays, qint32 change,
                                                  qint32 far, qint64 *through)
{
    backwardBody(f, from, lines, after, bothWays, change, far, through);
}
#endif

// The same over the text runs [from, to) at once, their values kept by run:
// each run's set to none before the first line that reaches it, `ahead`
// runs on. Backward, the values from each run on in a ring, and the least
// held reading through each line of run i at through[i - from].
// (A line that ends in its own text run's run, most of them, hands its
// values to the next text run in registers: through memory, each run would
// wait for the one before it to be stored and read back.)
template<class V>
FILIAL_SETS_INLINE void forwardRunsBody(std::array<V, 3> *values, const std::array<RunLine, 3> *lines,
                                        std::size_t from, std::size_t to, std::size_t ahead, const V *bothWays,
                                        qint32 change, qint32 far)
{
    const V none = allOf<V>(far);
    V handed0 = none, handed1 = none, handed2 = none;
    for (std::size_t i = from; i < to; ++i) {
        if (i + ahead <= to)
            values[i + ahead] = {none, none, none};
        std::array<V, 3> &here = values[i];
        const V f[3] = {least(here[0], handed0), least(here[1], handed1), least(here[2], handed2)};
        here = {f[0], f[1], f[2]};   // (read again backward)
        const std::array<RunLine, 3> &runLines = lines[i];
        auto line = [&](int k, V &handed) FILIAL_SETS_INLINE_LAMBDA {
            handed = none;
            const RunLine &l = runLines[std::size_t(k)];
            if (!l.valid)
                return;
            const V value = lineForward(f, k, l, bothWays, change, none);
            if (std::size_t(l.to) == i) {
                handed = value;
            } else {
                V &into = values[std::size_t(l.to) + 1][std::size_t(k)];
                into = least(into, value);
            }
        };
        line(0, handed0);
        line(1, handed1);
        line(2, handed2);
    }
    if (from < to) {
        std::array<V, 3> &last = values[to];
        last = {least(last[0], handed0), least(last[1], handed1), least(last[2], handed2)};
    }
}

template<class V>
FILIAL_SETS_INLINE void backwardRunsBody(const std::array<V, 3> *values, std::array<V, 3> *ring, std::size_t mask,
                                         const std::array<RunLine, 3> *lines, std::size_t from, std::size_t to,
                                         const V *bothWays, qint32 change, qint32 far,
                                         std::array<qint64, 3> *through)
{
    const V none = allOf<V>(far);
    // (The values from the text run after on, as the step before made them.)
    V after0 = ring[to & mask][0], after1 = ring[to & mask][1], after2 = ring[to & mask][2];
    for (std::size_t i = to; i-- > from;) {
        const V *const f = values[i].data();
        const std::array<RunLine, 3> &runLines = lines[i];
        std::array<qint64, 3> &t = through[i - from];
        auto line = [&](int k, const V &afterOwn) FILIAL_SETS_INLINE_LAMBDA -> V {
            const RunLine &l = runLines[std::size_t(k)];
            if (!l.valid) {
                t[std::size_t(k)] = far;
                return none;
            }
            const V on = lineBackward(
                std::size_t(l.to) == i ? afterOwn : ring[(std::size_t(l.to) + 1) & mask][std::size_t(k)], l, bothWays,
                none);
            t[std::size_t(k)] = leastThrough(f, k, change, on);
            return on;
        };
        const V on0 = line(0, after0);
        const V on1 = line(1, after1);
        const V on2 = line(2, after2);
        after0 = least(none, least(on0, least(on1, on2) + change));
        after1 = least(none, least(on1, least(on0, on2) + change));
        after2 = least(none, least(on2, least(on0, on1) + change));
        ring[i & mask] = {after0, after1, after2};
    }
}

#if defined(FILIAL_LINES_AVX2)
template<class V>
__attribute__((target("avx2"))) void forwardRunsWide(std::array<V, 3> *values, const std::array<RunLine, 3> *lines,
                                                     std::size_t from, std::size_t to, std::size_t ahead,
                                                     const V *bothWays, qint32 change, qint32 far)
{
    forwardRunsBody(values, lines, from, to, ahead, bothWays, change, far);
}
template<class V>
__attribute__((target("avx2"))) void backwardRunsWide(const std::array<V, 3> *values, std::array<V, 3> *ring,
                                                      std::size_t mask, const std::array<RunLine, 3> *lines,
                                                      std::size_t from, std::size_t to, const V *bothWays,
                                                      qint32 change, qint32 far, std::array<qint64, 3> *through)
{
    backwardRunsBody(values, ring, mask, lines, from, to, bothWays, change, far, through);
}
#endif

template<class V>
void forwardRuns(std::array<V, 3> *values, const std::array<RunLine, 3> *lines, std::size_t from, std::size_t to,
                 std::size_t ahead, const V *bothWays, qint32 change, qint32 far)
{
#if defined(FILIAL_LINES_AVX2)
    if (kWide)
        return forwardRunsWide(values, lines, from, to, ahead, bothWays, change, far);
#endif
    forwardRunsBody(values, lines, from, to, ahead, bothWays, change, far);
}

template<class V>
void backwardRuns(const std::array<V, 3> *values, std::array<V, 3> *ring, std::size_t mask,
                  const std::array<RunLine, 3> *lines, std::size_t from, std::size_t to, const V *bothWays,
                  qint32 change, qint32 far, std::array<qint64, 3> *through)
{
#if defined(FILIAL_LINES_AVX2)
    if (kWide)
        return backwardRunsWide(values, ring, mask, lines, from, to, bothWays, change, far, through);
#endif
    backwardRunsBody(values, ring, mask, lines, from, to, bothWays, change, far, through);
}

void forwardSets(const Sets *f, const RunLine *lines, SetsRuns<Sets> after, const Sets *bothWays, qint32 change,
                 qint32 far)
{
#if defined(FILIAL_LINES_AVX2)
    if (kWide)
        return forwardWide(f, lines, after, bothWays, change, far);
#endif
    forwardBody(f, lines, after, bothWays, change, far);
}

void backwardSets(const Sets *f, Sets *from, const RunLine *lines, SetsRuns<Sets> after, const Sets *bothWays,
                  qint32 change, qint32 far, qint64 *through)
{
#if defined(FILIAL_LINES_AVX2)
    if (kWide)
        return backwardWide(f, from, lines, after, bothWays, change, far, through);
#endif
    backwardBody(f, from, lines, after, bothWays, change, far, through);
}

// The lighter count over the text runs past the part's start, where a
// reading has a line before of one of the three kinds only: its values by
// kind side by side, the fourth lane unused. (A text run's three lines are
// read as they are stored: `to`, `cost` and the flags of each, at 12 bytes
// apart.)
static_assert(sizeof(RunLine) == 12 && offsetof(RunLine, to) == 0 && offsetof(RunLine, cost) == 4
                  && offsetof(RunLine, valid) == 10,
              "the lighter count reads a text run's lines as laid out here");

struct LightLines
{
    Quarter to, cost, valid;   // by kind; `valid` all ones or none
};

// What the lines of text run i add, by kind, where they end: in its own
// run, in the next one's (`far` for the others), and further (which do).
struct LightCosts
{
    Quarter to, cost, own, next, further;
};

FILIAL_SETS_INLINE LightLines lightLinesOf(const std::array<RunLine, 3> &lines)
{
#if defined(__SSE2__)
    const char *const p = reinterpret_cast<const char *>(lines.data());
    const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));        // to0 cost0 flags0 to1
    const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)));   // cost1 flags1 to2 cost2
    const __m128 c = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 20)));   // flags1 to2 cost2 flags2
    const __m128i to = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 2, 3, 0)));
    const __m128i cost = _mm_shuffle_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 0, 1, 1))),
                                           _MM_SHUFFLE(3, 3, 2, 0));
    const __m128i flags = _mm_shuffle_epi32(_mm_castps_si128(_mm_shuffle_ps(a, c, _MM_SHUFFLE(3, 0, 2, 2))),
                                            _MM_SHUFFLE(3, 3, 2, 0));
    return {Quarter(to), Quarter(cost), (Quarter(flags) & 0x00FF0000) != 0};
#else
    const Quarter valid = {lines[0].valid, lines[1].valid, lines[2].valid, lines[2].valid};
    return {Quarter{lines[0].to, lines[1].to, lines[2].to, lines[2].to},
            Quarter{lines[0].cost, lines[1].cost, lines[2].cost, lines[2].cost}, valid != 0};
#endif
}

FILIAL_SETS_INLINE LightCosts lightCostsOf(const std::array<RunLine, 3> &lines, std::size_t i, qint32 far)
{
    const LightLines l = lightLinesOf(lines);
    const Quarter none = Quarter{} + far;
    const Quarter here = Quarter{} + qint32(i);
    const Quarter cost = l.valid ? l.cost : none;
    return {l.to, cost, l.to == here ? cost : none, l.to == here + 1 ? cost : none, l.valid & (l.to > here + 1)};
}

// Three values at once into a run's three (the fourth lane left out).
FILIAL_SETS_INLINE void storeThree(std::array<qint32, 3> *into, Quarter v)
{
#if defined(__SSE2__)
    _mm_storel_epi64(reinterpret_cast<__m128i *>(into->data()), __m128i(v));
    (*into)[2] = v[2];
#else
    *into = {v[0], v[1], v[2]};
#endif
}

// A run's three values and the next's first (read, not used).
FILIAL_SETS_INLINE Quarter loadThree(const std::array<qint32, 3> *from)
{
#if defined(__SSE2__)
    return Quarter(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from->data())));
#else
    return Quarter{(*from)[0], (*from)[1], (*from)[2], 0};
#endif
}

FILIAL_SETS_INLINE Quarter leastOf(Quarter a, Quarter b)
{
    return a < b ? a : b;
}

// The least of each kind's own value and the others' with the change of
// kind added.
FILIAL_SETS_INLINE Quarter orChangedOf(Quarter v, qint32 change)
{
    return leastOf(v, leastOf(__builtin_shuffle(v, Quarter{1, 0, 0, 3}), __builtin_shuffle(v, Quarter{2, 2, 1, 3}))
                          + change);
}

// Forward over the text runs [from, to): each run's values (the first three
// of its seven in `ring`) into `before`, by the kind of the line; what the
// lines give the runs after it, to the next two in `next1` and `next2`
// (handed on in registers), and further into the ring.
FILIAL_SETS_INLINE void lightForwardBody(qint32 *ring, std::size_t stride, std::size_t mask,
                                         const std::array<RunLine, 3> *lines, std::array<qint32, 3> *before,
                                         std::size_t from, std::size_t to, Quarter *next1, Quarter *next2,
                                         qint32 far, qint32 change)
{
    // (Each run waits for the one before it: what a line adds is chosen by
    // where it ends before the run's values are known, a line that ends
    // elsewhere adding `far`, so that a run's values take two steps.)
    const Quarter none = Quarter{} + far;
    Quarter h1 = *next1, h2 = *next2;
    for (std::size_t i = from; i < to; ++i) {
        qint32 *const slot = ring + (i & mask) * stride;
        const LightCosts l = lightCostsOf(lines[i], i, far);
        Quarter g;
        std::memcpy(&g, slot, sizeof g);
        g = leastOf(g, h1);
        std::memcpy(slot, &none, sizeof none);
        const Quarter m = orChangedOf(g, change);
        storeThree(&before[i], m);
        h1 = leastOf(h2, m + l.own);
        h2 = leastOf(none, m + l.next);
        if (__builtin_expect(l.further[0] | l.further[1] | l.further[2], 0)) {
            const Quarter value = leastOf(m + l.cost, none);
            for (std::size_t k = 0; k < 3; ++k)
                if (l.further[k]) {
                    qint32 &into = ring[((std::size_t(l.to[k]) + 1) & mask) * stride + k];
                    into = std::min(into, value[k]);
                }
        }
    }
    *next1 = h1;
    *next2 = h2;
}

// Backward over the text runs [from, to), to > from: the least from each on
// by the kind of the line before into `on` (its values at `to` given), and
// which of a run's lines a reading through weighs no more than `nearLimit`
// (`nearKind`: the one such line's kind, 3: none or more); the count of such
// lines, and whether a run has two (the walk stops at the first where
// `untilTwo`).
struct LightBack
{
    std::size_t count;
    bool two;
};

FILIAL_SETS_INLINE LightBack lightBackwardBody(std::array<qint32, 3> *on, const std::array<RunLine, 3> *lines,
                                               const std::array<qint32, 3> *before, quint16 *nearKind,
                                               std::size_t from, std::size_t to, qint32 nearLimit, qint32 far,
                                               qint32 change, bool untilTwo)
{
    static constexpr quint16 kOne[8] = {3, 0, 1, 3, 2, 3, 3, 3};
    static constexpr quint8 kCount[8] = {0, 1, 1, 2, 1, 2, 2, 3};
    const Quarter none = Quarter{} + far;
    Quarter on1 = Quarter{on[to][0], on[to][1], on[to][2], far}, on2 = none;
    LightBack result{0, false};
    for (std::size_t i = to; i-- > from;) {
        const LightCosts l = lightCostsOf(lines[i], i, far);
        Quarter beyond = none;
        if (__builtin_expect(l.further[0] | l.further[1] | l.further[2], 0))
            for (std::size_t k = 0; k < 3; ++k)
                if (l.further[k])
                    beyond[k] = std::min(far, l.cost[k] + on[std::size_t(l.to[k]) + 1][k]);
        const Quarter rest = leastOf(leastOf(on1 + l.own, on2 + l.next), beyond);
        const Quarter near = loadThree(&before[i]) + rest <= Quarter{} + nearLimit;
        const unsigned bits = unsigned(near[0] & 1) | unsigned(near[1] & 2) | unsigned(near[2] & 4);
        nearKind[i] = kOne[bits];
        result.count += kCount[bits];
        const Quarter made = orChangedOf(rest, change);
        storeThree(&on[i], made);
        on2 = on1;
        on1 = made;
        if (kCount[bits] > 1) {
            result.two = true;
            if (untilTwo)
                break;
        }
    }
    return result;
}

#if defined(FILIAL_LINES_AVX2)
__attribute__((target("avx2"))) void lightForwardWide(qint32 *ring, std::size_t stride, std::size_t mask,
                                                      const std::array<RunLine, 3> *lines,
                                                      std::array<qint32, 3> *before, std::size_t from,
                                                      std::size_t to, Quarter *next1, Quarter *next2, qint32 far,
                                                      qint32 change)
{
    lightForwardBody(ring, stride, mask, lines, before, from, to, next1, next2, far, change);
}
__attribute__((target("avx2"))) LightBack lightBackwardWide(std::array<qint32, 3> *on,
                                                            const std::array<RunLine, 3> *lines,
                                                            const std::array<qint32, 3> *before, quint16 *nearKind,
                                                            std::size_t from, std::size_t to, qint32 nearLimit,
                                                            qint32 far, qint32 change, bool untilTwo)
{
    return lightBackwardBody(on, lines, before, nearKind, from, to, nearLimit, far, change, untilTwo);
}
#endif

void lightForward(qint32 *ring, std::size_t stride, std::size_t mask, const std::array<RunLine, 3> *lines,
                  std::array<qint32, 3> *before, std::size_t from, std::size_t to, Quarter *next1, Quarter *next2,
                  qint32 far, qint32 change)
{
#if defined(FILIAL_LINES_AVX2)
    if (kWide)
        return lightForwardWide(ring, stride, mask, lines, before, from, to, next1, next2, far, change);
#endif
    lightForwardBody(ring, stride, mask, lines, before, from, to, next1, next2, far, change);
}

LightBack lightBackwardRuns(std::array<qint32, 3> *on, const std::array<RunLine, 3> *lines,
                            const std::array<qint32, 3> *before, quint16 *nearKind, std::size_t from, std::size_t to,
                            qint32 nearLimit, qint32 far, qint32 change, bool untilTwo)
{
#if defined(FILIAL_LINES_AVX2)
    if (kWide)
        return lightBackwardWide(on, lines, before, nearKind, from, to, nearLimit, far, change, untilTwo);
#endif
    return lightBackwardBody(on, lines, before, nearKind, from, to, nearLimit, far, change, untilTwo);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace

// (Named: a reader's members hold them.)
namespace lines_memory {

// Room for `n` values of a plain type from `memory`, not set: for arrays
// whose every value the solver writes before it reads it.
template<class T>
T *room(std::pmr::memory_resource &memory, std::size_t n)
{
    return static_cast<T *>(memory.allocate(std::max<std::size_t>(1, n) * sizeof(T), alignof(T)));
}

// A stretch of memory for the solver, in large pages where the system
// gives them; empty when it cannot be had, or when it is small (a fresh
// large page is cleared whole, more work than a small part's): the solver
// then takes memory as it goes. The stretch begins and ends where a large
// page does: a part of it outside one would be taken a small page at a
// time, each fresh page costing far more than the work on it.
//
// A stretch given back is kept for the next reading (an import reads one
// file after another, and the system clears each fresh page, work that
// weighs a fifth of a reading of short records): two at most, their pages
// past the first kKeptResident bytes given back to the system.
class HeldMemory
{
public:
    explicit HeldMemory(std::size_t size)
    {
#if defined(__linux__)
        constexpr std::size_t kLarge = std::size_t(1) << 21;
        if (size < kLarge / 16)
            return;
        const std::size_t rounded = (size + kLarge - 1) / kLarge * kLarge;
        {
            // (The least kept that is large enough: a larger one may be
            // the next part's.)
            const std::lock_guard<std::mutex> lock(keptMutex());
            Kept *best = nullptr;
            for (Kept &k : kept())
                if (k.data && k.size >= rounded && (!best || k.size < best->size))
                    best = &k;
            if (best) {
                data_ = best->data;
                size_ = best->size;
                *best = Kept{};
                return;
            }
        }
        void *p = mmap(nullptr, rounded + kLarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
        if (p == MAP_FAILED)
            return;
        // (Only the stretch from the first large page's start is kept.)
        const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t at = (from + kLarge - 1) & ~std::uintptr_t(kLarge - 1);
        if (at > from)
            munmap(p, at - from);
        munmap(reinterpret_cast<void *>(at + rounded), from + kLarge - at);
        madvise(reinterpret_cast<void *>(at), rounded, MADV_HUGEPAGE);
        data_ = reinterpret_cast<void *>(at);
        size_ = rounded;
#else
        (void)size;
#endif
    }
    ~HeldMemory()
    {
#if defined(__linux__)
        if (!data_)
            return;
        if (size_ > kKeptResident)
            madvise(static_cast<char *>(data_) + kKeptResident, size_ - kKeptResident, MADV_DONTNEED);
        Kept given{data_, size_};
        {
            // (In a free place, or in place of a smaller one.)
            const std::lock_guard<std::mutex> lock(keptMutex());
            Kept *into = nullptr;
            for (Kept &k : kept())
                if (!into || (into->data && (!k.data || k.size < into->size)))
                    into = &k;
            if (!into->data || into->size < given.size)
                std::swap(*into, given);
        }
        if (given.data)
            munmap(given.data, given.size);
#endif
    }
    HeldMemory(const HeldMemory &) = delete;
    HeldMemory &operator=(const HeldMemory &) = delete;
    void *data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    static constexpr std::size_t kKeptResident = std::size_t(64) << 20;
    struct Kept
    {
        void *data = nullptr;
        std::size_t size = 0;
    };
    // (Made at first use and never destroyed: a reading may end after
    // the program's statics are gone.)
    static std::mutex &keptMutex()
    {
        static std::mutex *const mutex = new std::mutex;
        return *mutex;
    }
    static std::array<Kept, 2> &kept()
    {
        static std::array<Kept, 2> *const held = new std::array<Kept, 2>;
        return *held;
    }

    void *data_ = nullptr;
    std::size_t size_ = 0;
};

// Memory for the lines a reader gives: from a held stretch once the part
// read by every reading has its lines counted, otherwise as usual.
class LineMemory : public std::pmr::memory_resource
{
public:
    // Room for `size` bytes, taken at once.
    void hold(std::size_t size)
    {
        if (!held_ || held_->size() - used_ < size) {
            held_ = std::make_unique<HeldMemory>(size);
            used_ = 0;
        }
    }

private:
    void *do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        if (held_ && held_->data()) {
            const std::size_t at = (used_ + alignment - 1) / alignment * alignment;
            if (at + bytes <= held_->size()) {
                used_ = at + bytes;
                return static_cast<char *>(held_->data()) + at;
            }
        }
        return ::operator new(bytes, std::align_val_t(alignment));
    }
    void do_deallocate(void *p, std::size_t bytes, std::size_t alignment) override
    {
        const char *c = static_cast<const char *>(p);
        if (held_ && held_->data() && c >= static_cast<const char *>(held_->data())
            && c < static_cast<const char *>(held_->data()) + held_->size())
            return;   // given back with the stretch
        ::operator delete(p, bytes, std::align_val_t(alignment));
    }
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }

    std::unique_ptr<HeldMemory> held_;
    std::size_t used_ = 0;
};

} // namespace lines_memory

class LineReader::Records
{
public:
    // The most text runs of the part read by every reading held at once:
    // a longer one is told as its lines come.
    static constexpr std::size_t kLongestPart = std::size_t(1) << 18;

    Records(QByteArrayView content, const RecordLayout &layout);

    bool next(QByteArrayView *line, Told *told);

private:
    // The next lines read into the items; false when none is left. (Apart
    // from next(), which gives the lines read, one a call.)
    __attribute__((noinline)) bool refill();
    struct Item
    {
        qsizetype start;
        qsizetype end;
        Told told;
        qint64 repeat;   // 0: a line; n: n empty lines at `start`
    };

    bool keyHolds(qsizetype start, qsizetype end) const;
    bool together(qsizetype start, qsizetype end) const;
    bool blank(qsizetype start, qsizetype end) const
    {
        return std::all_of(data_ + start, data_ + end, [](char c) { return c == ' '; });
    }
    // (Made where it is called, once or twice for every line given: the
    // compiler may not, in a long function.)
    __attribute__((always_inline)) void push(qsizetype start, qsizetype end, Told told, qint64 repeat)
    {
        items_.push_back({start, end, byteOrderMark_ ? Told::NotThisCodePage : told, repeat});
    }

    // The lines before the part near other kinds, as the runs after them
    // are found to be of the first run's kind; false when none is left.
    bool nextBefore();
    // Reads the next text run and the run of line ends after it.
    void readAhead();
    // The parts, once the run after the text run at `owner` is found to be
    // of another kind than the first run (or mixed, or the last run of a
    // file that ends with text).
    void divide(qsizetype owner);
    // The lines after that part, of one kind, a line at a time.
    bool nextPure(int kind, qsizetype limit);
    // The part near line ends of other kinds: every reading, counted.
    void solve();
    // That part when it is too long to hold: each text run a line, told.
    bool nextTold();

    const char *data_;
    qsizetype size_;
    RecordLayout layout_;
    qsizetype width_;
    bool byteOrderMark_ = false;

    // The file in three parts: lines all of one kind before, the part near
    // line ends of another kind (or of mixed runs) read by every reading,
    // lines all of one kind after. A file whose line ends are all of one
    // kind is its first part alone. Where the middle part begins and ends
    // is known once the reading of the first part meets its first run of
    // another kind (divide()).
    enum class Part { Before, Middle, After, Done };
    Part part_ = Part::Before;
    int beforeKind_ = kCrLf;
    int afterKind_ = kCrLf;
    qsizetype middleStart_ = 0;   // where its first text run begins (the file's end: no such part)
    qsizetype middleEnd_ = 0;     // where the text run after it begins (the file's end: none)
    qsizetype scan_ = 0;          // where the one-kind reading goes on
    bool started_ = false;
    bool overlong_ = false;
    bool beforeOne_ = false;      // the lines before are the file's first line alone
    qint64 afterLines_ = 0;       // the lines after

    // The reading of the lines before.
    struct Held
    {
        qsizetype start;
        qsizetype end;
        qint64 empties;   // the empty lines after it
    };
    std::vector<Held> held_;      // lines read, not yet given
    std::size_t heldHead_ = 0;
    qint64 leadEmpties_ = 0;      // the empty lines before the first line, given with it
    qsizetype ahead_ = 0;         // the text run whose run of line ends is read next
    qsizetype given_ = 0;         // the held lines that begin before it may be given
    bool firstRead_ = false;      // the first run of line ends is read (beforeKind_ known)
    bool aheadDone_ = false;      // every run is read, or the parts are divided
    bool endsWithText_ = false;   // the last line has no line end
    qsizetype lastRun_ = -1;      // then, where the last run of line ends begins

    lines_memory::LineMemory lineMemory_;
    std::pmr::vector<Item> items_{&lineMemory_};
    std::size_t itemHead_ = 0;
    qint64 repeatLeft_ = 0;
};

LineReader::Records::Records(QByteArrayView content, const RecordLayout &layout)
    : data_(content.data()), size_(content.size()), layout_(layout), width_(layout.width)
{
    // A DOS end mark after the last line is the file's end.
    if (size_ > 0 && data_[size_ - 1] == '\x1A')
        --size_;
    byteOrderMark_ = size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0;
    middleStart_ = middleEnd_ = size_;
    endsWithText_ = size_ > 0 && !isLineEnd(data_[size_ - 1]);
    if (endsWithText_) {
        // A last line without its end: a line of another kind from a text
        // run before the last run of line ends could run over it to the
        // file's end, so that run counts as one of another kind.
        lastRun_ = lastLineEnd(data_, size_) + 1;
        while (lastRun_ > 0 && isLineEnd(data_[lastRun_ - 1]))
            --lastRun_;
    }
}

bool LineReader::Records::nextBefore()
{
    started_ = true;
    for (;;) {
        if (heldHead_ < held_.size() && held_[heldHead_].start < given_) {
            const Held h = held_[heldHead_++];
            if (leadEmpties_ > 0) {
                push(0, 0, Told::No, leadEmpties_);
                leadEmpties_ = 0;
            }
            push(h.start, h.end, together(h.start, h.end) ? Told::RunTogether : Told::No, 0);
            if (h.empties > 0)
                push(h.end, h.end, Told::No, h.empties);
            if (heldHead_ == held_.size()) {
                held_.clear();
                heldHead_ = 0;
            } else if (heldHead_ >= 256 && 2 * heldHead_ >= held_.size()) {
                held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(heldHead_));
                heldHead_ = 0;
            }
            return true;
        }
        if (aheadDone_) {
            // A file of nothing but line ends: its empty lines.
            if (leadEmpties_ > 0) {
                push(0, 0, Told::No, leadEmpties_);
                leadEmpties_ = 0;
                return true;
            }
            return false;
        }
        readAhead();
    }
}

void LineReader::Records::readAhead()
{
    const char *const d = data_;
    const qsizetype s = ahead_;
    auto allRead = [&] {
        aheadDone_ = true;
        given_ = size_ + 1;
        afterKind_ = beforeKind_;
    };
    if (s == size_) {
        allRead();
        return;
    }
    qsizetype r;   // where the run of line ends after the text run at s begins
    qsizetype e;   // and ends
    if (!firstRead_) {
        // The first run gives the kind of the lines before.
        firstRead_ = true;
        r = firstLineEnd(d, 0, size_);
        if (r == size_) {
            // No line end: one line.
            held_.push_back({0, size_, 0});
            allRead();
            return;
        }
        e = runEndAt(d, r, size_);
        const int kind = kindOf(d, r, e);
        beforeKind_ = kind >= 0 ? kind : kCrLf;
        if (r == 0 && e == size_) {
            leadEmpties_ = tokenCount(d, 0, size_);
            allRead();
            return;
        }
        if (kind < 0) {
            divide(0);
            return;
        }
    } else {
        // The line's end is the first CR or LF after its text: the kind's
        // (a CR LF's CR), and the run after it nothing but line ends of the
        // kind.
        const qsizetype q = firstLineEnd(d, s, size_);
        if (beforeKind_ == kCrLf) {
            if (q + 1 >= size_ || d[q] != '\r' || d[q + 1] != '\n') {
                // The first CR or LF after the text is no CR LF's.
                divide(s);
                return;
            }
            r = q;
            e = q + 2;
            while (e + 1 < size_ && d[e] == '\r' && d[e + 1] == '\n')
                e += 2;
        } else {
            const char token = beforeKind_ == kCr ? '\r' : '\n';
            if (q >= size_ || d[q] != token) {
                divide(s);
                return;
            }
            r = q;
            e = q + 1;
            while (e < size_ && d[e] == token)
                ++e;
        }
        if (e < size_ && isLineEnd(d[e])) {
            divide(s);
            return;
        }
    }
    if (endsWithText_ && r == lastRun_) {
        divide(s);
        return;
    }
    const qsizetype tokenLength = beforeKind_ == kCrLf ? 2 : 1;
    if (r == 0)
        leadEmpties_ = e / tokenLength;
    else
        held_.push_back({s, r, (e - r) / tokenLength - 1});
    ahead_ = e;
    // A run of another kind after the text run at e or later makes the
    // part of every reading begin at the first text run within twice a
    // record's width before that text run (divide()): not before these.
    given_ = e - (2 * width_ + 2);
}

void LineReader::Records::divide(qsizetype owner)
{
    aheadDone_ = true;
    auto nextRun = [&](qsizetype q) { return firstLineEnd(data_, q, size_); };
    auto runEnd = [&](qsizetype q) { return runEndAt(data_, q, size_); };
    const qsizetype twice = 2 * width_ + 2;
    // Where the last run of another kind than the lines after it ends.
    qsizetype lastOther = -1;
    afterKind_ = -1;
    if (endsWithText_) {
        afterKind_ = kindOf(data_, lastRun_, runEnd(lastRun_));
        lastOther = size_;
    } else {
        for (qsizetype q = size_; q > 0;) {
            q = lastLineEnd(data_, q) + 1;   // the run before q
            if (q == 0)
                break;
            qsizetype r = q;
            while (r > 0 && isLineEnd(data_[r - 1]))
                --r;
            const int k = kindOf(data_, r, q);
            if (afterKind_ < 0 && k >= 0)
                afterKind_ = k;
            if (k < 0 || k != afterKind_) {
                lastOther = q;
                break;
            }
            q = r;
        }
    }
    if (afterKind_ < 0)
        afterKind_ = beforeKind_;
    // The part of every reading: from the first text run within twice a
    // record's width of the first run of another kind, to the first after
    // twice a record's width past the last.
    auto textStartFrom = [&](qsizetype q) {
        if (q <= 0)
            return runEnd(0);
        if (q >= size_)
            return size_;
        if (isLineEnd(data_[q - 1]) && !isLineEnd(data_[q]))
            return q;
        return runEnd(nextRun(q));
    };
    // (A line ends in the run after a text run that begins within twice a
    // record's width of its start: the text run whose run is of another
    // kind is in it, and those that begin within twice a width before it.)
    middleStart_ = std::min(textStartFrom(std::max<qsizetype>(0, owner - twice)), std::max(owner, runEnd(0)));
    middleEnd_ = lastOther < 0 ? size_ : textStartFrom(lastOther + twice);
    if (middleStart_ >= middleEnd_)
        middleStart_ = middleEnd_ = size_;
    beforeOne_ = middleStart_ < size_ && runEnd(nextRun(runEnd(0))) == middleStart_;
    for (qsizetype q = middleEnd_; q < size_; q = runEnd(nextRun(q)))
        ++afterLines_;
    given_ = middleStart_;
    if (middleStart_ <= runEnd(0))
        leadEmpties_ = 0;   // the part of every reading reads them
}

inline bool LineReader::Records::keyHolds(qsizetype start, qsizetype end) const
{
    for (const RecordLayout::Number &number : layout_.numbers) {
        qsizetype i = start + number.position - 1;
        const qsizetype last = std::min(end, i + number.width);
#if defined(__SSE2__)
        // (Sixteen bytes at once where they lie in the file: every byte a
        // blank or a digit, the digits one stretch.)
        if (last - i <= 16 && i + 16 <= size_) {
            if (last <= i)
                return false;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data_ + i));
            const unsigned digits = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), v))));
            const unsigned blanks = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
            if (!numberHolds(digits, blanks, (1u << unsigned(last - i)) - 1))
                return false;
            continue;
        }
#endif
        while (i < last && data_[i] == ' ')
            ++i;
        const qsizetype digits = i;
        while (i < last && data_[i] >= '0' && data_[i] <= '9')
            ++i;
        if (i == digits)
            return false;
        while (i < last && data_[i] == ' ')
            ++i;
        if (i != last)
            return false;
    }
    return true;
}

bool LineReader::Records::together(qsizetype start, qsizetype end) const
{
    if (end - start < 2 * width_ || (end - start) % width_ != 0)
        return false;
    for (qsizetype at = start; at < end; at += width_)
        if (!keyHolds(at, at + width_) || blank(at, at + width_))
            return false;
    return true;
}

bool LineReader::Records::nextPure(int kind, qsizetype limit)
{
    // The line ends of the one kind: a token of it ends each line, and the
    // tokens after it in the same run are empty lines.
    const char token = kind == kCr ? '\r' : '\n';
    const qsizetype tokenLength = kind == kCrLf ? 2 : 1;
    auto runEnd = [&](qsizetype q) { return runEndAt(data_, q, size_); };
    if (scan_ >= limit)
        return false;
    const qsizetype start = scan_;
    const char *p = static_cast<const char *>(std::memchr(data_ + start, token, std::size_t(size_ - start)));
    qsizetype end = p ? p - data_ : size_;
    if (kind == kCrLf && p)
        --end;   // the CR before the LF
    const qsizetype after = runEnd(end);
    push(start, end, together(start, end) ? Told::RunTogether : Told::No, 0);
    const qint64 empties = (after - end) / tokenLength - 1;
    if (empties > 0)
        push(end, end, Told::No, empties);
    scan_ = after;
    return true;
}

bool LineReader::Records::nextTold()
{
    if (scan_ >= middleEnd_)
        return false;
    qsizetype end = scan_;
    while (end < size_ && !isLineEnd(data_[end]))
        ++end;
    push(scan_, end, Told::Unclear, 0);
    while (end < size_ && isLineEnd(data_[end]))
        ++end;
    scan_ = end;
    return true;
}

void LineReader::Records::solve()
{
    const char *d = data_;
    const qsizetype n = size_;
    const qsizetype w = width_;
    auto isEnd = [](char c) { return c == '\r' || c == '\n'; };
    qsizetype lead = 0;
    while (lead < n && isEnd(d[lead]))
        ++lead;
    if (lead == n) {
        const qint64 empties = tokenCount(d, 0, n);
        if (empties > 0)
            push(0, 0, Told::No, empties);
        return;
    }
    // Whether the part begins with the file's first line (and its empty
    // lines before it), and ends with the file.
    const bool first = middleStart_ == lead;
    const bool last = middleEnd_ == n;

    // What the part holds, in one stretch of memory taken at once (in large
    // pages where the system gives them: a fresh page costs more than the
    // work on it).
    lines_memory::HeldMemory held(std::size_t(std::min<qsizetype>(qsizetype(kLongestPart), (middleEnd_ - middleStart_) / 2 + 1)) * 640);
    std::pmr::monotonic_buffer_resource memory(held.data(), held.size());

    // The text runs and what the runs of line ends after them hold. (Kept
    // small: the passes below read them again and again.)
    struct Node
    {
        qsizetype start, end;   // its text
        qsizetype lastText;     // the last byte not a blank of the text runs up to it (-1: none)
        quint32 run;            // how its run reads: a code above, or kRunOther + its place among `otherRuns`
        bool blank, keyed;
        bool endsBlank;         // its text ends with a blank (known while its bytes are at hand)
        quint8 holds;           // the CRs and LFs its run holds (kLoneCr, kLoneLf)
    };
    // (Room for them at once: a text run and its line end take two bytes at
    // least, and the pages are only taken as they are written. Each written
    // whole before it is read.)
    const std::size_t nodeRoom = std::min<std::size_t>(kLongestPart, std::size_t(middleEnd_ - middleStart_) / 2 + 1);
    Node *const nodes = lines_memory::room<Node>(memory, nodeRoom);
    std::size_t made = 0;
    // The runs of more than one line end, as each kind reads them.
    std::pmr::vector<std::array<RunSplit, 3>> otherRuns(&memory);
    // The kinds that find a line end in each text run's run (bit k: kind
    // k), and none in the two past the last; and the kinds found anywhere.
    quint8 *const kindsAt = lines_memory::room<quint8>(memory, nodeRoom + 2);
    unsigned kindsSeen = 0;
    // (Where every number of the key lies within a text run's first sixteen
    // bytes, a text run whose first thirty-two bytes were looked at has its
    // key known from the digits and blanks found there, up to the text's
    // end as keyHolds() has it.)
    struct KeyNumber
    {
        int from, to;
    };
    std::array<KeyNumber, 4> keyNumbers{};
    bool keyWithin = layout_.numbers.size() <= qsizetype(keyNumbers.size());
    int keyCount = 0;
    for (const RecordLayout::Number &number : layout_.numbers) {
        if (!keyWithin || number.position < 1 || number.width < 1 || number.position - 1 + number.width > 16) {
            keyWithin = false;
            break;
        }
        keyNumbers[std::size_t(keyCount++)] = {number.position - 1, number.position - 1 + number.width};
    }
    // (Each number's bytes, for the text runs that reach past every number,
    // nearly all of them.)
    std::array<quint32, 4> keyMasks{};
    int keyReach = 0;
    for (int x = 0; x < keyCount; ++x) {
        const KeyNumber &number = keyNumbers[std::size_t(x)];
        keyMasks[std::size_t(x)] = ((quint32(1) << (number.to - number.from)) - 1) << number.from;
        keyReach = std::max(keyReach, number.to);
    }
    auto keyHoldsWithin = [&](quint32 digits, quint32 blanks, qsizetype length) {
        if (length >= keyReach) {
            for (int x = 0; x < keyCount; ++x)
                if (!numberHolds(digits, blanks, keyMasks[std::size_t(x)]))
                    return false;
            return true;
        }
        for (int x = 0; x < keyCount; ++x) {
            const int from = keyNumbers[std::size_t(x)].from;
            const int to = int(std::min<qsizetype>(length, keyNumbers[std::size_t(x)].to));
            if (to <= from)
                return false;
            if (!numberHolds(digits, blanks, ((quint32(1) << (to - from)) - 1) << from))
                return false;
        }
        return true;
    };
    qsizetype lastText = -1;
    qsizetype lastNext = middleStart_;   // where the last text run's run of line ends ends
    // (The text runs that begin as a record does after a lone CR, and after a
    // lone LF.)
    std::size_t beginsAfterCr = 0, beginsAfterLf = 0;
    quint32 runBefore = kRunNone;
    for (qsizetype p = middleStart_; p < middleEnd_;) {
        if (made == nodeRoom) {
            // Told as its lines come, without holding them.
            overlong_ = true;
            scan_ = middleStart_;
            return;
        }
        Node &node = nodes[made++];
        node.start = p;
        const TextRun run = textRunAt(d, p, n);
        const qsizetype e = run.end;
        const qsizetype q = run.next;
        node.end = e;
        node.holds = run.holds;
        const qsizetype last = run.afterText;
        node.blank = last == p;
        node.endsBlank = last != e;
        if (!node.blank)
            lastText = last - 1;
        node.lastText = lastText;
        node.keyed = run.looked && keyWithin ? keyHoldsWithin(run.digits, run.blanks, e - p) : keyHolds(p, e);
        const bool begins = !node.blank && node.keyed;
        beginsAfterCr += begins & (runBefore == kRunCr);
        beginsAfterLf += begins & (runBefore == kRunLf);
        node.run = runCode(d, e, q);
        runBefore = node.run;
        unsigned kinds;
        if (node.run == kRunOther) {
            node.run = kRunOther + quint32(otherRuns.size());
            std::array<RunSplit, 3> &split = otherRuns.emplace_back();
            kinds = 0;
            for (int k = 0; k < 3; ++k) {
                split[std::size_t(k)] = splitRun(d, e, q, k);
                kinds |= split[std::size_t(k)].ends > 0 ? 1u << k : 0;
            }
        } else {
            kinds = kRunCodes.holds[node.run];
        }
        kindsAt[made - 1] = quint8(kinds);
        kindsSeen |= kinds;
        p = lastNext = q;
    }
    if (made == 0)
        return;
    const std::size_t count = made;
    const qint64 far = std::numeric_limits<qint32>::max() / 4;
    // Where the text run after each begins (the part's end after the last).
    auto nextOf = [&](std::size_t m) { return m + 1 < count ? nodes[m + 1].start : lastNext; };
    // How kind k reads the run after text run m.
    auto splitOf = [&](std::size_t m, int k) -> const RunSplit & {
        const quint32 run = nodes[m].run;
        return run < kRunOther ? kRunSplits[run][k] : otherRuns[run - kRunOther][std::size_t(k)];
    };

    // Prefix counts over the runs after the text runs, as fields' CRs and
    // LFs: typed before what begins a record, otherwise, before a blank
    // text; their bytes; those holding a CR, an LF. (Made for the first line
    // that holds more than one run: most lines hold one at most.)
    qint32 *prefRecord = nullptr, *prefOther = nullptr, *prefBlank = nullptr, *prefCr = nullptr, *prefLf = nullptr;
    qint64 *prefBytes = nullptr;
    auto makePrefixes = [&] {
        prefRecord = lines_memory::room<qint32>(memory, count + 1);
        prefOther = lines_memory::room<qint32>(memory, count + 1);
        prefBlank = lines_memory::room<qint32>(memory, count + 1);
        prefCr = lines_memory::room<qint32>(memory, count + 1);
        prefLf = lines_memory::room<qint32>(memory, count + 1);
        prefBytes = lines_memory::room<qint64>(memory, count + 1);
        prefRecord[0] = prefOther[0] = prefBlank[0] = prefCr[0] = prefLf[0] = 0;
        prefBytes[0] = 0;
        for (std::size_t m = 0; m < count; ++m) {
            const bool inside = m + 1 < count;
            const bool record = inside && !nodes[m + 1].blank && nodes[m + 1].keyed;
            prefRecord[m + 1] = prefRecord[m] + (record ? 1 : 0);
            prefOther[m + 1] = prefOther[m] + (inside && !record ? 1 : 0);
            prefBlank[m + 1] = prefBlank[m] + (inside && nodes[m + 1].blank ? 1 : 0);
            prefCr[m + 1] = prefCr[m] + (nodes[m].holds & kLoneCr ? 1 : 0);
            prefLf[m + 1] = prefLf[m] + (nodes[m].holds & kLoneLf ? 1 : 0);
            prefBytes[m + 1] = prefBytes[m] + (nextOf(m) - nodes[m].end);
        }
    };
    const bool endsWithText = last && lastNext == nodes[count - 1].end;
    kindsAt[count] = kindsAt[count + 1] = 0;
    // The last run that holds a line end of each kind (-1: none), found
    // from the part's end: each kind nearly always has one near it.
    std::array<qint32, 3> lastAt = {-1, -1, -1};
    for (std::size_t m = count, wanted = kindsSeen; wanted != 0 && m-- > 0;) {
        const unsigned found = kindsAt[m] & wanted;
        for (int k = 0; k < 3; ++k)
            if (found & (1u << k))
                lastAt[std::size_t(k)] = qint32(m);
        wanted &= ~found;
    }
    // Of the kinds of each set (bit k: kind k), the last run that holds a
    // line end of one of them (-1: none, or an empty set); past every run
    // where a line without its end may be left (a line of such a kind
    // runs to the file's end).
    std::array<qint32, 8> lastOfKinds{};
    for (unsigned set = 0; set < 8; ++set) {
        qint32 at = -1;
        for (int k = 0; k < 3; ++k)
            if (set & (1u << k))
                at = endsWithText ? std::numeric_limits<qint32>::max() : std::max(at, lastAt[std::size_t(k)]);
        lastOfKinds[set] = at;
    }
    // The first run at or after a text run that holds a line end of each
    // kind (-1: none), for the text runs taken one after another: each
    // kind's is kept until a text run past it asks again.
    std::array<qint32, 3> nextEnd = {-1, -1, -1};
    auto endsFrom = [&](qint32 here) {
        std::array<qint32, 3> ends3;
        for (int k = 0; k < 3; ++k) {
            if (lastAt[std::size_t(k)] < here) {
                ends3[std::size_t(k)] = -1;
                continue;
            }
            if (nextEnd[std::size_t(k)] < here) {
                qint32 m = here;
                while (!(kindsAt[m] & (1u << k)))
                    ++m;
                nextEnd[std::size_t(k)] = m;
            }
            ends3[std::size_t(k)] = nextEnd[std::size_t(k)];
        }
        return ends3;
    };

    // The lines of each text run.
    using Line = RunLine;
    std::array<Line, 3> *const lines = lines_memory::room<std::array<Line, 3>>(memory, count);
    // Where the key ends: a line whose first text run reaches it has the key
    // that run has.
    qsizetype keyEnd = 0;
    for (const RecordLayout::Number &number : layout_.numbers)
        keyEnd = std::max<qsizetype>(keyEnd, number.position - 1 + number.width);
    // What a line from text run i to the run after text run j holds against
    // a reading, its line end aside: the same for each kind that ends it
    // there.
    struct Body
    {
        bool valid;
        bool together;
        quint8 lone;
        qint64 cost;
    };
    // (A key's first number begins with a blank or a digit: most text is
    // told from a key by that byte alone.)
    const qsizetype firstKeyAt = layout_.numbers.isEmpty() ? 0 : layout_.numbers.front().position - 1;
    auto mayBeKeyAt = [&](qsizetype start, qsizetype end) {
        const qsizetype at = start + firstKeyAt;
        return at < end && (d[at] == ' ' || (d[at] >= '0' && d[at] <= '9'));
    };
    // What a line from text run `a` to the run after `z`, the text run after
    // it, holds for the one run of line ends inside it: line ends typed within
    // the record's positions, or strays past them.
    auto oneRunInside = [](const Node &a, const Node &z, qsizetype boundary) -> qint64 {
        if (z.start - 1 < boundary)
            return !z.blank && z.keyed ? Departures::typedBeforeRecord : Departures::typed;
        const qint64 past = (z.start - a.end) - std::max<qsizetype>(0, std::min(boundary, z.start) - a.end);
        return past * Departures::strayPastRecord;
    };
    // Whether no reading takes a line from text run `a` past the text run
    // `z` after it: one that runs twice the record's width, or whose last
    // text run begins and ends past the record.
    auto outOfReach = [w](const Node &a, const Node &z) {
        const qsizetype lastInside = z.start - 1;
        return lastInside - a.start >= 2 * w || (lastInside >= a.start + w && z.lastText >= a.start + w);
    };
    constexpr std::size_t kFewRuns = 8;
    auto bodyOf = [&](std::size_t i, std::size_t j) {
        Body body{false, false, 0, 0};
        const Node &a = nodes[i];
        const Node &z = nodes[j];
        const qsizetype boundary = a.start + w;
        if (j > i) {
            // Its fields' CRs and LFs: within its record's positions,
            // where a line end was typed; past them, strays among
            // blanks within its width again.
            if (outOfReach(a, z))
                return body;
            if (j == i + 1) {
                body.cost += oneRunInside(a, z, boundary);
                body.lone = a.holds;
            } else {
                // The first run inside whose last byte lies past the record
                // (u), the runs inside before it typed before what begins a
                // record and before anything else, the blank text runs
                // among them, the bytes of the runs from it on, and the lone
                // line ends of all. (A line over a few runs, nearly all of
                // them, counts them at once; a longer one by the prefix
                // counts.)
                std::size_t u = j;
                qint32 record = 0, other = 0, blanks = 0;
                qint64 past = 0;
                quint8 lone = 0;
                if (j - i <= kFewRuns) {
                    for (std::size_t m = i; m < j; ++m) {
                        lone |= nodes[m].holds;
                        const qsizetype after = nodes[m + 1].start;   // (m + 1 <= j: inside the part)
                        if (u == j && after - 1 >= boundary)
                            u = m;
                        if (u == j) {
                            const Node &x = nodes[m + 1];
                            const bool begins = !x.blank && x.keyed;
                            record += begins;
                            other += !begins;
                            blanks += m > i && nodes[m].blank;
                        } else {
                            past += after - nodes[m].end;
                        }
                    }
                } else {
                    if (!prefRecord)
                        makePrefixes();
                    std::size_t lo = i, hi = j;
                    while (lo < hi) {
                        const std::size_t mid = (lo + hi) / 2;
                        if (nextOf(mid) - 1 >= boundary)
                            hi = mid;
                        else
                            lo = mid + 1;
                    }
                    u = lo;
                    record = prefRecord[u] - prefRecord[i];
                    other = prefOther[u] - prefOther[i];
                    blanks = u > i ? prefBlank[u - 1] - prefBlank[i] : 0;
                    past = prefBytes[j] - prefBytes[u];
                    lone = quint8((prefCr[j] - prefCr[i] > 0 ? kLoneCr : 0) | (prefLf[j] - prefLf[i] > 0 ? kLoneLf : 0));
                }
                body.cost += qint64(std::min(record, 2)) * Departures::typedBeforeRecord;
                if (other > 0)
                    body.cost += Departures::typed + qint64(other - 1) * Departures::typedMore;
                if (u > i && nodes[u].blank && u < j && nodes[u].end < boundary)
                    ++blanks;
                body.cost += qint64(blanks) * Departures::noKey;
                if (u < j)
                    past -= std::max<qsizetype>(0, std::min(boundary, nextOf(u)) - nodes[u].end);
                body.cost += past * Departures::strayPastRecord;
                // (A line of a lone kind holds only the other's lone CRs or
                // LFs: one of its own would have ended it.)
                body.lone = lone;
            }
        }
        const qsizetype end = z.end;
        if (j == i && a.blank) {
            body.cost += Departures::noKey;   // a blank line begins with no key either
        } else {
            const bool keyed = a.end - a.start >= keyEnd ? a.keyed : keyHolds(a.start, end);
            body.cost += keyed ? 0 : Departures::noKey;
            body.cost += end - a.start < w && z.endsBlank ? Departures::shortEndingInBlank : 0;
            if (!layout_.numbers.isEmpty() && z.lastText >= boundary && !isEnd(d[boundary])
                && mayBeKeyAt(boundary, end) && keyHolds(boundary, end))
                body.cost += Departures::textPast;
            body.together = j == i && end - a.start >= 2 * w && together(a.start, end);
        }
        body.valid = true;
        return body;
    };
    // The same for the lines that end in their own text run's run or in the
    // next one, nearly all of them, where what the layout holds against them
    // is known from the two text runs alone: a text run shorter than the
    // record, or one that holds its key and whose line ends before the text
    // past the record (otherwise as above).
    auto nearBodyOf = [&](std::size_t i, std::size_t j) -> Body {
        const Node &a = nodes[i];
        const qsizetype length = a.end - a.start;
        if (j == i) {
            if (a.blank)
                return Body{true, false, 0, Departures::noKey};
            if (length < w)
                return Body{true, false, 0,
                            (a.keyed ? 0 : Departures::noKey) + (a.endsBlank ? Departures::shortEndingInBlank : 0)};
            return bodyOf(i, j);
        }
        const Node &z = nodes[j];
        const qsizetype boundary = a.start + w;
        if (length < keyEnd || z.lastText >= boundary)
            return bodyOf(i, j);
        if (outOfReach(a, z))
            return Body{false, false, 0, 0};
        qint64 cost = oneRunInside(a, z, boundary);
        cost += a.keyed ? 0 : Departures::noKey;
        cost += z.end - a.start < w && z.endsBlank ? Departures::shortEndingInBlank : 0;
        return Body{true, false, a.holds, cost};
    };
    // (Text past the record, in the text run `z` of a line from a text run
    // whose record ends at `boundary`, that begins with a key.)
    auto textPastIn = [&](const Node &z, qsizetype boundary) {
        return z.lastText >= boundary && !layout_.numbers.isEmpty() && mayBeKeyAt(boundary, z.end)
            && keyHolds(boundary, z.end);
    };
    // (The text runs left for the second pass, in order.)
    qint32 *const slow = lines_memory::room<qint32>(memory, count);
    std::size_t slowCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const qint32 here = qint32(i);
        {
            // (Most text runs of a file of short records are made here at
            // once, as below would make them: a text run shorter than the
            // record, each kind's line ending in its own run of one line
            // end, in the next one or in the one after, with those line
            // ends typed within the record's positions, or two text runs
            // on and out of reach. Every other text run is made after.)
            const Node &a = nodes[i];
            const qsizetype length = a.end - a.start;
            // (The kinds whose line end is found first in this text run's
            // run, in the next one, in the one after; any other kind has
            // none at or after it.)
            const unsigned atHere = kindsAt[i];
            const unsigned atNext = kindsAt[i + 1] & ~atHere;
            const unsigned atTwo = kindsAt[i + 2] & ~(atHere | atNext);
            const qsizetype boundary = a.start + w;
            // (Whether the line over two runs is typed within the record's
            // positions; otherwise it must be out of reach.)
            bool twoInside = false;
            if (lastOfKinds[~(atHere | atNext | atTwo) & 7] < here && length < w && a.run < kRunOther
                && ((atNext | atTwo) == 0
                    || (nodes[i + 1].run < kRunOther && length >= keyEnd && nodes[i + 1].start - 1 < boundary))
                && (atTwo == 0
                    || ((twoInside = nodes[i + 2].start - 1 < boundary) ? nodes[i + 2].run < kRunOther
                                                                         : outOfReach(a, nodes[i + 2])))) {
                // (A blank text run holds no key and is not counted as
                // ending in a blank.)
                const qint32 keyCost = a.keyed ? 0 : Departures::noKey;
                const qint32 sameCost = (a.blank || !a.keyed) * Departures::noKey
                                        + (a.endsBlank && !a.blank) * Departures::shortEndingInBlank;
                qint32 nextCost = 0, twoCost = 0;
                quint32 nextRun = 0, twoRun = 0;
                if (atNext) {
                    const Node &z = nodes[i + 1];
                    nextCost = (!z.blank && z.keyed ? Departures::typedBeforeRecord : Departures::typed) + keyCost
                               + (z.end - a.start < w && z.endsBlank ? Departures::shortEndingInBlank : 0)
                               + (textPastIn(z, boundary) ? Departures::textPast : 0);
                    nextRun = z.run;
                }
                if (twoInside) {
                    // (Two runs typed within the record: each before what
                    // begins a record or before anything else, and the text
                    // between them blank or not.)
                    const Node &b = nodes[i + 1];
                    const Node &z = nodes[i + 2];
                    const int records = (!b.blank && b.keyed) + (!z.blank && z.keyed);
                    twoCost = records * Departures::typedBeforeRecord
                              + (records == 2 ? 0 : Departures::typed + (1 - records) * Departures::typedMore)
                              + (b.blank ? Departures::noKey : 0) + keyCost
                              + (z.end - a.start < w && z.endsBlank ? Departures::shortEndingInBlank : 0)
                              + (textPastIn(z, boundary) ? Departures::textPast : 0);
                    twoRun = z.run;
                }
                for (std::size_t k = 0; k < 3; ++k) {
                    Line &line = lines[i][k];
                    qint32 to, cost;
                    quint32 run;
                    unsigned lone;
                    if (atHere & (1u << k)) {
                        to = here, cost = sameCost, run = a.run, lone = 0;
                    } else if (atNext & (1u << k)) {
                        to = here + 1, cost = nextCost, run = nextRun, lone = a.holds;
                    } else if (twoInside && (atTwo & (1u << k))) {
                        to = here + 2, cost = twoCost, run = twoRun, lone = unsigned(a.holds | nodes[i + 1].holds);
                    } else {
                        line = Line{};
                        continue;
                    }
                    line = Line{to, cost + kRunCodes.endCost[run][k], quint8(kRunCodes.sig[run][k] | lone), false, true,
                                false};
                }
                continue;
            }
        }
        slow[slowCount++] = here;
    }
    // (Every other text run, made apart so that the loop above keeps its
    // values in registers.)
    for (std::size_t s = 0; s < slowCount; ++s) {
        const std::size_t i = std::size_t(slow[s]);
        const qint32 here = qint32(i);
        // (The kinds whose lines end in one run share what their lines hold:
        // those that end in this text run's run or the next one, and one
        // other at most.)
        const std::array<qint32, 3> ends3 = endsFrom(here);
        // (Where a line ends, the file's last text run for one without its end.)
        auto endsAt = [&](qint32 j) {
            return ends3[0] == j || ends3[1] == j || ends3[2] == j
                || (endsWithText && j == qint32(count - 1) && (ends3[0] < 0 || ends3[1] < 0 || ends3[2] < 0));
        };
        Body same{false, false, 0, 0}, next{false, false, 0, 0};
        if (endsAt(here))
            same = nearBodyOf(i, i);
        if (endsAt(here + 1))
            next = nearBodyOf(i, i + 1);
        qint32 otherAt = -1;
        Body other{false, false, 0, 0};
        for (int k = 0; k < 3; ++k) {
            Line &line = lines[i][std::size_t(k)];
            qint32 j = ends3[std::size_t(k)];
            const bool open = j < 0;
            if (open) {
                // A line without its end is the file's last bytes.
                if (!endsWithText) {
                    line = Line{};
                    continue;
                }
                j = qint32(count - 1);
            }
            if (j > here + 1 && j != otherAt) {
                otherAt = j;
                other = bodyOf(i, std::size_t(j));
            }
            const Body &body = j == here ? same : j == here + 1 ? next : other;
            if (!body.valid) {
                line = Line{};
                continue;
            }
            qint64 cost = body.cost;
            int lone = body.lone;
            int ends = 0;
            bool several = false;
            if (!open) {
                const quint32 run = nodes[std::size_t(j)].run;
                several = run >= kRunOther;
                if (run < kRunOther) {
                    cost += kRunCodes.endCost[run][k];
                    lone |= kRunSplits[run][k].lone;
                } else {
                    const RunSplit &s = otherRuns[run - kRunOther][std::size_t(k)];
                    cost += endCostOf(s);
                    lone |= s.lone;
                }
                ends = endsOf(k);
            }
            // (Stored at once.)
            line = Line{j, qint32(std::min<qint64>(cost, far)), quint8(k * 16 + ends * 4 + lone), body.together, true,
                        several};
        }
    }

    // The empty lines a line ends with.
    // (A run of one line end, or none, holds none.)
    auto emptiesOf = [&](const Line &l) -> qint64 {
        return l.several ? splitOf(std::size_t(l.to), l.kind()).ends - 1 : 0;
    };

    // The empty lines before the first line, and what they are held against,
    // by the kind they are read by.
    RunSplit leading[3];
    std::array<qint64, 3> leadingWeight = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        leading[k] = splitRun(d, 0, lead, k);
        leadingWeight[std::size_t(k)] = std::min<qint64>(
            far, Departures::emptyLine * leading[k].ends + Departures::stray * qint64(leading[k].strays));
    }

    // States: the kind of the line before (3: none; 4-6: the first line's,
    // after it), the lone line ends taken for line ends and for anything
    // else.
    constexpr int kStates = 7 * 16;
    auto stateOf = [](int last, int ends, int lone) { return (last * 4 + ends) * 4 + lone; };
    auto lastOf = [](int state) { return state / 16; };
    auto endsIn = [](int state) { return state / 4 % 4; };
    auto loneIn = [](int state) { return state % 4; };
    // The kind of the line before (3: none), the file's first or not.
    auto kindBefore = [&](int state) {
        const int lastKind = lastOf(state);
        return lastKind >= 4 ? lastKind - 4 : lastKind;
    };
    // The lines of one kind after: the change of kind to them.
    auto exitChange = [&](int state) -> qint64 {
        const int before = kindBefore(state);
        if (before == 3 || before == afterKind_)
            return 0;
        return Departures::kindChange + (lastOf(state) >= 4 ? Departures::firstLineChange : 0);
    };
    // A line from a state: what the state adds to what the line is held
    // against, and the state after it.
    auto slowStep = [&](std::size_t i, int state, const Line &l, int *after) -> qint64 {
        const int last = lastOf(state);
        int ends = endsIn(state) | l.ends();
        int lone = loneIn(state) | l.lone();
        qint64 c = l.cost;
        // (After empty lines of another kind than the file's first line's,
        // the line changes kind; those of its own kind are read with it,
        // from no line before.)
        if (i == 0 && first && last != 3 && kindBefore(state) == l.kind())
            return far;
        if (i == 0 && first && last == 3) {
            const RunSplit &s = leading[l.kind()];
            c += Departures::emptyLine * s.ends + Departures::stray * s.strays;
            lone |= s.lone;
            if (s.ends > 0)
                ends |= endsOf(l.kind());
        }
        // A lone CR or LF taken for a line end where the reading took one for
        // a field's byte before, or the other way round.
        if ((l.lone() & endsIn(state)) || (l.ends() & loneIn(state)) || (i == 0 && first && (ends & lone)))
            c += Departures::bothWays;
        const int before = kindBefore(state);
        if (before != 3 && before != l.kind())
            c += Departures::kindChange + (last >= 4 ? Departures::firstLineChange : 0);
        *after = stateOf(last == 3 ? 4 + l.kind() : l.kind(), ends, lone);
        return c;
    };
    // The same for every line but the file's first, by the line's kind,
    // line ends and lone ones: the state after it, and what it adds above it.
    // (The same for every file: made once.)
    using Moves = std::array<std::array<quint16, kStates>, 48>;
    static const Moves moves = [&] {
        Moves made;
        for (int sig = 0; sig < 48; ++sig) {
            Line l{};
            l.sig = quint8(sig);
            for (int state = 0; state < kStates; ++state) {
                int t;
                const qint64 extra = slowStep(1, state, l, &t);
                made[std::size_t(sig)][std::size_t(state)] = quint16(t | (extra << 8));
            }
        }
        return made;
    }();
    auto step = [&](std::size_t i, int state, const Line &l, int *after) -> qint64 {
        if (i == 0 && first)
            return slowStep(i, state, l, after);
        const quint16 m = moves[l.sig][std::size_t(state)];
        *after = m & 0xFF;
        return l.cost + (m >> 8);
    };
    // The lines of one kind after: a reading that ends otherwise changes kind
    // to them, and each of them takes their line end for one where the
    // reading took it for a field's byte.
    auto exitCost = [&](int state) -> qint64 {
        if (last)
            return 0;
        return exitChange(state) + (loneIn(state) & endsOf(afterKind_) ? Departures::bothWays * afterLines_ : 0);
    };
    const int startState =
        first ? stateOf(3, 0, 0) : stateOf(beforeOne_ ? 4 + beforeKind_ : beforeKind_, endsOf(beforeKind_), 0);
    // The states a reading may be in before the part's first line, and what
    // it is held against up to them. Before the file's first line: none, the
    // empty lines before it read by its kind; or after a run of nothing but
    // empty lines of one kind, as after the file's first line, of that kind,
    // which the first line changes (a file whose first line ends otherwise
    // than its empty lines, as an editor shows them). (A run that is strays
    // as well, read by another kind than the first line's, would read an
    // empty line and a stray where an editor shows two empty lines.)
    struct Before
    {
        int state;
        qint32 value;
    };
    std::array<Before, 4> befores{};
    std::size_t beforeCount = 0;
    befores[beforeCount++] = {startState, 0};
    if (first)
        for (int k = 0; k < 3; ++k)
            if (leading[k].ends > 0 && leading[k].strays == 0 && leadingWeight[std::size_t(k)] < far)
                befores[beforeCount++] = {stateOf(4 + k, endsOf(k), leading[k].lone), qint32(leadingWeight[std::size_t(k)])};
    // The kind of line end the empty lines before the file's first line are
    // read by, from a state before it and that line's kind.
    auto leadKindOf = [&](int state, int kind) { return lastOf(state) == 3 ? kind : kindBefore(state); };
    // A line ends at most a record's width twice past its start, so the text
    // runs a line can reach from the one at hand are held in a ring.
    std::size_t ringSize = 1;
    while (ringSize < std::size_t(w) + 4)
        ringSize *= 2;
    const std::size_t ringMask = ringSize - 1;
    // The lines of the kept readings, from the least held reading through
    // each line of text run i by its kind: the least held reading that
    // passes over each text run inside one of them, and the most empty
    // lines a kept line ends with, by the text run after them.
    // (Taken and cleared as a walk begins to note them.)
    qint64 *skipped = nullptr;
    qint64 *endEmpties = nullptr;
    // (The kinds kept readings read the empty lines before the file's first
    // line by, bit k for kind k.)
    unsigned leadKept = 0;
    auto clearKept = [&] {
        if (!skipped) {
            skipped = lines_memory::room<qint64>(memory, count + 1);
            endEmpties = lines_memory::room<qint64>(memory, count + 1);
        }
        std::fill(skipped, skipped + count + 1, far);
        std::fill(endEmpties, endEmpties + count + 1, 0);
        leadKept = 0;
    };
    std::array<bool, 3> *const kept = lines_memory::room<std::array<bool, 3>>(memory, count);
    auto note = [&](std::size_t i, const std::array<qint64, 3> &through, qint64 limit) {
        for (int k = 0; k < 3; ++k) {
            const qint64 least = through[std::size_t(k)];
            const Line &l = lines[i][std::size_t(k)];
            // (Where every reading weighs past what the count holds, so does
            // the limit: a line no reading reads is still not kept.)
            kept[i][std::size_t(k)] = l.valid && least <= limit;
            if (!kept[i][std::size_t(k)])
                continue;
            for (std::size_t j = i + 1; j <= std::size_t(l.to); ++j)
                skipped[j] = std::min(skipped[j], least);
            endEmpties[std::size_t(l.to) + 1] = std::max<qint64>(endEmpties[std::size_t(l.to) + 1], emptiesOf(l));
        }
    };
    // Over every state at once: at each text run, the least held reading up
    // to it and from it on for each kind of the line before and each set of
    // lone line ends taken either way, sixteen sets side by side. (The file's
    // first line, and the line after it, are read from the few states before
    // them one by one.) Where the reading found weighs less than the count's
    // limit, every sum below does.
    // `trial`: given up (-1) where the four sets are not reached within the
    // first kTrialRuns text runs.
    constexpr std::size_t kTrialRuns = 1024;
    auto walkEvery = [&](bool trial) -> qint64 {
        constexpr int kSets = 16;
        // By the kind of the line before.
        using Lanes = std::array<Sets, 3>;
        const qint32 farValue = qint32(far);
        const Lanes farLanes = {setsOf(farValue), setsOf(farValue), setsOf(farValue)};
        const Sets *const bothWays = bothWaysOf().data();
        constexpr qint32 change = Departures::kindChange;
        // (A state of a line before of kind 0 to 2 is its kind's lane, at
        // its set.)
        auto valueAt = [](Lanes &lanes, int state) -> qint32 & {
            Sets &sets = lanes[std::size_t(state / kSets)];
            return state % kSets < 8 ? sets.low[state % 8] : sets.high[state % 8];
        };
        // The states of the part's first runs whose line before is none or
        // the file's first line, with what is held against them up to them
        // and from them on.
        struct Early
        {
            std::size_t at;
            int state;
            qint32 value;
            qint32 rest;
        };
        std::vector<Early> early;
        std::size_t earlyUntil = 0;   // the last text run that has one
        auto reachEarly = [&](std::size_t at, int state, qint32 value) {
            earlyUntil = std::max(earlyUntil, at);
            for (Early &e : early)
                if (e.at == at && e.state == state) {
                    e.value = std::min(e.value, value);
                    return;
                }
            early.push_back({at, state, value, farValue});
        };

        // Forward, every text run's values kept. (A line reaches fewer text
        // runs ahead than the ring holds: each run's values are set before
        // the first line that reaches it.)
        // (On trial, only the runs before the four sets are reached, or it
        // is given up.)
        Lanes *const upTo =
            lines_memory::room<Lanes>(memory, trial ? std::min(count + 1, kTrialRuns + ringSize) : count + 1);
        for (std::size_t j = 0; j < std::min(count + 1, ringSize); ++j)
            upTo[j] = farLanes;
        const SetsRuns<Sets> upToRuns{upTo->data(), ~std::size_t(0)};
        // From the text run `fourFrom` on, where every reading held so far
        // has taken both a lone CR and a lone LF for line ends, the values
        // are the four sets that hold them: the others are out of reach, a
        // line's bits only added to a set.
        using Fours = std::array<Four, 3>;
        const Four farFour = allOf<Four>(farValue);
        const Fours farFours = {farFour, farFour, farFour};
        const Four *const bothWaysFour = bothWaysOfFour().data();
        Fours *upToFour = nullptr;   // (taken once they are reached)
        std::size_t fourFrom = count + 1;
        std::size_t lookFrom = 1;   // (no run before it can begin them)
        // The values of a text run outside the four sets, all out of reach.
        auto onlyFour = [&](const Lanes &lanes) {
            for (const Sets &sets : lanes)
                for (int set = 0; set < Four::kBoth; ++set)
                    if (sets[set] < farValue)
                        return false;
            return true;
        };
        if (first) {
            for (std::size_t b = 0; b < beforeCount; ++b)
                reachEarly(0, befores[b].state, befores[b].value);
        } else if (lastOf(startState) >= 3) {
            reachEarly(0, startState, 0);
        } else {
            valueAt(upTo[0], startState) = 0;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t pending = std::min(count, i + ringSize - 1);
            if (fourFrom > count && i >= lookFrom && i > earlyUntil) {
                // (The runs a line has reached so far; one that holds another
                // set now holds it when the walk gets there.)
                std::size_t j = i;
                while (j <= pending && onlyFour(upTo[j]))
                    ++j;
                if (j > pending) {
                    fourFrom = i;
                    upToFour = lines_memory::room<Fours>(memory, count + 1);
                    for (std::size_t at = i; at <= pending; ++at)
                        for (std::size_t k = 0; k < 3; ++k)
                            for (int x = 0; x < Four::kSets; ++x)
                                upToFour[at][k].v[x] = upTo[at][k][Four::kBoth + x];
                } else {
                    lookFrom = j + 1;
                }
            }
            if (trial && fourFrom > count && i >= kTrialRuns)
                return -1;
            if (i == fourFrom) {
                forwardRuns(upToFour, lines, i, count, ringSize, bothWaysFour, change, farValue);
                break;
            }
            if (i + ringSize <= count)
                upTo[i + ringSize] = farLanes;
            for (std::size_t e = 0; i <= earlyUntil && e < early.size(); ++e) {
                if (early[e].at != i)
                    continue;
                const int s = early[e].state;
                const qint32 value = early[e].value;
                for (const Line &l : lines[i]) {
                    if (!l.valid)
                        continue;
                    int t;
                    const qint64 c = step(i, s, l, &t);
                    if (c >= far)
                        continue;
                    const qint32 v = qint32(std::min<qint64>(far, value + c));
                    const std::size_t to = std::size_t(l.to) + 1;
                    if (lastOf(t) >= 3) {
                        reachEarly(to, t, v);
                    } else {
                        qint32 &into = valueAt(upTo[to], t);
                        into = std::min(into, v);
                    }
                }
            }
            if (i == 0 && first)
                continue;   // (none before the file's first line: only the early state)
            forwardSets(upTo[i].data(), lines[i].data(), upToRuns, bothWays, change, farValue);
        }
        qint64 best = far;
        if (fourFrom <= count) {
            for (int k = 0; k < 3; ++k)
                for (int x = 0; x < Four::kSets; ++x) {
                    const qint32 value = upToFour[count][std::size_t(k)][x];
                    if (value < farValue)
                        best = std::min<qint64>(best, value + exitCost(k * kSets + Four::kBoth + x));
                }
        } else {
            for (int state = 0; state < 3 * kSets; ++state) {
                const qint32 value = valueAt(upTo[count], state);
                if (value < farValue)
                    best = std::min<qint64>(best, value + exitCost(state));
            }
        }
        for (const Early &e : early)
            if (e.at == count && e.value < farValue)
                best = std::min<qint64>(best, e.value + exitCost(e.state));
        const qint64 limit = best + Departures::margin;

        // Backward, the values from each text run on in a ring.
        clearKept();
        std::pmr::vector<Lanes> ring(ringSize, farLanes, &memory);
        const SetsRuns<Sets> ringRuns{ring.data()->data(), ringMask};
        std::pmr::vector<Fours> ringFour(ringSize, farFours, &memory);
        if (fourFrom <= count) {
            for (int k = 0; k < 3; ++k)
                for (int x = 0; x < Four::kSets; ++x)
                    ringFour[count & ringMask][std::size_t(k)].v[x] =
                        qint32(std::min<qint64>(far, exitCost(k * kSets + Four::kBoth + x)));
        } else {
            for (int state = 0; state < 3 * kSets; ++state)
                valueAt(ring[count & ringMask], state) = qint32(std::min<qint64>(far, exitCost(state)));
        }
        for (Early &e : early)
            if (e.at == count)
                e.rest = qint32(std::min<qint64>(far, exitCost(e.state)));
        // (The runs of four sets a stretch at a time, then what each line
        // kept holds.)
        constexpr std::size_t kStretch = 256;
        std::array<std::array<qint64, 3>, kStretch> throughFour;
        for (std::size_t to = count; to > fourFrom;) {
            const std::size_t from = std::max(fourFrom, to - std::min(to, kStretch));
            backwardRuns(upToFour, ringFour.data(), ringMask, lines, from, to, bothWaysFour, change, farValue,
                         throughFour.data());
            for (std::size_t i = to; i-- > from;)
                note(i, throughFour[i - from], limit);
            to = from;
        }
        for (std::size_t i = std::min(count, fourFrom); i-- > 0;) {
            std::array<qint64, 3> through = {far, far, far};
            if (i + 1 == fourFrom) {
                // (The runs the lines before them reach, in all the sets.)
                for (std::size_t j = fourFrom; j <= std::min(count, fourFrom + ringSize - 1); ++j)
                    for (std::size_t k = 0; k < 3; ++k)
                        for (int x = 0; x < Four::kSets; ++x)
                            ring[j & ringMask][k].set(Four::kBoth + x, ringFour[j & ringMask][k][x]);
            }
            Lanes &from = ring[i & ringMask];
            from = farLanes;
            if (!(i == 0 && first))
                backwardSets(upTo[i].data(), from.data(), lines[i].data(), ringRuns, bothWays, change, farValue,
                             through.data());
            for (std::size_t e = 0; i <= earlyUntil && e < early.size(); ++e) {
                Early &here = early[e];
                if (here.at != i)
                    continue;
                qint64 leastOn = far;
                for (int k = 0; k < 3; ++k) {
                    const Line &l = lines[i][std::size_t(k)];
                    if (!l.valid)
                        continue;
                    int t;
                    const qint64 c = step(i, here.state, l, &t);
                    if (c >= far)
                        continue;
                    const std::size_t to = std::size_t(l.to) + 1;
                    qint64 rest = far;
                    if (lastOf(t) >= 3) {
                        for (const Early &after : early)
                            if (after.at == to && after.state == t)
                                rest = after.rest;
                    } else {
                        rest = valueAt(ring[to & ringMask], t);
                    }
                    if (rest >= far)
                        continue;
                    leastOn = std::min(leastOn, c + rest);
                    if (here.value < farValue)
                        through[std::size_t(k)] = std::min(through[std::size_t(k)], here.value + c + rest);
                    if (i == 0 && first && here.value + c + rest <= limit)
                        leadKept |= 1u << leadKindOf(here.state, k);
                }
                here.rest = qint32(std::min(leastOn, far));
            }
            note(i, through, limit);
        }
        return limit;
    };
    // Where records begin after lone CRs and after lone LFs alike, every
    // reading soon takes both for line ends, and the lighter count below
    // seldom leaves one reading: the walk over every state is tried first,
    // and the count made only where it does not reach the four sets soon.
    qint64 limit = -1;
    if (8 * std::min(beginsAfterCr, beginsAfterLf) >= count)
        limit = walkEvery(true);
    // (The walk made whole: its kept lines are known, unless its sums were
    // past what it holds.)
    const bool walked = limit >= 0 && limit < far;
    // Every reading weighs at least its lines and its changes of kind (the
    // line ends it takes both ways left out). By that lighter count, forward
    // and backward over the text runs, by the kind of the line before (as a
    // state's lastOf() has it): the least a reading through each line can
    // weigh. A line for which that is more than a real reading weighs and
    // the margin is on no kept reading, nor on the least held one; where the
    // lines left are those of one reading alone, it is the only one kept.
    constexpr int kLasts = 7;
    constexpr qint32 change = Departures::kindChange;
    constexpr qint32 changeAfterFirst = Departures::kindChange + Departures::firstLineChange;
    // The least of `own` and of the others with the change of kind `add`.
    // (No more than `own`: each value below is at most `far`, as the values
    // it is made of are.)
    auto orChanged = [](qint32 own, qint32 other, qint32 another, qint32 add) {
        return std::min(own, std::min(other, another) + add);
    };
    // The lines of one kind after, by the lighter count.
    auto lightExit = [&](int lk) -> qint64 { return last ? 0 : exitChange(stateOf(lk, 0, 0)); };
    // What the empty lines and strays before the file's first line add to
    // it, by its kind: read by it, from none before; or read by another,
    // the line changing kind after them as after the file's first line.
    std::array<qint64, 3> leadingOther = {far, far, far};
    for (std::size_t b = 1; b < beforeCount; ++b)
        for (int k = 0; k < 3; ++k)
            if (k != kindBefore(befores[b].state))
                leadingOther[std::size_t(k)] = std::min<qint64>(leadingOther[std::size_t(k)], befores[b].value + changeAfterFirst);
    // Forward: the least up to each text run by the kind of the line before;
    // kept, for each run, with the change of kind to a line of each kind.
    std::pmr::vector<std::array<qint32, kLasts>> lightRing(ringSize, &memory);
    for (std::array<qint32, kLasts> &g : lightRing)
        g.fill(qint32(far));
    lightRing[0][std::size_t(lastOf(startState))] = 0;
    // (One more than the runs: read four values at a time.)
    std::array<qint32, 3> *const lightBefore = lines_memory::room<std::array<qint32, 3>>(memory, count + 1);
    // (What the lines that end in their own text run's run give the next
    // text run, by kind, is handed to it at once, not through the ring.)
    std::array<qint32, 3> handed = {qint32(far), qint32(far), qint32(far)};
    // (The part's first runs one by one; past them, a reading's line before
    // is of one of the three kinds, counted side by side.)
    const std::size_t lightEarly = std::min(count, ringSize);
    for (std::size_t i = 0; i < lightEarly && !walked; ++i) {
        std::array<qint32, kLasts> &g = lightRing[i & ringMask];
        std::array<qint32, 3> &m = lightBefore[i];
        const qint32 g0 = std::min(g[0], handed[0]), g1 = std::min(g[1], handed[1]), g2 = std::min(g[2], handed[2]);
        handed = {qint32(far), qint32(far), qint32(far)};
        m[0] = orChanged(g0, g1, g2, change);
        m[1] = orChanged(g1, g0, g2, change);
        m[2] = orChanged(g2, g0, g1, change);
        if (i < ringSize) {
            // (Only near the part's start: none before, or the file's first
            // line.)
            const qint32 none = g[3];
            m[0] = std::min({m[0], none, orChanged(g[4], g[5], g[6], changeAfterFirst)});
            m[1] = std::min({m[1], none, orChanged(g[5], g[4], g[6], changeAfterFirst)});
            m[2] = std::min({m[2], none, orChanged(g[6], g[4], g[5], changeAfterFirst)});
        }
        g.fill(qint32(far));
        if (i == 0 && first) {
            for (int k = 0; k < 3; ++k) {
                const Line &l = lines[i][std::size_t(k)];
                if (!l.valid)
                    continue;
                qint32 &into = lightRing[(std::size_t(l.to) + 1) & ringMask][std::size_t(4 + k)];
                into = qint32(std::min<qint64>(into, m[std::size_t(k)] + qint64(l.cost) + leadingWeight[std::size_t(k)]));
                qint32 &other = lightRing[(std::size_t(l.to) + 1) & ringMask][std::size_t(k)];
                other = qint32(std::min<qint64>(other, m[std::size_t(k)] + qint64(l.cost) + leadingOther[std::size_t(k)]));
            }
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const Line &l = lines[i][std::size_t(k)];
            if (!l.valid)
                continue;
            const qint32 value = std::min(qint32(far), m[std::size_t(k)] + l.cost);
            if (std::size_t(l.to) == i) {
                handed[std::size_t(k)] = value;
            } else {
                qint32 &into = lightRing[(std::size_t(l.to) + 1) & ringMask][std::size_t(k)];
                into = std::min(into, value);
            }
        }
    }
    if (!walked && lightEarly < count) {
        Quarter next1 = {handed[0], handed[1], handed[2], qint32(far)};
        Quarter next2 = Quarter{} + qint32(far);
        lightForward(lightRing.data()->data(), kLasts, ringMask, lines, lightBefore, lightEarly, count, &next1,
                     &next2, qint32(far), change);
        handed = {next1[0], next1[1], next1[2]};
    }
    for (int k = 0; k < 3; ++k) {
        qint32 &into = lightRing[count & ringMask][std::size_t(k)];
        into = std::min(into, handed[std::size_t(k)]);
    }
    // The least any reading weighs by the lighter count.
    qint64 lightest = far;
    for (int lk = 0; lk < kLasts; ++lk)
        lightest = std::min<qint64>(lightest, qint64(lightRing[count & ringMask][std::size_t(lk)]) + lightExit(lk));
    // Backward: the least from each text run on by the kind of the line
    // before, and through each line.
    // (By the kinds for every run; with none before and after the file's
    // first line only near the part's start, where a reading has them.)
    std::array<qint32, 3> *const lightOnKinds = lines_memory::room<std::array<qint32, 3>>(memory, count + 1);
    const std::size_t early = std::min(count + 1, ringSize);
    std::pmr::vector<std::array<qint32, kLasts - 3>> lightOnEarly(early, &memory);
    auto lightOn = [&](std::size_t i, int lk) -> qint32 {
        return lk < 3 ? lightOnKinds[i][std::size_t(lk)] : lightOnEarly[i][std::size_t(lk - 3)];
    };
    for (int lk = 0; lk < kLasts; ++lk) {
        const qint32 exit = qint32(std::min<qint64>(lightExit(lk), far));
        if (lk < 3)
            lightOnKinds[count][std::size_t(lk)] = exit;
        else if (count < early)
            lightOnEarly[count][std::size_t(lk - 3)] = exit;
    }
    // The least from text run i on through its line of kind k.
    auto lightRest = [&](std::size_t i, int k) -> qint32 {
        const Line &l = lines[i][std::size_t(k)];
        if (!l.valid)
            return qint32(far);
        if (i == 0 && first)
            return qint32(std::min<qint64>(
                far, qint64(l.cost) + std::min(leadingWeight[std::size_t(k)] + lightOn(std::size_t(l.to) + 1, 4 + k),
                                               leadingOther[std::size_t(k)] + lightOn(std::size_t(l.to) + 1, k))));
        return qint32(std::min<qint64>(far, qint64(l.cost) + lightOn(std::size_t(l.to) + 1, k)));
    };
    // (The lines through which a reading weighs no more than the least by
    // the lighter count and the margin, counted on the way. Two of them at
    // one text run are not one reading's: then no reading is the only one
    // kept.)
    std::size_t linesNear = 0;
    bool several = false;
    // (The kind of the one such line at each text run; 3: none, or more. Not
    // in a byte: the compiler takes a byte written for one that may be part
    // of any value, and reads the count's values again after each.)
    quint16 *const nearKind = lines_memory::room<quint16>(memory, count);
    // (Each value at most `far`: their sums are held in 32 bits.)
    const qint32 nearLimit = qint32(lightest + Departures::margin);
    // (Once two such lines are found, the values are only needed where the
    // walk over the states reached reads them: `untilSeveral` leaves the
    // rest to be made then.)
    bool lightOnMade = false;
    auto lightBackward = [&](bool untilSeveral) __attribute__((always_inline)) {
        // (The values of the text run after, as they were made: the lines that
        // end in their own text run's run read them from here.)
        std::size_t nearCount = 0;
        bool two = false;
        std::size_t from = count;
        if (early < count) {
            const LightBack back = lightBackwardRuns(lightOnKinds, lines, lightBefore, nearKind, early, count,
                                                     nearLimit, qint32(far), change, untilSeveral);
            nearCount = back.count;
            two = back.two;
            from = early;
        }
        std::array<qint32, 3> onAfter = lightOnKinds[from];
        for (std::size_t i = from; i-- > 0 && !(untilSeveral && two);) {
            std::array<qint32, 3> rest;
            if (i == 0 && first) {
                for (int k = 0; k < 3; ++k)
                    rest[std::size_t(k)] = lightRest(i, k);
            } else {
                // (After the file's first line, by the kinds alone.)
                for (int k = 0; k < 3; ++k) {
                    const Line &l = lines[i][std::size_t(k)];
                    if (!l.valid) {
                        rest[std::size_t(k)] = qint32(far);
                        continue;
                    }
                    const qint32 after = std::size_t(l.to) == i ? onAfter[std::size_t(k)]
                                                                : lightOnKinds[std::size_t(l.to) + 1][std::size_t(k)];
                    rest[std::size_t(k)] = std::min(qint32(far), l.cost + after);
                }
            }
            int nearHere = 0;
            int nearOne = 3;
            for (int k = 0; k < 3; ++k) {
                const bool isNear = lightBefore[i][std::size_t(k)] + rest[std::size_t(k)] <= nearLimit;
                nearHere += isNear;
                nearOne = isNear ? k : nearOne;
            }
            nearKind[i] = quint16(nearHere == 1 ? nearOne : 3);
            two = two || nearHere > 1;
            nearCount += std::size_t(nearHere);
            const qint32 r0 = rest[0], r1 = rest[1], r2 = rest[2];
            std::array<qint32, 3> &on = lightOnKinds[i];
            on[0] = orChanged(r0, r1, r2, change);
            on[1] = orChanged(r1, r0, r2, change);
            on[2] = orChanged(r2, r0, r1, change);
            onAfter = on;
            if (i < early) {
                std::array<qint32, kLasts - 3> &near = lightOnEarly[i];
                near[0] = std::min({r0, r1, r2});
                near[1] = orChanged(r0, r1, r2, changeAfterFirst);
                near[2] = orChanged(r1, r0, r2, changeAfterFirst);
                near[3] = orChanged(r2, r0, r1, changeAfterFirst);
            }
            if (untilSeveral && two)
                break;
        }
        several = two;
        linesNear = nearCount;
        lightOnMade = !(untilSeveral && two);
    };
    if (!walked)
        lightBackward(true);
    // The file's first line l from the states before it whose readings may
    // weigh no more than `within` by the lighter count: how many, and of the
    // least, the state after it, what it adds and the kind the empty lines
    // before it are read by.
    struct FirstStep
    {
        int near = 0;
        int after = 0;
        qint64 added = 0;
        int leadKind = 0;
    };
    auto firstStep = [&](const Line &l, qint64 within) {
        FirstStep f;
        qint64 least = far;
        for (std::size_t b = 0; b < beforeCount; ++b) {
            int t;
            const qint64 c = slowStep(0, befores[b].state, l, &t);
            if (c >= far)
                continue;
            const qint64 bound = befores[b].value + c + lightOn(std::size_t(l.to) + 1, lastOf(t));
            if (bound > within)
                continue;
            ++f.near;
            if (bound < least) {
                least = bound;
                f.after = t;
                f.added = befores[b].value + c;
                f.leadKind = leadKindOf(befores[b].state, l.kind());
            }
        }
        return f;
    };
    // A reading, each of its lines the one with the least weight and the
    // least the rest can weigh by the lighter count, and what it weighs in
    // full: no less than the least held reading.
    qint64 heaviest = far;
    struct PathLine
    {
        quint32 at;   // its text run
        int kind;
    };
    std::pmr::vector<PathLine> path(&memory);
    path.reserve(count);   // (taken as it is written)
    // Room for the lines given, at most two items a text run, taken once.
    bool itemsHeld = false;
    auto holdItems = [&] {
        if (itemsHeld)
            return;
        itemsHeld = true;
        lineMemory_.hold((2 * count + 2) * sizeof(Item));
        items_.reserve(items_.size() + 2 * count + 2);
    };
    if (!walked && !several) {
        // Where the lines through which a reading weighs no more than that
        // follow one another from the part's start to its end, each is the
        // only one at its text run that is: where they weigh in full what
        // they weigh by the lighter count, each is the one of least weight
        // and rest, the reading below, followed alone.
        // Its lines are given as they are followed, with the empty lines
        // they read, and taken back where it is not the one kept: it is
        // where it weighs what the lighter count does, the count's least,
        // and no other line is near. (Otherwise some other line is left
        // below, and the reading is not needed.)
        int s = startState;
        qint64 weight = 0;
        bool followed = true;
        std::size_t followedLines = 0;
        holdItems();
        const std::size_t itemsBefore = items_.size();
        for (std::size_t i = 0; i < count;) {
            const int k = nearKind[i];
            if (k == 3) {
                followed = false;
                break;
            }
            const Line &l = lines[i][std::size_t(k)];
            int t;
            if (i == 0 && first) {
                // (Its empty lines read by one kind alone: otherwise not one
                // reading.)
                const FirstStep f = firstStep(l, nearLimit);
                if (f.near != 1) {
                    followed = false;
                    break;
                }
                weight += f.added;
                t = f.after;
                if (leading[f.leadKind].ends > 0)
                    push(0, 0, Told::No, leading[f.leadKind].ends);
            } else {
                weight += step(i, s, l, &t);
            }
            s = t;
            ++followedLines;
            const qsizetype end = nodes[std::size_t(l.to)].end;
            push(nodes[i].start, end, l.together ? Told::RunTogether : Told::No, 0);
            if (const qint64 empties = emptiesOf(l); empties > 0)
                push(end, end, Told::No, empties);
            i = std::size_t(l.to) + 1;
        }
        if (followed && weight + exitCost(s) == lightest) {
            heaviest = lightest;
            if (heaviest + Departures::margin < far && linesNear == followedLines)
                return;
        }
        items_.resize(itemsBefore);
    }
    if (!walked && !several && heaviest == far) {
        int s = startState;
        qint64 weight = 0;
        for (std::size_t i = 0; i < count && weight < far;) {
            const Line *chosen = nullptr;
            qint64 least = far;
            qint64 added = 0;
            int after = s;
            for (const Line &l : lines[i]) {
                if (!l.valid)
                    continue;
                int t;
                qint64 c;
                if (i == 0 && first) {
                    const FirstStep f = firstStep(l, far - 1);
                    if (f.near == 0)
                        continue;
                    c = f.added;
                    t = f.after;
                } else {
                    c = step(i, s, l, &t);
                }
                const qint32 rest = lightOn(std::size_t(l.to) + 1, lastOf(t));
                if (rest < far && c + rest < least) {
                    least = c + rest;
                    chosen = &l;
                    after = t;
                    added = c;
                }
            }
            if (!chosen) {
                weight = far;
                break;
            }
            weight += added;
            s = after;
            path.push_back({quint32(i), chosen->kind()});
            i = std::size_t(chosen->to) + 1;
        }
        if (weight < far)
            heaviest = weight + exitCost(s);
    }
    const bool bounded = heaviest + Departures::margin < far;
    // (Before the file's first line, the empty lines are read by one kind
    // alone, or the reading is not the only one kept. The reading followed
    // above, where it is not the one kept, leaves no path.)
    FirstStep leadOfPath;
    if (bounded && first && !path.empty())
        leadOfPath = firstStep(lines[0][std::size_t(path.front().kind)], heaviest + Departures::margin);
    const bool leadAlone = !first || leadOfPath.near == 1;
    // Where it weighs no more in full than the least by the lighter count,
    // the lines counted above are those left.
    bool alone = bounded && leadAlone && heaviest == lightest && linesNear == path.size();
    if (bounded && !alone) {
        std::size_t linesLeft = 0;
        for (std::size_t i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k) {
                Line &l = lines[i][std::size_t(k)];
                if (l.valid && lightBefore[i][std::size_t(k)] + qint64(lightRest(i, k)) > heaviest + Departures::margin)
                    l.valid = false;
                linesLeft += l.valid ? 1 : 0;
            }
        alone = leadAlone && linesLeft == path.size();
    }
    if (alone) {
        // The reading found is the one kept: its lines, each certain, with
        // the empty lines it reads.
        holdItems();
        if (first && leading[leadOfPath.leadKind].ends > 0)
            push(0, 0, Told::No, leading[leadOfPath.leadKind].ends);
        for (const PathLine &on : path) {
            const Line &l = lines[on.at][std::size_t(on.kind)];
            const qsizetype end = nodes[std::size_t(l.to)].end;
            push(nodes[on.at].start, end, l.together ? Told::RunTogether : Told::No, 0);
            if (const qint64 empties = emptiesOf(l); empties > 0)
                push(end, end, Told::No, empties);
        }
        return;
    }

    // Over the states a reading reaches at each text run, walked one by one:
    // where readings weigh near the count's limit, whose sums the walk over
    // every state below would not hold.
    auto walkReached = [&]() -> qint64 {
        if (!lightOnMade)
            lightBackward(false);
        // The least held reading forward and backward, kept for the states a
        // reading reaches at each text run only (a few of them): by text run,
        // where its states begin among all of them, each with its value.
        quint32 *const valuesAt = lines_memory::room<quint32>(memory, count + 2);
        std::pmr::vector<quint8> stateAt(&memory);
        std::pmr::vector<qint32> f(&memory), b(&memory);
        stateAt.reserve(4 * (count + 1));
        f.reserve(4 * (count + 1));
        // Where the value of state `t` at text run i lies (-1: not there).
        auto indexOf = [&](std::size_t i, int t) -> qsizetype {
            for (quint32 at = valuesAt[i]; at < valuesAt[i + 1]; ++at)
                if (stateAt[at] == t)
                    return qsizetype(at);
            return -1;
        };
        // Forward: a line ends at most a record's width twice past its start,
        // so the text runs a line can reach from the one at hand are held in a
        // ring of all the states, each run's values moved out once every line
        // that reaches it is counted.
        std::pmr::vector<qint32> ring(ringSize * kStates, qint32(far), &memory);
        std::pmr::vector<std::array<quint64, 2>> ringReached(ringSize, {0, 0}, &memory);
        auto R = [&](std::size_t i, int s) -> qint32 & { return ring[(i & ringMask) * kStates + std::size_t(s)]; };
        auto reach = [&](std::size_t i, int s) {
            ringReached[i & ringMask][std::size_t(s / 64)] |= quint64(1) << (s % 64);
        };
        // A state whose reading is held against more than another's, whose
        // line ends taken either way are some of its own, by more than the
        // margin and what the kind of the line before can yet weigh, is left:
        // every way on from it weighs at least as much as from the other, so no
        // reading through it is kept.
        constexpr qint64 kindBound = Departures::kindChange + Departures::firstLineChange;
        // So is one held against far more than the least held at its text run,
        // first; the least held reading found, every reading through a state so
        // left must weigh more than it and the margin even where it goes on as
        // lightly as any could (by the lighter count above), or the walk is made
        // again, leaving only the states that cannot.
        constexpr qint64 farBehind = 8 * kindBound;
        struct LeftFar
        {
            quint32 at;     // the text run
            quint8 state;
            qint32 value;
        };
        std::pmr::vector<LeftFar> leftFar(&memory);
        std::array<int, kStates> here;
        std::array<qint32, kStates> hereValue;
        // `bounded`: a state whose reading so far and the least any reading from
        // its text run on can weigh by the lighter count weigh more than
        // `within` is left.
        auto forward = [&](bool leaveFar, bool bounded, qint64 within) {
            f.clear();
            stateAt.clear();
            // After the lines of one kind before, a reading has taken their line
            // end for one.
            for (std::size_t b = 0; b < beforeCount; ++b) {
                R(0, befores[b].state) = befores[b].value;
                reach(0, befores[b].state);
            }
            for (std::size_t i = 0;; ++i) {
                valuesAt[i] = quint32(f.size());
                int reachedHere = 0;
                qint32 least = qint32(far);
                std::array<quint64, 2> &bits = ringReached[i & ringMask];
                for (int half = 0; half < 2; ++half)
                    for (; bits[std::size_t(half)]; bits[std::size_t(half)] &= bits[std::size_t(half)] - 1) {
                        const int s = half * 64 + __builtin_ctzll(bits[std::size_t(half)]);
                        qint32 &v = R(i, s);
                        here[std::size_t(reachedHere)] = s;
                        hereValue[std::size_t(reachedHere++)] = v;
                        least = std::min(least, v);
                        v = qint32(far);
                    }
                // (By value: a state is left only for one held against less.)
                for (int x = 1; x < reachedHere; ++x) {
                    const int t = here[std::size_t(x)];
                    const qint32 value = hereValue[std::size_t(x)];
                    int y = x;
                    for (; y > 0 && hereValue[std::size_t(y - 1)] > value; --y) {
                        here[std::size_t(y)] = here[std::size_t(y - 1)];
                        hereValue[std::size_t(y)] = hereValue[std::size_t(y - 1)];
                    }
                    here[std::size_t(y)] = t;
                    hereValue[std::size_t(y)] = value;
                }
                // (The states before the file's first line read the empty
                // lines before it differently: none leaves another.)
                const bool atFirst = i == 0 && first;
                for (int x = 0; x < reachedHere; ++x) {
                    const int t = here[std::size_t(x)];
                    const qint32 value = hereValue[std::size_t(x)];
                    if (atFirst) {
                        stateAt.push_back(quint8(t));
                        f.push_back(value);
                        continue;
                    }
                    if (leaveFar && value > least + farBehind) {
                        leftFar.push_back({quint32(i), quint8(t), value});
                        continue;
                    }
                    if (bounded && qint64(value) + lightOn(i, lastOf(t)) > within)
                        continue;
                    // (Within the margin of the least, no state leaves it.)
                    bool left = false;
                    for (int y = 0; y < x && !left && value > least + Departures::margin; ++y) {
                        const int u = here[std::size_t(y)];
                        if (((u % 16) & ~(t % 16)) != 0)
                            continue;
                        const qint64 bound = Departures::margin + (lastOf(u) == lastOf(t) ? 0 : kindBound);
                        left = value > hereValue[std::size_t(y)] + bound;
                    }
                    if (!left) {
                        stateAt.push_back(quint8(t));
                        f.push_back(value);
                    }
                }
                if (i == count)
                    break;
                for (quint32 at = valuesAt[i], to = quint32(f.size()); at < to; ++at) {
                    const int s = stateAt[at];
                    const qint32 value = f[at];
                    for (const Line &l : lines[i]) {
                        if (!l.valid)
                            continue;
                        int t;
                        const qint64 c = step(i, s, l, &t);
                        if (c >= far)
                            continue;
                        qint32 &into = R(std::size_t(l.to) + 1, t);
                        into = qint32(std::min<qint64>(into, value + c));
                        reach(std::size_t(l.to) + 1, t);
                    }
                }
            }
            valuesAt[count + 1] = quint32(f.size());
            qint64 best = far;
            for (quint32 at = valuesAt[count]; at < valuesAt[count + 1]; ++at)
                best = std::min<qint64>(best, f[at] + exitCost(stateAt[at]));
            return best;
        };
        qint64 best = forward(true, false, 0);
        const bool within = std::any_of(leftFar.begin(), leftFar.end(), [&](const LeftFar &left) {
            return qint64(left.value) + lightOn(left.at, lastOf(left.state)) <= best + Departures::margin;
        });
        // (Walked again with only the states that may yet be on a kept reading:
        // the least held one weighs no more than the one found.)
        if (within)
            best = forward(false, true, best + Departures::margin);
        const qint64 limit = best + Departures::margin;

        // Backward, and with it the lines of the kept readings: the least held
        // reading that passes over each text run inside one of its lines, and
        // the most empty lines a kept line ends with, by the text run after them.
        b.assign(f.size(), qint32(far));
        for (quint32 at = valuesAt[count]; at < valuesAt[count + 1]; ++at)
            b[at] = qint32(std::min<qint64>(exitCost(stateAt[at]), far));
        for (std::size_t i = count; i-- > 0;) {
            std::array<qint64, 3> through = {far, far, far};
            for (quint32 at = valuesAt[i]; at < valuesAt[i + 1]; ++at) {
                const int s = stateAt[at];
                const qint32 value = f[at];
                qint64 least = far;
                for (int k = 0; k < 3; ++k) {
                    const Line &l = lines[i][std::size_t(k)];
                    if (!l.valid)
                        continue;
                    int t;
                    const qint64 c = step(i, s, l, &t);
                    if (c >= far)
                        continue;
                    const qsizetype there = indexOf(std::size_t(l.to) + 1, t);
                    if (there < 0)
                        continue;   // left on the way forward
                    const qint32 rest = b[std::size_t(there)];
                    if (rest >= far)
                        continue;
                    least = std::min(least, c + rest);
                    if (value < far)
                        through[std::size_t(k)] = std::min(through[std::size_t(k)], value + c + rest);
                    if (i == 0 && first && value + c + rest <= limit)
                        leadKept |= 1u << leadKindOf(s, k);
                }
                b[at] = qint32(least);
            }
            note(i, through, limit);
        }
        return limit;
    };
    // (Where it was not looked for, the walk over every state is made first,
    // and tells: where the least held reading weighs near the count's limit,
    // the walk over the states reached is made instead.)
    if (!walked)
        limit = limit >= far || !(bounded || several) ? far : walkEvery(false);
    if (limit >= far) {
        clearKept();
        limit = walkReached();
    }

    holdItems();
    // Of the kept lines, the one that ends first; of those ending at one
    // place, the one with the most empty lines after it.
    auto finestOf = [&](std::size_t i) {
        const Line *finest = nullptr;
        for (int k = 0; k < 3; ++k) {
            if (!kept[i][std::size_t(k)])
                continue;
            const Line &l = lines[i][std::size_t(k)];
            if (!finest || l.to < finest->to || (l.to == finest->to && emptiesOf(l) > emptiesOf(*finest)))
                finest = &l;
        }
        return finest;
    };
    if (first) {
        // The empty lines before the first line, as many as the kind a kept
        // reading reads them by makes the most; told where kept readings
        // differ. (Where every reading weighs past what the count holds,
        // every way the kept first lines may read them.)
        if (limit - Departures::margin >= far)
            for (int k = 0; k < 3; ++k) {
                if (!kept[0][std::size_t(k)])
                    continue;
                leadKept |= 1u << k;
                for (std::size_t b = 1; b < beforeCount; ++b)
                    if (kindBefore(befores[b].state) != k)
                        leadKept |= 1u << kindBefore(befores[b].state);
            }
        qint64 empties = 0;
        for (int k = 0; k < 3; ++k)
            if (leadKept & 1u << k)
                empties = std::max(empties, leading[k].ends);
        bool agree = true;
        for (int k = 0; k < 3; ++k)
            if (leadKept & 1u << k)
                agree = agree && leading[k].ends == empties;
        if (empties > 0)
            push(0, 0, agree ? Told::No : Told::Unclear, empties);
    }
    for (std::size_t i = 0; i < count;) {
        const Line *finest = finestOf(i);
        const qsizetype start = nodes[i].start;
        // Two lines hold the same record when they end at one place, or when
        // both reach the record's width (they differ past it).
        auto record = [&](const Line &l) {
            const qsizetype end = nodes[std::size_t(l.to)].end;
            return end - start >= w ? qsizetype(-1) : end;
        };
        bool certain = skipped[i] > limit;
        bool certainEmpties = certain;
        for (int k = 0; k < 3; ++k) {
            if (!kept[i][std::size_t(k)])
                continue;
            const Line &l = lines[i][std::size_t(k)];
            certain = certain && record(l) == record(*finest);
            certainEmpties = certainEmpties && l.to == finest->to && emptiesOf(l) == emptiesOf(*finest);
        }
        const Told told = !certain ? Told::Unclear : finest->together ? Told::RunTogether : Told::No;
        const qsizetype end = nodes[std::size_t(finest->to)].end;
        push(start, end, told, 0);
        const std::size_t to = std::size_t(finest->to) + 1;
        qint64 empties = emptiesOf(*finest);
        for (std::size_t j = i + 1; j <= to; ++j)
            if (endEmpties[j] > empties) {
                empties = endEmpties[j];
                certainEmpties = false;
            }
        if (empties > 0)
            push(end, end, certainEmpties ? Told::No : Told::Unclear, empties);
        i = to;
    }
}

bool LineReader::Records::refill()
{
    while (itemHead_ == items_.size()) {
        items_.clear();
        itemHead_ = 0;
        switch (part_) {
        case Part::Before:
            if (!nextBefore()) {
                part_ = middleStart_ < size_ ? Part::Middle : Part::Done;
                scan_ = middleStart_;
            }
            break;
        case Part::Middle:
            if (overlong_) {
                if (!nextTold()) {
                    part_ = Part::After;
                    scan_ = middleEnd_;
                }
            } else {
                solve();
                if (!overlong_) {
                    part_ = Part::After;
                    scan_ = middleEnd_;
                }
            }
            break;
        case Part::After:
            if (!nextPure(afterKind_, size_))
                part_ = Part::Done;
            break;
        case Part::Done:
            return false;
        }
    }
    return true;
}

inline bool LineReader::Records::next(QByteArrayView *line, Told *told)
{
    if (itemHead_ == items_.size() && !refill())
        return false;
    const Item &item = items_[itemHead_];
    *line = QByteArrayView(data_ + item.start, item.end - item.start);
    if (told)
        *told = item.told;
    if (item.repeat > 0) {
        if (repeatLeft_ == 0)
            repeatLeft_ = item.repeat;
        if (--repeatLeft_ > 0)
            return true;
    }
    ++itemHead_;
    return true;
}

// ---------------------------------------------------------------------------

LineReader::LineReader(QByteArrayView content, qsizetype width)
    : LineReader(content, RecordLayout{width, {}})
{
}

LineReader::LineReader(QByteArrayView content, const RecordLayout &layout)
    : data_(content.data()), size_(content.size())
{
    if (layout.width > 0)
        records_ = std::make_unique<Records>(content, layout);
    else
        ending_ = lineEnding(content);
}

LineReader::~LineReader() = default;

void LineReader::findOwnEnd()
{
    const End end = endOfLine(data_, size_, position_, ending_);
    ownEnd_ = end.at;
    ownEndLength_ = end.length;
}

bool LineReader::next(QByteArrayView *line, Told *told)
{
    if (records_)
        return records_->next(line, told);
    if (told)
        *told = Told::No;
    if (position_ >= size_)
        return false;
    if (ownEnd_ < position_)
        findOwnEnd();
    const QByteArrayView text(data_ + position_, ownEnd_ - position_);
    if (ownEndLength_ == 0 && onlyLineEnds(text)) {
        // No line end of the file's own follows, and what is left is the
        // file's empty last line, ended otherwise than its other lines.
        position_ = size_;
        return false;
    }
    *line = text;
    position_ = ownEnd_ + ownEndLength_;
    return true;
}

QList<QByteArray> splitLines(const QByteArray &content, qsizetype width)
{
    QList<QByteArray> lines;
    LineReader reader(content, width);
    for (QByteArrayView line; reader.next(&line);)
        lines.append(line.toByteArray());
    return lines;
}

qsizetype countLines(const QByteArray &content, qsizetype width)
{
    return countLines(content, RecordLayout{width, {}});
}

qsizetype countLines(const QByteArray &content, const RecordLayout &layout)
{
    qsizetype count = 0;
    LineReader reader(content, layout);
    for (QByteArrayView line; reader.next(&line);)
        ++count;
    return count;
}

} // namespace cp1252
