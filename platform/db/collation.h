#pragma once
// Spanish, case-insensitive text order and matching, registered on every
// connection as the collation NOCASE and as like() (2 and 3 arguments).
//
// Order, like a general sort order: letters compare without regard to case;
// Ñ is a letter of its own between N and O; accented vowels (and Ç, Ÿ, Š, Ž)
// sort with their base letter and only break ties between otherwise equal
// texts, the plain letter first; spaces, punctuation and digits come before
// letters; other characters after them by code point.
// like() ignores case for every letter (ñ = Ñ, á = Á) but not accents.
#include <cstddef>

struct sqlite3;

namespace db::detail {

// Compares two UTF-8 texts by the order above: <0, 0 or >0.
int compareText(const char *a, std::size_t alen, const char *b, std::size_t blen);

// SQL LIKE on UTF-8 texts, without regard to case; `escape` is the ESCAPE
// character or 0 for none.
bool likeMatch(const char *pattern, std::size_t plen, const char *text, std::size_t tlen,
               unsigned escape);

// Registers the NOCASE collation and like() on a connection; returns an
// SQLite result code.
int registerTextFunctions(sqlite3 *db);

} // namespace db::detail
