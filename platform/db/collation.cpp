/*
 * Gives SQLite a text order and LIKE matching, both built on one table of character weights and
 * upper-case forms. compareText() walks two byte ranges in step and compares the weights of their
 * characters, while likeFunction() turns a pattern into tokens, keeps them with the statement and
 * runs them against each text. Both read text through decode(), so malformed bytes are treated
 * alike. An index built with this collation is laid out by these weights, so changing one calls
 * for a REINDEX of existing databases.
 */
#include "platform/db/collation.h"

#include <QChar>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace db::detail {
namespace {

// Ties between texts equal but for accents are broken by these, plain first.
enum Mark : std::uint8_t { Plain, Acute, Grave, Circumflex, Diaeresis, Tilde, Ring,
                           Cedilla, Stroke, Caron, Eth };

constexpr std::uint32_t kLetterBase = 0x100;     // above every non-letter of Latin-1
// The highest letter weight is 0x16B (Œ), so no other character can collide with a letter.
constexpr std::uint32_t kAfterLetters = 0x1000;  // base of every other character

// Steps of 4 leave free weights after each letter: N is 0x134, O is 0x138, and Ñ takes 0x136
// between them.
constexpr std::uint32_t letter(char upper) { return kLetterBase + std::uint32_t(upper - 'A') * 4; }
constexpr std::uint32_t kEnye = letter('N') + 2;           // between N and O
constexpr std::uint32_t kPastZ = letter('Z') + 4;          // Æ, Þ, ß, Œ: letters after Z

struct Weight
{
    std::uint32_t primary;
    std::uint8_t mark;
};

struct Tables
{
    std::array<Weight, 256> latin1{};     // collation weights of U+0000..U+00FF
    std::array<std::uint32_t, 256> upper{}; // case fold for like() of U+0000..U+00FF
    // No marks are kept here, as every ASCII character is Plain; 16 bits are enough because the
    // largest weight is that of Z, 0x164.
    std::array<std::uint16_t, 128> ascii{}; // primary weights of ASCII bytes

    Tables()
    {
        // Every code starts as itself, so what the later steps leave alone, such as × (0xD7),
        // sorts before the letters and folds to itself.
        for (unsigned c = 0; c < 256; ++c) {
            latin1[c] = {c, Plain};
            upper[c] = c;
        }
        for (char c = 'A'; c <= 'Z'; ++c) {
            latin1[unsigned(c)] = {letter(c), Plain};
            latin1[unsigned(c) + 32] = {letter(c), Plain};
            upper[unsigned(c) + 32] = unsigned(c);
        }
        // Upper-case Latin-1 letters U+00C0..U+00DE and their lower-case forms 0x20 above.
        struct Accented { unsigned code; std::uint32_t primary; Mark mark; };
        const Accented accented[] = {
            {0xC0, letter('A'), Grave},  {0xC1, letter('A'), Acute},
            {0xC2, letter('A'), Circumflex}, {0xC3, letter('A'), Tilde},
            {0xC4, letter('A'), Diaeresis}, {0xC5, letter('A'), Ring},
            {0xC6, kPastZ, Plain},       {0xC7, letter('C'), Cedilla},
            {0xC8, letter('E'), Grave},  {0xC9, letter('E'), Acute},
            {0xCA, letter('E'), Circumflex}, {0xCB, letter('E'), Diaeresis},
            {0xCC, letter('I'), Grave},  {0xCD, letter('I'), Acute},
            {0xCE, letter('I'), Circumflex}, {0xCF, letter('I'), Diaeresis},
            {0xD0, letter('D'), Eth},    {0xD1, kEnye, Plain},
            {0xD2, letter('O'), Grave},  {0xD3, letter('O'), Acute},
            {0xD4, letter('O'), Circumflex}, {0xD5, letter('O'), Tilde},
            {0xD6, letter('O'), Diaeresis}, {0xD8, letter('O'), Stroke},
            {0xD9, letter('U'), Grave},  {0xDA, letter('U'), Acute},
            {0xDB, letter('U'), Circumflex}, {0xDC, letter('U'), Diaeresis},
            {0xDD, letter('Y'), Acute},  {0xDE, kPastZ + 1, Plain},
        };
        // Both cases share one weight, but the fold keeps the accent: 0xE1 (á) folds to 0xC1 (Á),
        // not to A.
        for (const Accented &a : accented) {
            latin1[a.code] = {a.primary, a.mark};
            latin1[a.code + 0x20] = {a.primary, a.mark};
            upper[a.code + 0x20] = a.code;
        }
        latin1[0xDF] = {kPastZ + 2, Plain};          // ß
        upper[0xDF] = 0xDF;
        latin1[0xFF] = {letter('Y'), Diaeresis};     // ÿ
        // This upper case lies outside Latin-1, which is why the fold table holds 32-bit values.
        upper[0xFF] = 0x178;
        for (unsigned c = 0; c < 128; ++c)
            ascii[c] = std::uint16_t(latin1[c].primary);
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

// Decodes one UTF-8 character; a byte that starts no valid sequence stands
// for itself (as Latin-1), so any input has an order.
inline std::uint32_t decode(const unsigned char *&s, const unsigned char *end)
{
    // The caller makes sure that s < end. Every path moves s on by at least one byte, so the loops
    // that call this come to an end.
    const unsigned c = *s;
    if (c < 0x80) {
        ++s;
        return c;
    }
    int n = 0;
    std::uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
    if (n == 0 || end - s <= n) {
        ++s;
        return c;
    }
    for (int i = 1; i <= n; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            ++s;
            return c;
        }
        // Each continuation byte adds six bits: C3 91 starts as 3 and becomes 3 * 64 + 0x11 =
        // 0xD1, Ñ.
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    s += n + 1;
    return cp;
}

inline std::uint32_t foldUpper(std::uint32_t cp)
{
    if (cp < 256)
        return tables().upper[cp];
    // Four bytes can decode to as much as 0x1FFFFF, beyond Unicode; such values stay as they are.
    if (cp > 0x10FFFF)
        return cp;
    return QChar::toUpper(char32_t(cp));
}

inline Weight weight(std::uint32_t cp)
{
    if (cp < 256)
        return tables().latin1[cp];
    switch (cp) {
    case 0x160: case 0x161: return {letter('S'), Caron};     // Š š
    case 0x17D: case 0x17E: return {letter('Z'), Caron};     // Ž ž
    case 0x178: return {letter('Y'), Diaeresis};            // Ÿ
    case 0x152: case 0x153: return {kPastZ + 3, Plain};      // Œ œ
    // Folding first makes case pairs outside the table equal too: α (U+03B1) becomes U+0391 and
    // weighs 0x1391.
    default: return {kAfterLetters + foldUpper(cp), Plain};
    }
}

int collate(void *, int alen, const void *a, int blen, const void *b)
{
    return compareText(static_cast<const char *>(a), std::size_t(alen),
                       static_cast<const char *>(b), std::size_t(blen));
}

// A LIKE pattern decoded once per statement (kept as the pattern argument's
// auxiliary data while the pattern stays the same).
struct Pattern
{
    enum Kind : std::uint8_t { Literal, One, Any };
    struct Token { Kind kind; std::uint32_t cp; };
    std::vector<Token> tokens;
    unsigned escape = 0;
    bool valid = true;   // false for a pattern that ends in the escape character

    Pattern(const unsigned char *p, const unsigned char *end, unsigned esc) : escape(esc)
    {
        while (p < end) {
            const std::uint32_t cp = decode(p, end);
            // Tested before the wildcards and before folding, so % or _ can itself be the escape,
            // and a letter used as one counts only in the case given.
            if (esc != 0 && cp == esc) {
                if (p >= end) {
                    valid = false;
                    return;
                }
                tokens.push_back({Literal, foldUpper(decode(p, end))});
            } else if (cp == '%') {
                if (tokens.empty() || tokens.back().kind != Any)
                    tokens.push_back({Any, 0});
            } else if (cp == '_') {
                tokens.push_back({One, 0});
            } else {
                tokens.push_back({Literal, foldUpper(cp)});
            }
        }
    }

    bool matches(const unsigned char *t, const unsigned char *end) const
    {
        if (!valid)
            return false;
        const std::size_t n = tokens.size();
        std::size_t p = 0;
        // starP is the last % passed and starT the place in the text where the tokens after it are
        // being tried. Earlier ones need no memory: giving them more text could not find a match
        // that the last one misses.
        std::size_t starP = SIZE_MAX;
        const unsigned char *starT = nullptr;
        while (t < end) {
            if (p < n && tokens[p].kind == Any) {
                starP = p++;
                starT = t;
                continue;
            }
            if (p < n) {
                const unsigned char *next = t;
                const std::uint32_t cp = decode(next, end);
                if (tokens[p].kind == One || tokens[p].cp == (cp < 128 ? tables().upper[cp] : foldUpper(cp))) {
                    t = next;
                    ++p;
                    continue;
                }
            }
            // On a mismatch the last % takes one more character and the tokens after it start
            // again. With "%ab" on "aab", the first try fails at the second a, and the restart
            // there matches. starT is never past t, so there is a character to decode.
            if (starP == SIZE_MAX)
                return false;
            p = starP + 1;
            decode(starT, end);
            t = starT;
        }
        // With the text used up, only a % can still match, as it accepts nothing; an empty text
        // matches "%" this way.
        while (p < n && tokens[p].kind == Any)
            ++p;
        return p == n;
    }
};

void deletePattern(void *p)
{
    delete static_cast<Pattern *>(p);
}

// SQLite passes the pattern first and the text second. Returning without setting a result yields
// NULL.
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    unsigned escape = 0;
    if (argc == 3) {
        const unsigned char *e = sqlite3_value_text(argv[2]);
        if (!e)
            return;   // NULL
        const unsigned char *end = e + sqlite3_value_bytes(argv[2]);
        const unsigned char *s = e;
        if (s < end)
            escape = decode(s, end);
        if (e == end || s != end) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const unsigned char *pat = sqlite3_value_text(argv[0]);
    const unsigned char *text = sqlite3_value_text(argv[1]);
    if (!pat || !text)
        return;   // NULL
    // Asked after sqlite3_value_text(), which may convert the value, so that the length is that of
    // the UTF-8 text.
    const int plen = sqlite3_value_bytes(argv[0]);
    const int tlen = sqlite3_value_bytes(argv[1]);
    auto *compiled = static_cast<Pattern *>(sqlite3_get_auxdata(ctx, 0));
    // The stored data follows the pattern argument alone, so the escape, which may differ from row
    // to row, is compared as well.
    if (!compiled || compiled->escape != escape) {
        compiled = new Pattern(pat, pat + plen, escape);
        // SQLite owns the pattern from here on and deletes the one stored before.
        sqlite3_set_auxdata(ctx, 0, compiled, deletePattern);
        // set_auxdata may have freed it at once (pattern not constant): fetch again.
        auto *kept = static_cast<Pattern *>(sqlite3_get_auxdata(ctx, 0));
        if (!kept) {
            Pattern once(pat, pat + plen, escape);
            sqlite3_result_int(ctx, once.matches(text, text + tlen) ? 1 : 0);
            return;
        }
        compiled = kept;
    }
    sqlite3_result_int(ctx, compiled->matches(text, text + tlen) ? 1 : 0);
}

} // namespace

int compareText(const char *a, std::size_t alen, const char *b, std::size_t blen)
{
    const Tables &t = tables();
    auto *pa = reinterpret_cast<const unsigned char *>(a);
    auto *pb = reinterpret_cast<const unsigned char *>(b);
    const unsigned char *ea = pa + alen;
    const unsigned char *eb = pb + blen;
    // Holds the first difference of marks, used only if both texts end together: "mas" comes
    // before "más", but "más" before "masa", where the length decides.
    int tie = 0;
    for (;;) {
        if (pa == ea)
            return pb == eb ? tie : -1;
        if (pb == eb)
            return 1;
        const unsigned ca = *pa;
        const unsigned cb = *pb;
        // True only when both bytes are ASCII: each is then a whole character without a mark, so
        // decoding and the tie can be skipped. Different bytes may still weigh the same, as a and
        // A do.
        if ((ca | cb) < 0x80) {
            if (ca != cb) {
                const unsigned wa = t.ascii[ca];
                const unsigned wb = t.ascii[cb];
                if (wa != wb)
                    return wa < wb ? -1 : 1;
            }
            ++pa;
            ++pb;
            continue;
        }
        const Weight wa = weight(decode(pa, ea));
        const Weight wb = weight(decode(pb, eb));
        if (wa.primary != wb.primary)
            return wa.primary < wb.primary ? -1 : 1;
        if (tie == 0 && wa.mark != wb.mark)
            tie = wa.mark < wb.mark ? -1 : 1;
    }
}

bool likeMatch(const char *pattern, std::size_t plen, const char *text, std::size_t tlen,
               unsigned escape)
{
    auto *p = reinterpret_cast<const unsigned char *>(pattern);
    auto *t = reinterpret_cast<const unsigned char *>(text);
    return Pattern(p, p + plen, escape).matches(t, t + tlen);
}

int registerTextFunctions(sqlite3 *db)
{
    // These names replace SQLite's own on this connection, so the LIKE operator comes here too.
    // The first error skips the remaining steps and is returned; what was registered before it
    // stays.
    int rc = sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, collate, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                        nullptr, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                        nullptr, likeFunction, nullptr, nullptr, nullptr);
    return rc;
}

} // namespace db::detail
