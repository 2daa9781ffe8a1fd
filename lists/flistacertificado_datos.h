#pragma once
// What the certificate list window does apart from its widgets: the work
// table of this computer, its list query, the lines added to it and deleted
// from it, the texts of the window's lists and the checks before printing.
//
// Each computer keeps its list in a table of its own, "TEMP_certificado_"
// followed by the computer's name in table-name form (Module1::nombreEquipo):
// several workstations sharing the database never mix their lists. The name
// is always put into SQL quoted; every value goes in bound.
#include <QString>
#include <QVariant>
#include <optional>

namespace db { class Database; struct TableDef; }

namespace flistacertificado_datos {

// "TEMP_certificado_" + `equipo`.
QString nombreTabla(const QString &equipo);
// The work table of this computer.
QString tablaDeEsteEquipo();

// The work table's fields in order: nroreg, codalu, codcur (Long), tipocurso
// (Text 1), curso (Text 150), nombre (Text 60), marca (Text 1), with the
// unique index "nroreg".
db::TableDef definicionTabla(const QString &tabla);

// Drops the table (any failure ignored: it may be missing or in use) and,
// unless a table of exactly that name is still there, creates it anew. A
// table whose drop failed stays as it was, rows included.
void creaTablaTemporal(db::Database &base, const QString &tabla);
// Drops the table, ignoring any failure.
void borraTabla(db::Database &base, const QString &tabla);

// The list the window shows: nroreg, codalu, nombre, curso, marca, tipo (the
// printing reads these columns by position), in the order of nroreg. With
// `vacia` the same columns with no row.
QString consultaLista(const QString &tabla, bool vacia = false);

// The largest nroreg plus 1; 1 when the table is empty.
qint64 proximoNroRegistro(db::Database &base, const QString &tabla);

// One certificate of the list.
struct Linea
{
    qint32 codalu = 0;      // 0 for a person typed in
    qint32 codcur = 0;      // the catalogue code
    QString tipocurso;      // "T" workshop, "A" atelier
    QString curso;          // the catalogue text as listed
    QString nombre;         // as printed (see nombreCertificado)
    QString marca;          // "-" a student of the system, "N" typed in
};

enum class Alta { Agregada, Duplicada };

// Adds the line under the next nroreg, in one transaction. With
// `compruebaDuplicado` a line already in the table is refused: for a student
// of the system one with the same codalu, codcur and tipocurso; for a person
// typed in (codalu 0) one with the same nombre, curso and tipocurso.
Alta agrega(db::Database &base, const QString &tabla, const Linea &linea, bool compruebaDuplicado);

// Deletes the line of that nroreg / every line.
void eliminaRegistro(db::Database &base, const QString &tabla, qint64 nroreg);
void eliminaTodos(db::Database &base, const QString &tabla);

// True when a name of the table is longer than the certificate takes (34).
bool hayNombresLargos(db::Database &base, const QString &tabla);

// ---- texts

// The entries of the certificate and student lists: "007-DESCRIPTION",
// "000012-SURNAME NAMES".
QString entradaCertificado(const QVariant &codigo, const QString &descripcion);
QString entradaAlumno(const QVariant &codalu, const QString &apellido, const QString &nombres);
// What a line takes of the entry chosen, read by the entry's key: the
// catalogue text of certificate `codigo` of type `tipo`, trimmed, and the
// name of student `codalu` (surname, a blank, names), each as its entry
// lists it; nullopt when there is no such certificate or student.
std::optional<QString> textoCertificado(db::Database &base, qint64 codigo, const QString &tipo);
std::optional<QString> nombreAlumno(db::Database &base, qint64 codalu);
// A name as the certificates store it: every "'" replaced by "´".
QString sinApostrofos(const QString &nombre);
// A name typed into the name box: upper case, cut to 60 characters, trimmed,
// without apostrophes. Empty when the answer is blank.
QString nombreTipeado(const QString &respuesta);

// ---- the checks before printing, in their order

inline constexpr int kLargoProfesor = 27;
inline constexpr int kLargoNombre = 34;

enum class Falla { Ninguna, SinFilas, SinFecha, SinProfesor, ProfesorLargo, NombresLargos };

struct EstadoImpresion
{
    bool hayFilas = false;
    bool fechaValida = false;
    QString profesor;            // the teacher box's text as shown
    bool profesorEsMarcador = false;   // its placeholder is selected
};

// The first check that fails; the long names are looked for last, in `tabla`.
Falla validaImpresion(const EstadoImpresion &estado, db::Database &base, const QString &tabla);
// The message of a failure, its title and whether it shows the warning icon.
QString mensaje(Falla falla);
QString tituloMensaje(Falla falla);
bool conAdvertencia(Falla falla);

} // namespace flistacertificado_datos
