/*
 * Reads the courses, enrolments and prospects for the assignment dialog and keeps its changes in
 * memory until aplica() writes them. The first touch of a course stores its enrolment row in
 * `cambios_`, once as the original and once as values to change; later operations work on that
 * copy, and the listings and counts take it into account. Removals of a prospect's course wait in
 * `desvinculos_`. aplica() compares each original with the database inside one transaction and
 * writes all the changes or none. After a conflict the set is still full, so the caller has to
 * call descarta() before it starts again.
 */
#include "courses/fasig_operaciones.h"

#include "platform/dates.h"
#include "platform/db/database.h"
#include "resources/strings.h"

#include <algorithm>

namespace fasig_operaciones {

namespace {

// The date that marks the enrolment row of a student in a course. The table basasi also holds his
// attendance, one row per class date, and the queries below tell the two apart by this value.
const QDate kFechaInscripcion(1900, 1, 1);
const QString kSeparador = QStringLiteral(" - ");

// A stored date in the short form; empty for Null or a text that is none.
QString fechaCorta(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    // The column can hold a date in more than one form, so it goes through dates::toDate() before
    // it is written day first.
    return dates::dayFirst(dates::toDate(valor));
}

QString texto(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

// Pads with zeros on the left and never cuts: 7 in five digits is 00007, while 123456 stays whole.
QString numero(qint64 valor, int cifras)
{
    return QStringLiteral("%1").arg(valor, cifras, 10, QLatin1Char('0'));
}

// A text typed into a Like pattern as it stands: its own % _ and \ are no
// wildcards.
QString literalLike(const QString &texto)
{
    QString out;
    for (const QChar c : texto) {
        // The backslash is escaped as well, because interesados() declares it as the escape
        // character of its pattern: A_B becomes A\_B and matches only a real underscore.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// The readers select these columns in this order and loop over six values, so the position in this
// list is the position in the result, and a seventh column would need those loops changed.
const QStringList &columnasInteres()
{
    static const QStringList columnas{QStringLiteral("codcur1"), QStringLiteral("codcur2"),
                                      QStringLiteral("codcur3"), QStringLiteral("codcur4"),
                                      QStringLiteral("codcur5"), QStringLiteral("codcur6")};
    return columnas;
}

} // namespace

// ---- values and lines

double sello(const QDate &hoy)
{
    // The date as a number yymmdd divided by 100: 5 March 2024 gives 24 * 10000 + 3 * 100 + 5 =
    // 240305, stored as 2403.05.
    const int aammdd = (hoy.year() % 100) * 10000 + hoy.month() * 100 + hoy.day();
    return double(aammdd) / 100.0;
}

QString aammdd(const QDate &fecha)
{
    // Two digits for each part, the year first: 5 March 2024 is 240305. The century is lost, so
    // the text cannot be turned back into a full date without assuming one.
    return numero(fecha.year() % 100, 2) + numero(fecha.month(), 2) + numero(fecha.day(), 2);
}

QString ddmmaa(const QString &yymmdd)
{
    // Cuts by position and so expects the six digits that aammdd() writes: 240305 becomes
    // 05/03/24.
    return yymmdd.mid(4, 2) + QLatin1Char('/') + yymmdd.mid(2, 2) + QLatin1Char('/') + yymmdd.left(2);
}

// The last piece of an assigned line. Status 0 shows the start only, 1 (abandoned) and 2
// (finished) show the start and the end; a Null, unreadable or other status gives an empty piece.
QString parteEstado(const Inscripcion &fila)
{
    if (fila.asiste.isNull())
        return QString();
    bool ok = false;
    const double asiste = fila.asiste.toDouble(&ok);
    if (!ok)
        return QString();
    const QString inicio = ddmmaa(texto(fila.ini));
    const QString fin = ddmmaa(texto(fila.fin));
    if (asiste == 0)
        return inicio + kSeparador + res(545);
    if (asiste == 1)
        return inicio + kSeparador + res(546) + kSeparador + fin;
    if (asiste == 2)
        return inicio + kSeparador + res(623) + kSeparador + fin;
    return QString();
}

// Empty when there is no such student. The name is the surname and the names with a space between,
// the form that both the combo's line and the prospect search start from.
std::optional<Alumno> leeAlumno(db::Database &base, qint32 codalu)
{
    db::Snapshot s = base.snapshot(
        QStringLiteral("select codalu, apellido, nombres, fechanacimiento from maealu where codalu = ?"),
        {codalu});
    if (s.eof())
        return std::nullopt;
    return Alumno{qint32(s.value(0).toLongLong()), texto(s.value(1)) + QLatin1Char(' ') + texto(s.value(2)),
                  fechaCorta(s.value(3))};
}

QString lineaAlumno(const Alumno &alumno)
{
    return numero(alumno.codalu, 6) + kSeparador + alumno.nombre + kSeparador + alumno.nacimiento;
}

std::optional<QString> lineaAlumno(db::Database &base, qint32 codalu)
{
    if (const std::optional<Alumno> alumno = leeAlumno(base, codalu))
        return lineaAlumno(*alumno);
    return std::nullopt;
}

QString buscadoDeAlumno(const Alumno &alumno)
{
    // The first four characters of the name in practice: GARCIA ANA gives GARC. A three-letter
    // surname keeps the space after it, PAZ ANA giving "PAZ ", which still matches a name written
    // the same way.
    return (alumno.nombre + kSeparador + alumno.nacimiento).trimmed().left(4);
}

QList<Linea> cursosDisponibles(db::Database &base)
{
    // Only open courses (estado A), by description and then by number. The inner join leaves out
    // an instance whose catalogue course does not exist, while lineaAsignada() still shows such a
    // course if the student is in it.
    db::Snapshot s = base.snapshot(QStringLiteral(
        "select bascur.nrocur, maecur.descri, bascur.horario, bascur.fecini, bascur.fecfin"
        " from bascur inner join maecur on bascur.codcur = maecur.codcur"
        " where bascur.estado = 'A' order by maecur.descri, bascur.nrocur"));
    QList<Linea> lineas;
    for (; !s.eof(); s.moveNext()) {
        const qint32 nrocur = qint32(s.value(0).toLongLong());
        lineas.append({nrocur, QStringList{numero(nrocur, 5), texto(s.value(1)), texto(s.value(2)),
                                           fechaCorta(s.value(3)), fechaCorta(s.value(4))}
                                   .join(kSeparador)});
    }
    return lineas;
}

QString lineaAsignada(db::Database &base, qint32 nrocur, const Inscripcion &fila)
{
    // A catalogue course gone leaves the description empty; a course instance
    // gone leaves every piece of it empty.
    db::Snapshot s = base.snapshot(
        QStringLiteral("select maecur.descri, bascur.horario, bascur.fecini, bascur.fecfin, bascur.estado"
                       " from bascur left join maecur on bascur.codcur = maecur.codcur"
                       " where bascur.nrocur = ?"),
        {nrocur});
    // The line always has seven pieces in the same order: number, description, timetable, first
    // date, last date, state and the enrolment's part. Missing data leaves its piece empty instead
    // of moving the others.
    QStringList piezas{numero(nrocur, 5)};
    if (s.eof())
        piezas << QString() << QString() << QString() << QString() << QString();
    else
        piezas << texto(s.value(0)) << texto(s.value(1)) << fechaCorta(s.value(2))
               << fechaCorta(s.value(3)) << texto(s.value(4));
    piezas << parteEstado(fila);
    return piezas.join(kSeparador);
}

// ---- the date check

Limites limitesCurso(db::Database &base, qint32 nrocur)
{
    db::Snapshot s = base.snapshot(QStringLiteral("select fecini, fecfin from bascur where nrocur = ?"),
                                   {nrocur});
    // An unknown course gives two invalid dates, which fueraDeLimites() takes as no limits at all.
    if (s.eof())
        return {};
    return {dates::toDate(s.value(0)), dates::toDate(s.value(1))};
}

QString fueraDeLimites(const QDate &fecha, const Limites &limites)
{
    // Both ends belong to the course: its first and last day are accepted. A missing date leaves
    // that side open, and the answer is the message to show, empty when the date fits.
    if (limites.fecini.isValid() && fecha < limites.fecini)
        return res(625) + dates::dayFirst(limites.fecini) + res(627);
    if (limites.fecfin.isValid() && fecha > limites.fecfin)
        return res(626) + dates::dayFirst(limites.fecfin) + res(628);
    return QString();
}

// ---- the unlink code

bool claveValida(const QString &tecleado, const QString &palabra, const QDate &hoy)
{
    // Without a configured word the code would be just the two digits of the day, so every code is
    // refused then.
    if (palabra.isEmpty() || !hoy.isValid())
        return false;
    // The word followed by the day of the month in two digits: with the word CASA, the code on the
    // 5th is CASA05. Only the typed text is put in capitals, so the configured word has to be in
    // capitals already.
    return tecleado.toUpper() == palabra + numero(hoy.day(), 2);
}

// ---- the pending set

Asignacion::Asignacion(db::Database &base, qint32 codalu) : base_(base), codalu_(codalu) {}

// `original` keeps the row as it was read and is what aplicaCambio() compares with the database
// later; `valores` starts as the same row and takes the changes. Without a row the values start
// from their defaults.
Asignacion::Cambio::Cambio(const std::optional<Inscripcion> &leida)
    : estado(leida ? Estado::Existente : Estado::Ausente), original(leida), valores(leida.value_or(Inscripcion{}))
{
}

// Whether the student has the enrolment as the session sees it: a row that was there and was not
// deleted, or one made here.
bool Asignacion::Cambio::tieneFila() const
{
    return estado == Estado::Existente || hecha();
}

std::optional<Inscripcion> Asignacion::Cambio::actual() const
{
    if (tieneFila())
        return valores;
    return std::nullopt;
}

std::optional<Inscripcion> Asignacion::leeInscripcion(qint32 nrocur)
{
    // The marker date picks the enrolment row among the course's attendance rows. No row means
    // that the student is not enrolled.
    db::Snapshot s = base_.snapshot(
        QStringLiteral("select asiste, ini, fin, imppag from basasi"
                       " where nrocur = ? and codalu = ? and feccla = ?"),
        {nrocur, codalu_, kFechaInscripcion});
    if (s.eof())
        return std::nullopt;
    return Inscripcion{s.value(0), s.value(1), s.value(2), s.value(3)};
}

// The row is read on the first touch only. Reading it again later would replace the original, and
// a change made elsewhere in between would pass unnoticed when the set is written.
Asignacion::Cambio &Asignacion::toca(qint32 nrocur)
{
    auto it = cambios_.find(nrocur);
    if (it != cambios_.end())
        return it->second;
    return cambios_.emplace(nrocur, Cambio(leeInscripcion(nrocur))).first->second;
}

// A touched course answers from the pending set, even when the answer is that the enrolment is
// gone; only an untouched one is read from the database.
std::optional<Inscripcion> Asignacion::inscripcion(qint32 nrocur)
{
    auto it = cambios_.find(nrocur);
    if (it != cambios_.end())
        return it->second.actual();
    return leeInscripcion(nrocur);
}

QList<Linea> Asignacion::cursosAsignados()
{
    db::Snapshot s = base_.snapshot(
        QStringLiteral("select nrocur, asiste, ini, fin, imppag from basasi where codalu = ? and feccla = ?"),
        {codalu_, kFechaInscripcion});
    struct Fila { qint32 nrocur; Inscripcion valores; };
    std::vector<Fila> filas;
    for (; !s.eof(); s.moveNext()) {
        const qint32 nrocur = qint32(s.value(0).toLongLong());
        auto it = cambios_.find(nrocur);
        if (it == cambios_.end()) {
            // Not touched in this session: shown as the database has it.
            filas.push_back({nrocur, {s.value(1), s.value(2), s.value(3), s.value(4)}});
        } else if (it->second.estado == Estado::Existente) {
            // A row deleted here, or made here (it comes last, in the order
            // made), is not listed in its old place.
            filas.push_back({nrocur, it->second.valores});
        }
    }
    std::vector<std::pair<int, qint32>> nuevos;
    // `cambios_` is looked up by course number, so the order in which the courses were linked has
    // to be restored from `creado`.
    for (const auto &[nrocur, c] : cambios_)
        if (c.hecha())
            nuevos.emplace_back(c.creado, nrocur);
    // The pairs sort by their first member, the counter, which differs for each link: courses 30
    // and 12 linked in that order are listed as 30, 12.
    std::sort(nuevos.begin(), nuevos.end());
    for (const auto &[orden, nrocur] : nuevos)
        filas.push_back({nrocur, cambios_.at(nrocur).valores});

    QList<Linea> lineas;
    // The lines are built after all the rows are gathered, with one more query for each course.
    for (const Fila &f : filas)
        lineas.append({f.nrocur, lineaAsignada(base_, f.nrocur, f.valores)});
    return lineas;
}

// Counts the days that unlinking would still lose, so days that a pending change already removes
// are left out: none remain after an unlinking, and only those up to the cut after an abandonment
// or a finish.
int Asignacion::diasPresentes(qint32 nrocur)
{
    std::optional<QDate> corte;
    auto it = cambios_.find(nrocur);
    if (it != cambios_.end()) {
        if (it->second.borra())
            return 0;
        corte = it->second.corte;
    }
    // Attendance rows with status 1. The marker date is excluded because on the enrolment row the
    // same 1 means abandoned, not present.
    QString sql = QStringLiteral("select count(*) from basasi where nrocur = ? and codalu = ?"
                                 " and asiste = 1 and feccla <> ?");
    QVariantList params{nrocur, codalu_, kFechaInscripcion};
    if (corte) {
        // The cut day itself stays: with a cut on 10 March, a day on the 10th counts and one on
        // the 11th does not, just as aplicaCambio() deletes them.
        sql += QStringLiteral(" and feccla <= ?");
        params.append(*corte);
    }
    return base_.scalar(sql, params).toInt();
}

// True when an enrolment is made, false when the student already had one and only its start
// changes.
bool Asignacion::liga(qint32 nrocur, const QDate &fecha, const QDate &hoy)
{
    Cambio &c = toca(nrocur);
    if (c.tieneFila()) {
        // A new start only: the status and the end stay.
        c.valores.ini = aammdd(fecha);
        // The stamp of the day of the change, which every change to a row renews; the start keeps
        // the date that the user chose.
        c.valores.imppag = sello(hoy);
        return false;
    }
    // A new row takes the columns' defaults: studying, no end.
    c.estado = c.estado == Estado::Borrada ? Estado::Rehecha : Estado::Nueva;
    // The end is Null until the course is abandoned or finished. Nothing of a row deleted earlier
    // in the session is carried over.
    c.valores = Inscripcion{QVariant(0), aammdd(fecha), QVariant(), sello(hoy)};
    // Numbered at each link, so a course unlinked and linked again moves to the end of the list.
    c.creado = ++creados_;
    return true;
}

Asignacion::Ligado Asignacion::ligaComoSeMuestra(qint32 nrocur, bool listada, const QDate &fecha,
                                                 const QDate &hoy)
{
    // A course touched before is not compared with `listada`: its state in this session is already
    // known, and the row on disk is checked when the set is written.
    if (cambios_.find(nrocur) == cambios_.end()) {
        // First touched now: the row as it is decides, read once, and it must
        // be what the dialog showed.
        const std::optional<Inscripcion> fila = leeInscripcion(nrocur);
        // A row where the dialog showed none, or none where it showed one. Nothing is recorded
        // then, so the course stays untouched and the next listing reads it afresh.
        if (fila.has_value() != listada)
            return Ligado::Ajena;
        // Stores the same row that was just compared, so liga() finds the course touched and does
        // not read it a second time.
        cambios_.emplace(nrocur, Cambio(fila));
    }
    return liga(nrocur, fecha, hoy) ? Ligado::Nueva : Ligado::NuevoInicio;
}

// Recorded even for a course linked in this session; its deletion then finds no rows.
void Asignacion::desliga(qint32 nrocur)
{
    Cambio &c = toca(nrocur);
    c.estado = Estado::Borrada;
    // Unlinking removes the rows of every date, so an earlier cut has nothing left to do, and a
    // course linked again afterwards must not inherit it.
    c.corte.reset();
}

// Shared by abandona() with status 1 and finaliza() with status 2. Without an enrolment in the
// session's view it changes nothing.
void Asignacion::termina(qint32 nrocur, int asiste, const QDate &fecha, const QDate &hoy)
{
    Cambio &c = toca(nrocur);
    if (!c.tieneFila())
        return;
    c.valores.asiste = asiste;
    c.valores.fin = aammdd(fecha);
    c.valores.imppag = sello(hoy);
    // The earliest date wins. Abandoned on 10 March and then finished on the 20th, the course ends
    // on the 20th but loses its attendance after the 10th, as if each operation had deleted its
    // days in turn.
    if (!c.corte || fecha < *c.corte)
        c.corte = fecha;
}

void Asignacion::abandona(qint32 nrocur, const QDate &fecha, const QDate &hoy)
{
    termina(nrocur, 1, fecha, hoy);
}

void Asignacion::finaliza(qint32 nrocur, const QDate &fecha, const QDate &hoy)
{
    termina(nrocur, 2, fecha, hoy);
}

// Back to studying without an end. A cut already recorded stays, so the attendance after that date
// is still removed when the set is written.
void Asignacion::retoma(qint32 nrocur, const QDate &hoy)
{
    Cambio &c = toca(nrocur);
    if (!c.tieneFila())
        return;
    c.valores.asiste = 0;
    c.valores.fin = QVariant();
    c.valores.imppag = sello(hoy);
}

// The prospect's six courses of interest once the removals recorded for it
// are applied to `cursos` (as read from the database).
QList<qint32> Asignacion::cursosInteresado(qint32 codfil, qint32 tipdni, qint64 nrodni,
                                           QList<qint32> cursos) const
{
    // A removal belongs to the prospect only when all three parts of the key match.
    for (const Desvinculo &d : desvinculos_) {
        if (d.codfil != codfil || d.tipdni != tipdni || d.nrodni != nrodni)
            continue;
        const qsizetype k = cursos.indexOf(d.codcur);
        // Sets the place to 0 instead of taking it out, so the list keeps its six positions. Each
        // removal clears one place: with 4, 9, 4 and one removal of 4 the result is 0, 9, 4.
        if (k >= 0)
            cursos[k] = 0;
    }
    return cursos;
}

std::vector<Interesado> Asignacion::interesados(const QString &buscado, qint32 nrocur)
{
    // Every prospect whose document type and number are those of a registered
    // student (any student), whose name contains the searched characters and
    // who chose the catalogue course of N among the six.
    QString condicion;
    // Makes one comparison per column joined by "or", so a prospect qualifies whichever of the six
    // places holds the course.
    for (const QString &columna : columnasInteres())
        condicion += (condicion.isEmpty() ? QString() : QStringLiteral(" or ")) + QStringLiteral("intcur.")
                     + columna + QStringLiteral(" = bascur.codcur");
    QString columnas;
    // The six columns come after the six fixed ones of the select, which is why they are read from
    // position 6 below.
    for (const QString &columna : columnasInteres())
        columnas += QStringLiteral(", intcur.") + columna;
    db::Snapshot s = base_.snapshot(
        QStringLiteral("select distinct intcur.codfil, intcur.nrodni, intcur.tipdni, intcur.nomint,"
                       " maecur.descri, bascur.codcur")
            + columnas
            + QStringLiteral(" from intcur"
                             " inner join maealu on intcur.tipdni = maealu.tipodocumento"
                             " and intcur.nrodni = maealu.nrodocumento"
                             " inner join bascur on (")
            + condicion
            + QStringLiteral(") inner join maecur on bascur.codcur = maecur.codcur"
                             " where intcur.nomint like ? escape '\\' and bascur.nrocur = ?"),
        {QLatin1Char('%') + literalLike(buscado) + QLatin1Char('%'), nrocur});

    std::vector<Interesado> lista;
    for (; !s.eof(); s.moveNext()) {
        Interesado i;
        i.codfil = qint32(s.value(0).toLongLong());
        i.nrodni = s.value(1).toLongLong();
        i.tipdni = qint32(s.value(2).toLongLong());
        i.nomint = texto(s.value(3));
        i.descri = texto(s.value(4));
        i.codcur = qint32(s.value(5).toLongLong());
        QList<qint32> cursos;
        for (int k = 0; k < 6; ++k)
            cursos.append(qint32(s.value(6 + k).toLongLong()));
        // The database still holds a course whose removal is pending. The check on the adjusted
        // list keeps a prospect from being offered again for a course already taken from him.
        if (!cursosInteresado(i.codfil, i.tipdni, i.nrodni, cursos).contains(i.codcur))
            continue;
        // "distinct" also compares codfil and the six columns, so one person registered twice can
        // come back in two rows. Those with the same document, name and course are shown once, and
        // the first row gives the codfil.
        const bool repetido = std::any_of(lista.begin(), lista.end(), [&](const Interesado &o) {
            return o.nrodni == i.nrodni && o.tipdni == i.tipdni && o.nomint == i.nomint
                   && o.descri == i.descri && o.codcur == i.codcur;
        });
        if (!repetido)
            lista.push_back(i);
    }
    return lista;
}

// Only records the removal. It is checked against the prospect's row with the earlier removals
// applied, so asking twice for a course that he chose once fails the second time.
bool Asignacion::quitaInteres(qint32 codfil, qint32 tipdni, qint64 nrodni, qint32 codcur)
{
    QString columnas = columnasInteres().join(QStringLiteral(", "));
    db::Snapshot s = base_.snapshot(QStringLiteral("select ") + columnas
                                        + QStringLiteral(" from intcur where codfil = ? and tipdni = ?"
                                                         " and nrodni = ?"),
                                    {codfil, tipdni, nrodni});
    if (s.eof())
        return false;
    QList<qint32> cursos;
    for (int k = 0; k < 6; ++k)
        cursos.append(qint32(s.value(k).toLongLong()));
    if (!cursosInteresado(codfil, tipdni, nrodni, cursos).contains(codcur))
        return false;
    desvinculos_.push_back({codfil, tipdni, nrodni, codcur});
    return true;
}

// ---- writing the set

bool Asignacion::aplicaCambio(qint32 nrocur, const Cambio &c)
{
    // The enrolment row must be as this session first found it.
    const std::optional<Inscripcion> ahora = leeInscripcion(nrocur);
    // Any difference from the original is a conflict: a row changed, gone, or there where none
    // was. This runs inside the transaction, before anything is written for the course.
    if (ahora != c.original) {
        // Only an enrolment that appeared where there was none is kept by number, so that the
        // dialog can name the course.
        if (!c.original && ahora)
            inscripcionAjena_ = nrocur;
        return false;
    }
    // No date in the condition: the attendance goes with the enrolment row. It has to come before
    // the insert below, which it would otherwise undo.
    if (c.borra())
        base_.execute(QStringLiteral("delete from basasi where nrocur = ? and codalu = ?"), {nrocur, codalu_});
    // Removes the attendance after the cut. The enrolment row survives, as its marker date in 1900
    // comes before any cut of a real course.
    if (c.corte)
        base_.execute(QStringLiteral("delete from basasi where nrocur = ? and codalu = ? and feccla > ?"),
                      {nrocur, codalu_, *c.corte});
    // Nothing more to write for a course that ends without an enrolment.
    if (!c.tieneFila())
        return true;
    const Inscripcion &f = c.valores;
    if (c.hecha()) {
        base_.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, imppag, asiste, ini, fin)"
                                     " values (?, ?, ?, ?, ?, ?, ?)"),
                      {nrocur, codalu_, kFechaInscripcion, f.imppag, f.asiste, f.ini, f.fin});
    } else if (f != *c.original) {
        // Reached only for a row that existed and was not deleted, so the original is there to
        // compare with; a row left with equal values is not written.
        base_.execute(QStringLiteral("update basasi set asiste = ?, ini = ?, fin = ?, imppag = ?"
                                     " where nrocur = ? and codalu = ? and feccla = ?"),
                      {f.asiste, f.ini, f.fin, f.imppag, nrocur, codalu_, kFechaInscripcion});
    }
    return true;
}

bool Asignacion::aplicaDesvinculo(const Desvinculo &d)
{
    db::Snapshot s = base_.snapshot(QStringLiteral("select ") + columnasInteres().join(QStringLiteral(", "))
                                        + QStringLiteral(" from intcur where codfil = ? and tipdni = ?"
                                                         " and nrodni = ?"),
                                    {d.codfil, d.tipdni, d.nrodni});
    // The prospect was deleted after the removal was recorded; the false answer makes aplica()
    // give up the whole set.
    if (s.eof())
        return false;
    for (int k = 0; k < 6; ++k) {
        // Null is passed over before the comparison, since it would be read as the number 0.
        if (s.value(k).isNull() || qint32(s.value(k).toLongLong()) != d.codcur)
            continue;
        const QString columna = columnasInteres().at(k);
        // Clears the first place that holds the course and stops, in step with cursosInteresado(),
        // which also clears one place per removal. The course in the condition keeps the update
        // from overwriting another value.
        base_.execute(QStringLiteral("update intcur set ") + columna
                          + QStringLiteral(" = 0 where codfil = ? and tipdni = ? and nrodni = ? and ")
                          + columna + QStringLiteral(" = ?"),
                      {d.codfil, d.tipdni, d.nrodni, d.codcur});
        return true;
    }
    // The prospect no longer has the course, which counts as a conflict like any other.
    return false;
}

Asignacion::Resultado Asignacion::aplica()
{
    // Reset on each try, so that a number from an earlier conflict is not reported again. It stays
    // 0 when the conflict has another cause.
    inscripcionAjena_ = 0;
    {
        // The block ends the transaction before the set is cleared. Leaving it without commit()
        // undoes the changes already written, so a conflict on the last course also takes back the
        // first.
        db::Transaction t(base_);
        for (const auto &[nrocur, c] : cambios_)
            if (!aplicaCambio(nrocur, c))
                return Resultado::Conflicto;   // rolled back on leaving
        for (const Desvinculo &d : desvinculos_)
            if (!aplicaDesvinculo(d))
                return Resultado::Conflicto;
        t.commit();
    }
    // Reached only after the commit; on a conflict the pending changes are kept until the caller
    // drops them.
    descarta();
    return Resultado::Aplicado;
}

// Forgets the stored originals too, so the next touch of a course reads its row again. The counter
// starts over, as no linked course is left to be ordered.
void Asignacion::descarta()
{
    cambios_.clear();
    desvinculos_.clear();
    creados_ = 0;
}

} // namespace fasig_operaciones
