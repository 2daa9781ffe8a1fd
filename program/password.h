#pragma once
// The encoding of users' passwords. A password is a number of up to three
// digits; the users table keeps a code made from it by replacing each of its
// three digits through a fixed permutation of the ten digits, one permutation
// per position. The log-in encodes what is typed and compares the codes; user
// management stores the code and shows a password back through the inverse.
#include <QString>

// The three-character code of the password typed as `text`: the text trimmed,
// written as a whole number of at least three digits (a fraction rounded to
// the nearest whole number, a minus sign kept in front; a text that is not a
// number taken unchanged), cut or blank-padded to three characters, then each
// digit replaced through the permutation of its position (other characters
// kept). The caller reads the code as an integer to store or compare it.
QString codificaClave(const QString &text);

// The password, written with three digits, of the stored code `stored`: the
// number written with at least three digits, cut to three characters, each
// digit replaced through the inverse permutation of its position.
QString decodificaClave(int stored);
