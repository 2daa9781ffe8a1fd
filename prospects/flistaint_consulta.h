#pragma once
// The availability listing's queries and texts: the work table tablati and
// the course list it feeds, the listing of the active prospects with a mark
// per slot, its orders, and the per-slot counts in their two forms.
//
// A slot is available, marked "I" and counted, only when it holds "1"; "0",
// Null or anything else is neither marked nor counted, as the prospects
// window reads a slot (disponibilidad::disponible).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

namespace db { class Database; }

namespace flistaint_consulta {

inline constexpr char kTablaCursos[] = "tablati";
// The listing's last column: the prospect's row, by which the grid reads the
// rows it shows; it is not one of the grid's columns.
inline constexpr char kClave[] = "clave_listado";

// The course condition of the listing and of the counts: nothing for every
// course, or the course code bound once against the six courses of interest.
struct Filtro
{
    QString condicion;       // "" or " and ? in (codcur1, ..., codcur6)"
    QVariantList valores;    // {} or {code}
    bool operator==(const Filtro &) const = default;
};
Filtro filtroTodos();
Filtro filtroCurso(int codigo);

// One entry of the course list: "003 - DESCRIPTION · 0007", and its code.
struct EntradaCurso
{
    QString texto;
    int codigo = 0;
    bool operator==(const EntradaCurso &) const = default;
};
// The entry's text: the count as "000", " - ", the description's first 30
// characters, " · " and the code as "0000".
QString textoEntrada(int cantidad, const QString &descripcion, int codigo);

// Rebuilds tablati (one row per course named by an active prospect, as often
// as named) and reads the courses named with their counts, the most named
// first, equal counts by description; courses missing from maecur are left
// out. tablati is a temporary table of this connection (it hides, for
// unqualified names, a tablati that an older version left in the shared
// file, which stays as it is), filled in one transaction that takes no write
// lock on the shared file: two workstations loading the window at once
// neither wait for each other nor see each other's table.
QList<EntradaCurso> preparaCursos(db::Database &base);
// The query of the courses named in tablati with their counts (cur, descri,
// tots), in the course list's order.
QString consultaCursos();

// The listing without course condition and without order: nomint, telint,
// the 72 marks lmaz .. sn3z ("I" or ""), emaint, memo of the active prospects,
// then the key kClave.
QString consultaListado();
// The order of the listing for a header click on grid column `columna`
// (0 name, 1 telephone, 2 .. 73 the marks, marked first); "" for any other.
QString orden(int columna);
inline QString ordenInicial() { return QStringLiteral(" order by nomint"); }

// The number of listed prospects available in each slot, in slot order.
using Conteos = std::array<int, 72>;
Conteos cuenta(db::Database &base, const Filtro &filtro);

// The count lines: "Lunes | Mañana T1 : 4" for the long list (with a line of
// 52 minus signs after every day but Saturday: 77 lines) and
// "LUN | MA T1 : 4" for the short one (72 lines).
QString lineaLarga(int slot, int cantidad);
QString lineaCorta(int slot, int cantidad);
QString separador();
QStringList lineasLargas(const Conteos &conteos);
QStringList lineasCortas(const Conteos &conteos);
// "Cant. Alumnos: 13".
QString total(int filas);

} // namespace flistaint_consulta
