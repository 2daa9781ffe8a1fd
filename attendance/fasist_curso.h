#pragma once
// The class-day window's course list and course header, without widgets.
//
// The course list holds the branch's course instances whose master course
// exists (bascur joined with maecur), only the open ones (state "A") while
// "Solo Cur. Activos" is set, by description and then course number. Each
// item shows the course number with five digits, " - " and the master
// course's description trimmed; the number travels as the item's key.
//
// The header of a course instance: its state, teacher, schedule, dates and
// course amount, as the window's value labels show them. A course whose
// teacher is missing from maepro still has its header (the teacher's code
// with an empty name).
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace db { class Database; }

namespace fasist_curso {

struct ItemCurso
{
    qint32 nrocur = 0;
    QString texto;   // "01001 - PEINADO"
};

// The course list's query for the state of "Solo Cur. Activos".
QString consultaCursos(bool soloActivos);
QList<ItemCurso> listaCursos(db::Database &base, bool soloActivos);
// "01001 - PEINADO" from 1001 and "PEINADO  ".
QString textoItem(qint32 nrocur, const QString &descripcion);

// The pending selection read as a course number: a whole number, blanks
// around it allowed; anything else is no selection.
std::optional<qint32> leeSeleccion(const QString &seleccion);
// The position of the first item of course `nrocur`; -1 when none.
int posicionDe(const QList<qint32> &numeros, qint32 nrocur);

// The state text without its letter and dash: "A" gives "Abierto" (text 255
// from its third character), T, C, R and N their texts; any other letter, or
// none, gives "". The stored letter is trimmed first.
QString textoEstado(const QVariant &estado);

// A number in its plain written form: no fixed decimals, no thousands
// grouping, the locale's decimal separator (1500 "1500", 1500.5 "1500,5").
QString numeroSimple(double numero);
// The course amount: one blank, quotas times amount, " (", quotas, " x ",
// amount, ")": 12 quotas of 100 give " 1200 (12 x 100)". Null reads as 0.
QString textoImporte(const QVariant &cancuo, const QVariant &impcuo);

struct Cabecera
{
    bool encontrada = false;   // false: the course instance is gone; every text is ""
    QString estado;
    QString profesor;          // codpro as stored, " - ", the teacher's name
    QString horario;
    QString inicio;            // dd/mm/yyyy, "" when empty
    QString fin;
    QString importe;
};
Cabecera leeCabecera(db::Database &base, qint32 nrocur);

} // namespace fasist_curso
