#pragma once
// The prospects of intcur as the prospects window reads and writes them: one
// record with its key (branch, document type, document number), its six
// courses of interest and its 72 availability slots, and the database steps
// of the window. Each step runs in one write transaction (BEGIN IMMEDIATE):
// what it tests (is the key there, did anyone change the row) is tested in
// the transaction that writes, so two workstations never both add one key
// nor overwrite each other's changes. No step shows anything; the window
// shows the message after the step has ended.
#include "prospects/disponibilidad.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace db { class Database; }

namespace fintcur_datos {

struct Clave
{
    int codfil = 0;
    int tipdni = 0;
    qint64 nrodni = 0;
    bool operator==(const Clave &) const = default;
};

struct Interesado
{
    Clave clave;
    std::array<int, 6> codcur{};          // codcur1..codcur6; 0 = none
    std::optional<QDate> fecfor;          // no value: none given
    QString memo;
    QString defasi;
    QString estado;                       // "A" / "I"
    QString nomint, domint, telint, emaint;
    std::array<QString, disponibilidad::kCantidad> turnos;   // "1" / "0" (as stored)
    bool operator==(const Interesado &) const = default;
};

// The branch code of a branch identity text: characters 1 to 3 as a number;
// 0 while the identity is empty (before the first import) or not a number.
int codigoFilial(const QString &datosFilial);

// Document types by the text of their list entry: "LE" 1, "LC" 2, "DNI" 3,
// "Otros" 4; 0 for any other text. textoTipoDocumento() is the reverse
// (empty for a code outside 1 to 4).
int codigoTipoDocumento(const QString &texto);
QString textoTipoDocumento(int codigo);

// The list of prospects: every row of intcur, whatever its branch, with
// tipdni first and nrodni third (the row change takes the key from there).
QString consultaListado();
// The list ordered by its column `columna` (2 nrodni, 3 nomint, 4 domint,
// 5 estado then nomint); an empty text for a column it does not order by.
QString consultaOrdenada(int columna);
// The course catalogue for the course lists, by name.
QString consultaCursos();

// True when intcur has at least one row.
bool hayInteresados(db::Database &base);
// The prospect of that key, or none.
std::optional<Interesado> lee(db::Database &base, const Clave &clave);

enum class Alta { Grabado, Existente };
// Adds the prospect unless its key is already stored.
Alta daDeAlta(db::Database &base, const Interesado &nuevo);

enum class Modificacion { Grabado, NoEncontrado, Cambiado };
// Saves the prospect of `clave`: `escribe` changes the stored row (its key
// stays). With `leido` (the row as the window showed it), a row that
// another workstation has changed since is left alone: Cambiado.
Modificacion modifica(db::Database &base, const Clave &clave,
                      const std::function<void(Interesado &)> &escribe,
                      const std::optional<Interesado> &leido);

// Deletes the prospect of that branch, type and number; the rows deleted.
int elimina(db::Database &base, const Clave &clave);

} // namespace fintcur_datos
