#pragma once
// The certificate catalogue a branch starts with: the rows the start-up puts
// into a newly created maecerti, and the two championship ateliers it adds
// whenever they are missing.
//
// Texts are stored exactly as they stand here, blanks included: some carry
// two blanks around the dash or a trailing blank, and the certificate
// printing splits a text at " - " into heading and subtitle.
#include <span>

namespace datamodel {

struct CatalogueRow
{
    int code;          // CERT_COD: code within its type, from 1
    char type;         // CERT_TIPO: 'A' atelier, 'T' workshop
    const char *text;  // CERT_DESCRI, UTF-8
};

// The seed rows in the order they are inserted: for codes 1 to 154 the
// atelier and then the workshop of that code, then workshops 155 to 179 and
// 181 to 187, workshop 180 last. Ateliers 1-154, workshops 1-187.
inline constexpr int kSeedRowCount = 341;
std::span<const CatalogueRow> catalogueSeed();

// The championship ateliers 155 and 156. Their texts have no area and no " - ".
std::span<const CatalogueRow> championshipRows();

} // namespace datamodel
