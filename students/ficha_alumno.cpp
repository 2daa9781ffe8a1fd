/*
 * Converts a student's data between what the form's controls hold and the field values of a stored
 * record. Reading a record gives a Valores; saving turns a Valores into a map of fields, by one
 * copy for a new student and another for an edit. In those maps a missing field means "do not
 * write it", which is different from a field present with an empty value, and much of the code
 * turns on that difference. Typed numbers go through one reader, which the export check shares
 * with both copies, so they agree on what counts as a number. Nothing here keeps state beyond
 * constant tables.
 */
#include "students/ficha_alumno.h"

#include "platform/dates.h"
#include "platform/fs/cp1252.h"
#include "platform/ui/numbers.h"

#include <cmath>
#include <limits>

namespace ficha_alumno {

namespace {

// Stands for "no date" in both directions: valoresDe writes it for a missing date and mascaraLlena
// compares against it, so the two must keep the same text.
const QString kMascaraVacia = QStringLiteral("__/__/____");

// Text fields copied trimmed and in upper case, in both copies (telefono and
// obs2 by the copy's own rules).
const char *const kTextosMayusculas[] = {
    "apellido", "nombres", "callep", "nrop", "pisop", "dptop", "barriop", "localidad",
    "codposp", "entre1", "entre2", "horari", "telefono", "nacionalidad", "causa",
    "nomcob", "nrocob", "telcob", "obs1", "obs3"};

QString texto(const Valores &v, const char *campo)
{
    return v.textos.value(QString::fromLatin1(campo));
}

QString mayusculaRecortada(const Valores &v, const char *campo)
{
    // Trims the ends before changing case; blanks inside the text stay.
    return mayusculas(texto(v, campo).trimmed());
}

// The chosen entry's code of every list the copy writes; a list with no
// entry chosen leaves its field unwritten.
void copiaListas(const Valores &v, const QStringList &campos, QVariantMap &r)
{
    for (const QString &campo : campos) {
        const QVariant codigo = v.codigos.value(campo);
        // An invalid code means no entry is chosen. Inserting it would overwrite the stored code
        // with Null during an edit.
        if (codigo.isValid())
            r.insert(campo, codigo);
    }
}

void copiaSiNo(const Valores &v, QVariantMap &r)
{
    // Writes all twelve flags each time. A flag absent from the form's values reads as false and
    // so becomes "N".
    for (const QString &campo : camposSiNo())
        r.insert(campo, v.si.value(campo) ? QStringLiteral("S") : QStringLiteral("N"));
}

QVariant fechaTipeada(const Valores &v, const char *campo)
{
    const QDate d = dates::parseDayFirstDate(v.fechas.value(QString::fromLatin1(campo)));
    return d.isValid() ? QVariant(d) : QVariant();
}

bool mascaraLlena(const Valores &v, const char *campo)
{
    // The default makes a date that was never put in the form count as empty, just like a blank
    // text or the bare mask. A partly typed mask counts as filled, and it is left to fechaTipeada
    // to say whether it is a date.
    const QString t = v.fechas.value(QString::fromLatin1(campo), kMascaraVacia);
    return !t.isEmpty() && t != kMascaraVacia;
}

QString textoGuardado(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return QString();
    return valor.toString();
}

} // namespace

// ---- fixed lists

const QList<Entrada> &lista(const QString &campo)
{
    static const QHash<QString, QList<Entrada>> listas = {
        {QStringLiteral("provinciap"),
         {{183, QStringLiteral("A")}, {184, QStringLiteral("B")}, {185, QStringLiteral("C")},
          {193, QStringLiteral("D")}, {194, QStringLiteral("E")}, {195, QStringLiteral("F")},
          {196, QStringLiteral("G")}, {197, QStringLiteral("H")}, {202, QStringLiteral("I")},
          {198, QStringLiteral("J")}, {199, QStringLiteral("K")}, {200, QStringLiteral("L")},
          {201, QStringLiteral("M")}, {203, QStringLiteral("N")}, {204, QStringLiteral("P")},
          {205, QStringLiteral("Q")}, {206, QStringLiteral("R")}, {207, QStringLiteral("S")},
          {208, QStringLiteral("T")}, {209, QStringLiteral("U")}, {210, QStringLiteral("V")},
          {211, QStringLiteral("W")}, {212, QStringLiteral("X")}, {213, QStringLiteral("Y")},
          {214, QStringLiteral("Z")}}},
        {QStringLiteral("estciv"),
         {{215, QStringLiteral("S")}, {216, QStringLiteral("C")}, {217, QStringLiteral("D")},
          {218, QStringLiteral("V")}, {219, QStringLiteral("O")}}},
        {QStringLiteral("tipodocumento"), {{220, 1}, {221, 2}, {222, 3}, {223, 4}}},
        {QStringLiteral("sexo"), {{224, QStringLiteral("M")}, {225, QStringLiteral("F")}}},
        {QStringLiteral("estado"), {{226, QStringLiteral("A")}, {227, QStringLiteral("I")}}},
    };
    // The function returns a reference, so the empty answer for an unknown field must outlive the
    // call too.
    static const QList<Entrada> ninguna;
    const auto it = listas.constFind(campo);
    return it == listas.constEnd() ? ninguna : *it;
}

const QStringList &camposLista()
{
    static const QStringList campos{QStringLiteral("provinciap"), QStringLiteral("estciv"),
                                    QStringLiteral("tipodocumento"), QStringLiteral("sexo")};
    return campos;
}

QVariant codigoInicialAlta(const QString &campo)
{
    if (campo == QLatin1String("provinciap"))
        return QStringLiteral("B");
    if (campo == QLatin1String("estciv"))
        return QStringLiteral("S");
    if (campo == QLatin1String("tipodocumento"))
        return 3;
    if (campo == QLatin1String("sexo"))
        return QStringLiteral("F");
    // "estado" ends here with no initial code: it is not among camposLista, and camposAlta sets it
    // by itself.
    return QVariant();
}

// ---- yes/no pairs

const QStringList &camposSiNo()
{
    static const QStringList campos{
        QStringLiteral("alergi"), QStringLiteral("epilep"), QStringLiteral("diabet"),
        QStringLiteral("asmati"), QStringLiteral("hipert"), QStringLiteral("embara"),
        QStringLiteral("tratam"), QStringLiteral("cobmed"), QStringLiteral("estpri"),
        QStringLiteral("estsec"), QStringLiteral("estter"), QStringLiteral("estuni")};
    return campos;
}

int tituloSiNo(int indice)
{
    // Runs parallel to camposSiNo: position 0 captions "alergi", position 11 "estuni". A change of
    // order in one list must be made in the other.
    static const int titulos[12] = {144, 145, 146, 147, 148, 149, 150, 152, 229, 230, 231, 232};
    return indice >= 0 && indice < 12 ? titulos[indice] : 0;
}

// ---- conversions

bool cabeEnCodigoIntercambio(QChar c)
{
    // ASCII and Latin-1's printable half need no converter; the rest (the
    // code page's 0x80-0x9F block) is asked of it.
    const ushort u = c.unicode();
    // Covers nearly all typed text without a conversion. Characters such as the euro sign (U+20AC)
    // lie above 0xFF yet have a place in the code page, so they must go on to the converter.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    // Half of a surrogate pair is no character by itself, and characters beyond the 16-bit range
    // have no place in a single-byte page.
    if (c.isSurrogate())
        return false;
    return cp1252::canEncode(QString(c));
}

bool cabeEnCodigoIntercambio(const QString &texto)
{
    // An empty text passes, as it has no character to refuse.
    for (const QChar c : texto)
        if (!cabeEnCodigoIntercambio(c))
            return false;
    return true;
}

QString mayusculas(const QString &texto)
{
    return cp1252::toUpper(texto);
}

QString minusculas(const QString &texto)
{
    return cp1252::toLower(texto);
}

bool esNumero(const QString &texto)
{
    return ui::readNumber(texto).has_value();
}

std::optional<qint32> leeNumero(const QString &texto)
{
    const std::optional<double> valor = ui::readNumber(texto);
    if (!valor)
        return std::nullopt;
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4, where std::round would give 3
    // and 4.
    const double redondeado = std::nearbyint(*valor);   // ties to even
    // The range is tested while the value is still a double, because converting one that does not
    // fit to qint32 is undefined behaviour.
    if (redondeado < double(std::numeric_limits<qint32>::min())
        || redondeado > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(redondeado);
}

// ---- text boxes

const QList<CampoTexto> &camposTexto()
{
    static const QList<CampoTexto> campos = {
        {"codalu", 6},     {"apellido", 20},  {"nombres", 30},     {"callep", 20},
        {"nrop", 10},      {"pisop", 5},      {"dptop", 5},        {"barriop", 15},
        {"localidad", 20}, {"codposp", 8},    {"entre1", 20},      {"entre2", 20},
        {"horari", 30},    {"telefono", 20},  {"nacionalidad", 20}, {"nrodocumento", 9},
        {"filori", 3},     {"codest1", 2},    {"codest2", 2},      {"codest3", 2},
        {"codest4", 2},    {"codest5", 2},    {"codest6", 2},      {"causa", 50},
        {"nomcob", 30},    {"nrocob", 15},    {"telcob", 20},      {"obs1", 60},
        {"obs2", 60},      {"obs3", 60},      {"email", 30},       {"fechamodificacion", 10},
    };
    return campos;
}

int largoDe(const QString &campo)
{
    for (const CampoTexto &c : camposTexto())
        if (campo == QLatin1String(c.campo))
            return c.largo;
    // Zero means the field is not a text box, not a box without limit.
    return 0;
}

std::optional<NumeroRechazado> numeroNoExportable(const Valores &v)
{
    static const struct
    {
        const char *campo;
        const char *nombre;
        int cifras;
    } numeros[] = {{"nrodocumento", "Nro. de documento", 9}, {"filori", "Filial de Origen", 3}};
    // The document number comes first in the table, so when both numbers are wrong its message is
    // the one returned.
    for (const auto &n : numeros) {
        const std::optional<qint32> valor = leeNumero(texto(v, n.campo));
        if (!valor)
            continue;
        const QString nombre = QString::fromUtf8(n.nombre);
        // The sign is dealt with before the width, since the digit count below would otherwise
        // include the minus.
        if (*valor < 0)
            return NumeroRechazado{QString::fromLatin1(n.campo),
                                   QStringLiteral("El campo \"%1\" no admite un número negativo (%2). "
                                                  "Corríjalo para guardar el alumno.")
                                       .arg(nombre)
                                       .arg(*valor)};
        // The width is measured on the rounded value, not on the typed text: "0012" in the branch
        // of origin counts as 2 digits and passes, while 1000 has 4 and is refused. A document
        // number of 1234567890 fits in 32 bits but has 10 digits, so it is refused as well.
        if (QString::number(*valor).size() > n.cifras)
            return NumeroRechazado{QString::fromLatin1(n.campo),
                                   QStringLiteral("El campo \"%1\" admite hasta %2 cifras (%3). "
                                                  "Corríjalo para guardar el alumno.")
                                       .arg(nombre)
                                       .arg(n.cifras)
                                       .arg(*valor)};
    }
    return std::nullopt;
}

// ---- the three copies

QVariantMap camposAlta(const Valores &v, int codigoFilial, const QDate &hoy)
{
    QVariantMap r;
    // Without a readable code the field is absent from the map, so the caller cannot count on
    // finding it.
    if (const auto codigo = leeNumero(texto(v, "codalu")))
        r.insert(QStringLiteral("codalu"), *codigo);
    for (const char *campo : kTextosMayusculas)
        r.insert(QString::fromLatin1(campo), mayusculaRecortada(v, campo));
    r.insert(QStringLiteral("obs2"), mayusculaRecortada(v, "obs2"));
    copiaListas(v, camposLista(), r);
    // A new student with no readable branch of origin gets the current branch. The edit copy has
    // no such fallback.
    if (const auto filori = leeNumero(texto(v, "filori")))
        r.insert(QStringLiteral("filori"), *filori);
    else
        r.insert(QStringLiteral("filori"), codigoFilial);
    r.insert(QStringLiteral("filact"), codigoFilial);
    copiaSiNo(v, r);
    if (const auto documento = leeNumero(texto(v, "nrodocumento")))
        r.insert(QStringLiteral("nrodocumento"), *documento);
    // The field is inserted only for a date that parses; an unreadable one is left out just like
    // an empty mask.
    if (mascaraLlena(v, "fechanacimiento")) {
        const QVariant nacimiento = fechaTipeada(v, "fechanacimiento");
        if (nacimiento.isValid())
            r.insert(QStringLiteral("fechanacimiento"), nacimiento);
    }
    // Both an empty mask and a date that does not parse fall back to today, so a new record always
    // has a registration date.
    const QVariant alta = mascaraLlena(v, "fechaalta") ? fechaTipeada(v, "fechaalta") : QVariant();
    r.insert(QStringLiteral("fechaalta"), alta.isValid() ? alta : QVariant(hoy));
    r.insert(QStringLiteral("fechamodificacion"), hoy);
    // A new student is always "A", whatever v.codigos may hold for "estado".
    r.insert(QStringLiteral("estado"), QStringLiteral("A"));
    // These codes are put in upper case without trimming, unlike the other texts, so a typed blank
    // is kept.
    for (const char *campo : {"codest1", "codest2", "codest3", "codest4", "codest5", "codest6"})
        r.insert(QString::fromLatin1(campo), mayusculas(texto(v, campo)));
    r.insert(QStringLiteral("email"), minusculas(texto(v, "email").trimmed()));
    return r;
}

QVariantMap camposModificacion(const Valores &v, const QDate &hoy)
{
    QVariantMap r;
    r.insert(QStringLiteral("fechamodificacion"), hoy);
    // Inserted without a test for emptiness: a box the user has cleared must replace the stored
    // text.
    for (const char *campo : kTextosMayusculas)
        r.insert(QString::fromLatin1(campo), mayusculaRecortada(v, campo));
    // Adds "estado" to the shared lists, as an edit may change it while a registration may not.
    copiaListas(v, camposLista() + QStringList{QStringLiteral("estado")}, r);
    // Left out when it is no number, so the stored branch stays as it was.
    if (const auto filori = leeNumero(texto(v, "filori")))
        r.insert(QStringLiteral("filori"), *filori);
    copiaSiNo(v, r);
    if (const auto documento = leeNumero(texto(v, "nrodocumento")))
        r.insert(QStringLiteral("nrodocumento"), *documento);
    // The field is in the map even when there is no date, so clearing the mask clears the stored
    // birth date. Leaving it out, as the registration does, would keep the old one.
    r.insert(QStringLiteral("fechanacimiento"),
             mascaraLlena(v, "fechanacimiento") ? fechaTipeada(v, "fechanacimiento") : QVariant());
    // "codest4" is missing from this list on purpose of the copy's contract: an edit leaves the
    // stored value alone.
    for (const char *campo : {"codest1", "codest2", "codest3", "codest5", "codest6"})
        r.insert(QString::fromLatin1(campo), mayusculas(texto(v, campo)));
    r.insert(QStringLiteral("email"), minusculas(texto(v, "email").trimmed()));
    return r;
}

Valores valoresDe(const QVariantMap &registro)
{
    Valores v;
    for (const CampoTexto &c : camposTexto()) {
        const QString campo = QString::fromLatin1(c.campo);
        // This box needs a formatted date instead of the stored text and is filled at the end.
        if (campo == QLatin1String("fechamodificacion"))
            continue;
        v.textos.insert(campo, textoGuardado(registro.value(campo)));
    }
    // Replaces the text put in by the loop above with plain digits, whatever numeric type the
    // record carries. A Null keeps the empty text from that loop.
    for (const char *campo : {"codalu", "nrodocumento", "filori"}) {
        const QVariant n = registro.value(QString::fromLatin1(campo));
        if (!n.isNull() && n.isValid())
            v.textos.insert(QString::fromLatin1(campo), QString::number(n.toLongLong()));
    }
    for (const QString &campo : camposLista() + QStringList{QStringLiteral("estado")}) {
        const QVariant guardado = registro.value(campo);
        QVariant codigo;
        for (const Entrada &e : lista(campo))
            if (!guardado.isNull() && guardado.isValid()
                && guardado.toString() == e.codigo.toString())
                codigo = e.codigo;
        // A stored code that is not in the list shows as no choice. copiaListas then skips the
        // field, so saving an edit does not erase that code.
        v.codigos.insert(campo, codigo);
    }
    // Anything but an exact "S", Null included, shows as "No", and the next save writes it as "N".
    for (const QString &campo : camposSiNo())
        v.si.insert(campo, registro.value(campo).toString() == QLatin1String("S"));
    for (const char *campo : {"fechanacimiento", "fechaalta"}) {
        const QDate d = dates::toDate(registro.value(QString::fromLatin1(campo)));
        v.fechas.insert(QString::fromLatin1(campo), d.isValid() ? dates::dayFirst(d) : kMascaraVacia);
    }
    // The modification date is shown in a text box, with a two-digit year.
    const QDate modificada = dates::toDate(registro.value(QStringLiteral("fechamodificacion")));
    // In Qt formats "MM" is the month and "mm" the minutes. 5 July 2021 shows as "05/07/21".
    v.textos.insert(QStringLiteral("fechamodificacion"),
                    modificada.isValid() ? modificada.toString(QStringLiteral("dd/MM/yy")) : QString());
    return v;
}

} // namespace ficha_alumno
