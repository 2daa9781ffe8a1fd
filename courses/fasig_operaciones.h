#pragma once
// Course assignment without widgets: the lines the dialog shows, the date
// check, the unlink code, and the student's enrolment changes held in memory
// until the user accepts them.
//
// The dialog keeps everything it changes undoable until "&Aceptar", yet no
// transaction stays open while the user works in it (under the rollback
// journal every other workstation's write would wait and fail). So every
// change goes into a pending set (Asignacion), and every read of the dialog -
// the assigned list, an enrolment row, the days present, the matching
// prospects - sees the database with that set laid over it. aplica() writes
// the set in one short BEGIN IMMEDIATE transaction; when the database changed
// meanwhile so that a change no longer applies (an enrolment row this
// session created now exists, one it changes is gone or holds other values, a
// prospect no longer has the course), nothing is written.
//
// The enrolment row of a student C and a course instance N is the basasi row
// (N, C, 01/01/1900). Its asiste is the student's status (0 studying,
// 1 abandoned, 2 finished), ini and fin the student's own start and end as
// "yymmdd" text (fin Null while studying), imppag the stamp of the last
// change made here (today as yymmdd, divided by 100). The other basasi rows
// of C and N are class days (asiste 1 present, 0 absent).
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <vector>

namespace db { class Database; }

namespace fasig_operaciones {

// ---- values and lines

// The stamp written into imppag: 16 May 2016 gives 1605.16 (160516 / 100).
double sello(const QDate &hoy);
// A date as "yymmdd" ("160516").
QString aammdd(const QDate &fecha);
// A "yymmdd" text as "dd/mm/yy"; an empty or short text leaves its pieces
// empty ("//" for an empty one).
QString ddmmaa(const QString &yymmdd);

// The values of an enrolment row that the dialog reads and writes.
struct Inscripcion
{
    QVariant asiste;   // Null, 0, 1, 2 or any other number
    QVariant ini;      // "yymmdd" or Null
    QVariant fin;      // "yymmdd" or Null
    QVariant imppag;   // the stamp, or whatever the row holds
    bool operator==(const Inscripcion &) const = default;
};

// The status part of an assigned line: start, " - ", "Cursando" for 0; start,
// " - ", "Abandonó"/"Finalizó", " - ", end for 1 and 2; empty otherwise.
QString parteEstado(const Inscripcion &fila);

// The student of the dialog as it shows him.
struct Alumno
{
    qint32 codalu = 0;
    QString nombre;       // surname, a blank and names, as stored
    QString nacimiento;   // the birth date "dd/mm/yyyy"; empty for none
};
// The student `codalu`; nullopt when there is no such student.
std::optional<Alumno> leeAlumno(db::Database &base, qint32 codalu);
// His line "000123 - APELLIDO NOMBRES - dd/mm/yyyy".
QString lineaAlumno(const Alumno &alumno);
// The line of `codalu`; nullopt when there is no such student.
std::optional<QString> lineaAlumno(db::Database &base, qint32 codalu);
// The characters the prospect look-up searches for: the first four of his
// line after the code and its separator, trimmed (the surname's start; with
// a shorter surname the blank and the names follow it).
QString buscadoDeAlumno(const Alumno &alumno);

// A line of a list, with the course number it stands for.
struct Linea
{
    qint32 nrocur = 0;
    QString texto;
};
// The open course instances (estado 'A') by catalogue description and number:
// "00000 - descri - horario - fecini - fecfin".
QList<Linea> cursosDisponibles(db::Database &base);
// The assigned line of an enrolment row of N: "00000 - descri - horario -
// fecini - fecfin - estado - " and the status part; a course instance gone
// from bascur shows its number and empty pieces.
QString lineaAsignada(db::Database &base, qint32 nrocur, const Inscripcion &fila);

// ---- the date check

struct Limites
{
    QDate fecini;   // null: no bound
    QDate fecfin;
};
// The dates of course instance N; both null when it is gone.
Limites limitesCurso(db::Database &base, qint32 nrocur);
// Empty when `fecha` lies within the bounds (both included); otherwise the
// message that says why.
QString fueraDeLimites(const QDate &fecha, const Limites &limites);

// ---- the unlink code

// True when `tecleado`, in upper case and compared whole (no trimming),
// equals `palabra` followed by the day of `hoy` as two digits.
bool claveValida(const QString &tecleado, const QString &palabra, const QDate &hoy);

// ---- matching prospects

// A prospect found for a course just linked, with the key by which the
// coincidence dialog removes that course from its courses of interest.
struct Interesado
{
    qint32 codfil = 0;
    qint32 tipdni = 0;
    qint64 nrodni = 0;
    QString nomint;
    QString descri;
    qint32 codcur = 0;
};

// ---- the pending set of one student

class Asignacion
{
public:
    Asignacion(db::Database &base, qint32 codalu);

    qint32 codalu() const { return codalu_; }

    // The enrolment rows of the student as the dialog sees them, in the order
    // of the database, followed by those this session created.
    QList<Linea> cursosAsignados();
    // The enrolment row of N as the dialog sees it.
    std::optional<Inscripcion> inscripcion(qint32 nrocur);
    // Class-day rows of N with asiste 1 that are still there for the dialog.
    int diasPresentes(qint32 nrocur);
    // Prospects whose document is a student's, whose name contains `buscado`
    // and who chose the catalogue course of N, less the courses removed in
    // this session.
    std::vector<Interesado> interesados(const QString &buscado, qint32 nrocur);

    // A new enrolment row of N starting on `fecha` (when it has none), or a new
    // start of the existing one; true when the row is new.
    bool liga(qint32 nrocur, const QDate &fecha, const QDate &hoy);
    // The dialog's "&Ligar": `listada` says whether the dialog lists an
    // enrolment of N. Not listed, a new enrolment row of N (as liga());
    // listed, a new start of it. What the dialog showed is checked against
    // the row now: when another workstation enrolled the student in N since
    // (the dialog lists none, the session holds none, the row exists), or
    // removed the listed enrolment, nothing is recorded and Ajena says so.
    enum class Ligado { Nueva, NuevoInicio, Ajena };
    Ligado ligaComoSeMuestra(qint32 nrocur, bool listada, const QDate &fecha, const QDate &hoy);
    // Every basasi row of the student and N goes.
    void desliga(qint32 nrocur);
    // Status 1 ending on `fecha`, class days after `fecha` go.
    void abandona(qint32 nrocur, const QDate &fecha, const QDate &hoy);
    // Status 0, no end.
    void retoma(qint32 nrocur, const QDate &hoy);
    // Status 2 ending on `fecha`, class days after `fecha` go.
    void finaliza(qint32 nrocur, const QDate &fecha, const QDate &hoy);
    // Course `codcur` leaves the prospect's courses of interest (the first of
    // its six that holds it becomes 0). False, with nothing recorded, when
    // the prospect is gone or no longer has that course.
    bool quitaInteres(qint32 codfil, qint32 tipdni, qint64 nrodni, qint32 codcur);

    bool hayCambios() const { return !cambios_.empty() || !desvinculos_.empty(); }

    enum class Resultado { Aplicado, Conflicto };
    // Writes the set in one transaction and empties it; on a conflict writes
    // nothing and keeps it. Each change is checked against its row as it is
    // when written: a new enrolment whose row another workstation has made
    // meanwhile is a conflict, never given this session's start.
    Resultado aplica();
    // After a Conflicto: the course instance whose enrolment row another
    // workstation made while this session held a new one; 0 for any other
    // conflict.
    qint32 inscripcionAjena() const { return inscripcionAjena_; }
    // Forgets every change.
    void descarta();

private:
    // What the session does with the enrolment row of one course instance.
    enum class Estado {
        Ausente,     // none when first touched, none made
        Existente,   // the row found when first touched, its values perhaps changed
        Nueva,       // none when first touched; the session makes it
        Borrada,     // every row of (C, N) goes
        Rehecha,     // every row of (C, N) goes, then the session makes the enrolment row again
    };
    struct Cambio
    {
        Estado estado = Estado::Ausente;
        std::optional<Inscripcion> original;   // the row when first touched
        Inscripcion valores;                   // the row as the session leaves it, while it has one
        std::optional<QDate> corte;            // class days after this go
        int creado = 0;                        // order of the rows made here

        explicit Cambio(const std::optional<Inscripcion> &leida);
        // The session leaves an enrolment row (Existente, Nueva or Rehecha).
        bool tieneFila() const;
        // Made by the session, listed after the rows of the database.
        bool hecha() const { return estado == Estado::Nueva || estado == Estado::Rehecha; }
        bool borra() const { return estado == Estado::Borrada || estado == Estado::Rehecha; }
        std::optional<Inscripcion> actual() const;
    };
    struct Desvinculo
    {
        qint32 codfil;
        qint32 tipdni;
        qint64 nrodni;
        qint32 codcur;
    };

    std::optional<Inscripcion> leeInscripcion(qint32 nrocur);
    Cambio &toca(qint32 nrocur);
    void termina(qint32 nrocur, int asiste, const QDate &fecha, const QDate &hoy);
    QList<qint32> cursosInteresado(qint32 codfil, qint32 tipdni, qint64 nrodni,
                                   QList<qint32> cursos) const;
    bool aplicaCambio(qint32 nrocur, const Cambio &c);
    bool aplicaDesvinculo(const Desvinculo &d);

    db::Database &base_;
    qint32 codalu_;
    std::map<qint32, Cambio> cambios_;
    std::vector<Desvinculo> desvinculos_;
    int creados_ = 0;
    qint32 inscripcionAjena_ = 0;
};

} // namespace fasig_operaciones
