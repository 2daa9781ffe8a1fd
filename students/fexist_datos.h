#pragma once
// The coincidence dialog's lines and look-ups, without widgets.
//
// A prospect is addressed by its key (codfil, tipdni, nrodni), carried with
// its line: two prospects may share a name, and the one the user chose is the
// one copied or changed.
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace db { class Database; }

namespace fexist_datos {

// The key of an intcur row.
struct ClaveInteresado
{
    int codfil = 0;
    int tipdni = 0;
    qint64 nrodni = 0;
    bool operator==(const ClaveInteresado &) const = default;
};

// The document type's short text: "LE" 1, "LC" 2, "DNI" 3, "Otros" else.
QString textoDocumento(const QVariant &tipdni);

// A student of the same surname:
// "000123 - GARCIA - ANA - F. de nac. - 21/07/1995".
QString lineaAlumno(const QVariant &codalu, const QVariant &apellido, const QVariant &nombres,
                    const QVariant &fechanacimiento);
// A prospect whose name holds the surname: "SOSA LAURA - DNI.: 40555666".
QString lineaInteresado(const QVariant &nomint, const QVariant &tipdni, const QVariant &nrodni);
// A prospect of the course just assigned:
// "SOSA LAURA - DNI.: 40555666 - Curso de Interés: 00101 - PEINADO".
QString lineaInteresadoCurso(const QVariant &nomint, const QVariant &tipdni, const QVariant &nrodni,
                             const QVariant &codcur, const QVariant &descri);

// The student code at the start of a student line (its first six characters),
// when they are a number.
std::optional<qint32> codigoDeLinea(const QString &linea);

// What "&Traer Datos Interesado" copies into the registration form: each
// value that is not empty, cut to its box.
struct DatosInteresado
{
    std::optional<QString> apellido;    // nomint, 20 characters
    std::optional<QString> telefono;    // telint, 20
    std::optional<QString> calle;       // domint, 20
    std::optional<QString> documento;   // nrodni in digits, 9
    std::optional<int> tipoDocumento;   // tipdni 1-4
};
// The prospect of `clave`; none when it is no longer there.
std::optional<DatosInteresado> leeInteresado(db::Database &base, const ClaveInteresado &clave);

} // namespace fexist_datos
