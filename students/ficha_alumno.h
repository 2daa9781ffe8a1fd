#pragma once
// The student's data form as data: the fixed lists with their stored codes,
// the conversions of typed text, and the three copies between the form and
// a maealu record (form to new record, record to form, form to edited
// record). The registration and the modification windows share all of it;
// each places and numbers its own controls (formulario_alumno.h). No widgets
// here.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace ficha_alumno {

// ---- fixed lists

// One entry of a fixed list: the string-table number of its text and the code
// stored for it.
struct Entrada
{
    int texto;
    QVariant codigo;
};

// The lists by the field they feed: "provinciap", "estciv", "tipodocumento",
// "sexo", "estado". An unknown field gives an empty list.
const QList<Entrada> &lista(const QString &campo);
// The list fields of the form, in the order the registration fills them.
const QStringList &camposLista();
// The code selected in each list when the registration window opens: province
// "B", civil state "S", document type 3, sex "F".
QVariant codigoInicialAlta(const QString &campo);

// ---- yes/no pairs

// The twelve flags by the index of their frame (0 alergi ... 11 estuni).
const QStringList &camposSiNo();
// String-table number of the caption of frame `indice`.
int tituloSiNo(int indice);

// ---- conversions

// Upper case letter by letter: every letter that has a capital of one
// character the exchange code page holds becomes it (ñ Ñ, á Á, ÿ Ÿ); any other
// character stays as it is, so the text never changes length (ß stays ß, µ
// stays µ).
QString mayusculas(const QString &texto);
// Lower case by the same rule (e-mail addresses).
QString minusculas(const QString &texto);
// Whether every character of the text has a place in the single-byte code page
// of the head office's exchange files (Windows-1252).
bool cabeEnCodigoIntercambio(const QString &texto);
bool cabeEnCodigoIntercambio(QChar c);

// "Reads as a number": the text, blanks around it ignored, is a number in the
// program's number format (ui::readNumber: an optional sign, the digits, an
// optional decimal part).
bool esNumero(const QString &texto);
// The value of a text that reads as a number (esNumero), rounded to the
// nearest whole number, a half going to the even neighbour; nullopt when it is
// no number or lies beyond a 32-bit integer.
std::optional<qint32> leeNumero(const QString &texto);

// ---- what the form holds

// The content of the form's controls, by maealu field name:
// - textos: the text of each text box as it stands ("codalu" is the code box,
//   "fechamodificacion" the modification window's read-only date box);
// - codigos: the code of the chosen entry of each list, invalid when none;
// - si: whether the "Si" button of each flag is chosen;
// - fechas: the masked text of "fechanacimiento" and "fechaalta"
//   ("__/__/____" when empty).
struct Valores
{
    QHash<QString, QString> textos;
    QHash<QString, QVariant> codigos;
    QHash<QString, bool> si;
    QHash<QString, QString> fechas;
};

// The text-box fields and the most characters each box takes (its field's
// width; 9 for the document number, 3 for the branch of origin, 6 for the code).
struct CampoTexto
{
    const char *campo;
    int largo;
};
const QList<CampoTexto> &camposTexto();
int largoDe(const QString &campo);

// A typed number that the head office's export cannot carry: the export
// writes the document number and the branch of origin without a sign, in 9
// and 3 digits. The field (its maealu name) and the message that refuses it,
// naming it.
struct NumeroRechazado
{
    QString campo;
    QString mensaje;
};
// The first number of the form that reads as a number (leeNumero) and is
// negative or wider than its export field; none when every one fits. A text
// that is no number is left to the copies' own rule.
std::optional<NumeroRechazado> numeroNoExportable(const Valores &v);

// ---- the three copies

// The values of a new student (the registration's copy): field -> value to
// insert. Fields left out keep what a new row starts with (the birth date of
// an empty mask, a document number that is no number).
QVariantMap camposAlta(const Valores &v, int codigoFilial, const QDate &hoy);

// The values an edit of a student writes (the modification's copy): the
// modification date first, then every field of the modification window;
// never codalu, filact, fechaalta, codest4, obs2. An empty birth-date mask
// writes Null; a branch of origin or a document number that is no number is
// left out.
QVariantMap camposModificacion(const Valores &v, const QDate &hoy);

// What the modification window shows for a stored record (field -> value as
// read): texts as stored (Null empty), numbers in plain digits, list codes,
// flags ("S" is "Si"), dates "dd/mm/yyyy" or the empty mask, the
// modification date "dd/mm/yy" or empty.
Valores valoresDe(const QVariantMap &registro);

} // namespace ficha_alumno
