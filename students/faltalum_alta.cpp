/*
 * Answers the questions a student registration raises, with the database and the typed texts
 * passed in, and keeps no state between calls. The checks and searches read and write nothing;
 * daDeAlta is the function that changes tables. Because an answer may be out of date by the time
 * of the save, daDeAlta looks at the numbering row and the code again inside its own transaction.
 * The numbering row is read through leeUltimo by the public query, the opening test and the save
 * alike.
 */
#include "students/faltalum_alta.h"

#include "platform/dates.h"
#include "students/ficha_alumno.h"

#include <QStringList>
#include <sqlite3.h>

namespace faltalum_alta {

namespace {

const QString kCodigoNumeracion = QStringLiteral("A");
constexpr int kPeriodoNumeracion = 99;

// An invalid variant from scalar is taken as a missing row. A value that cannot be converted to a
// number reads as 0.
std::optional<qint32> leeUltimo(db::Database &base)
{
    const QVariant numero = base.scalar(
        QStringLiteral("select numero from tanumero where codcom = ? and period = ?"),
        {kCodigoNumeracion, kPeriodoNumeracion});
    if (!numero.isValid())
        return std::nullopt;
    return qint32(numero.toLongLong());
}

} // namespace

std::optional<qint32> ultimoNumero(db::Database &base)
{
    return leeUltimo(base);
}

QString formatoCodigo(qint64 codigo)
{
    // The width is a minimum: 4 gives "000004", while 1000000 keeps its seven digits.
    return QStringLiteral("%1").arg(codigo, 6, 10, QLatin1Char('0'));
}

std::optional<int> codigoFilial(const QString &datosFilial)
{
    // "012 Centro" gives "012" and then 12, since toInt reads base ten despite the leading zero.
    // "12A" fails the conversion and gives nullopt.
    const QString codigo = datosFilial.left(3).trimmed();
    if (codigo.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int n = codigo.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString mensajeSinNumeracion()
{
    return QStringLiteral("No se encuentra la numeración de alumnos: no se pueden dar de alta alumnos.");
}

QString mensajeSinFilial()
{
    return QStringLiteral("Faltan los datos de la filial (se cargan con la primera importación): "
                          "no se pueden dar de alta alumnos.");
}

QString impedimentoApertura(db::Database &base, const QString &datosFilial)
{
    // The identity is tested first and needs no query, so its message wins when both things are
    // missing.
    if (!codigoFilial(datosFilial))
        return mensajeSinFilial();
    if (!leeUltimo(base))
        return mensajeSinNumeracion();
    return QString();
}

bool fechaAceptada(const QString &enmascarada, Fecha tipo, const QDate &hoy)
{
    if (enmascarada == QLatin1String("__/__/____"))
        return true;
    // Every place typed: two digits, "/", two digits, "/", four digits.
    if (enmascarada.size() != 10 || enmascarada.contains(QLatin1Char('_')))
        return false;
    const QDate fecha = dates::parseDayFirstDate(enmascarada);
    if (!fecha.isValid())
        return false;
    // Years alone are compared. With `hoy` in 2024 a birth passes from 1924 to 2014, 31/12/2014
    // included, and a registration from 2009 on, with no upper limit.
    const int y = hoy.year();
    if (tipo == Fecha::Nacimiento)
        return fecha.year() >= y - 100 && fecha.year() <= y - 10;
    return fecha.year() >= y - 15;
}

bool filialAceptada(const QString &texto)
{
    return texto.trimmed().isEmpty() || ficha_alumno::leeNumero(texto).has_value();
}

std::optional<QString> documentoOcupado(db::Database &base, int tipo, qint32 numero)
{
    db::Snapshot s = base.snapshot(
        QStringLiteral("select codalu, apellido, nombres from maealu"
                       " where tipodocumento = ? and nrodocumento = ?"),
        {tipo, numero});
    if (s.eof())
        return std::nullopt;
    // The three-argument arg replaces all markers in one pass, so a "%1" inside a surname stays as
    // text.
    return QStringLiteral("%1 %2 %3")
        .arg(QString::number(s.value(0).toLongLong()), s.value(1).toString(), s.value(2).toString());
}

QString escapaLike(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        // The escape character is escaped too, or a typed backslash would alter the character
        // after it. "5%_a" becomes "5\%\_a".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            r.append(QLatin1Char('\\'));
        r.append(c);
    }
    return r;
}

db::Snapshot alumnosDeApellido(db::Database &base, const QString &apellido)
{
    return base.snapshot(QStringLiteral("select codalu, apellido, nombres, fechanacimiento from maealu"
                                        " where apellido = ? order by nombres"),
                         {apellido});
}

db::Snapshot interesadosConApellido(db::Database &base, const QString &apellido)
{
    // The doubled backslash is one character in the SQL, as ESCAPE requires. An empty surname
    // makes the pattern "%%", which matches any name that is not null.
    return base.snapshot(QStringLiteral("select nomint, tipdni, nrodni, domint, telint, codfil from intcur"
                                        " where nomint like ? escape '\\' order by nomint"),
                         {QStringLiteral("%") + escapaLike(apellido) + QStringLiteral("%")});
}

bool codigoOcupado(db::Database &base, qint32 codigo)
{
    return base.scalar(QStringLiteral("select 1 from maealu where codalu = ?"), {codigo}).isValid();
}

Resultado daDeAlta(db::Database &base, const QVariantMap &campos)
{
    const qint64 codigo = campos.value(QStringLiteral("codalu")).toLongLong();
    // Compared while still 64 bits wide, before the cast to qint32 below could change the value.
    if (codigo > kCodigoMaximo)
        return Resultado::CodigoExcedido;

    db::Transaction t(base);
    if (!leeUltimo(base))
        return Resultado::SinNumeracion;
    if (codigoOcupado(base, qint32(codigo)))
        return Resultado::CodigoOcupado;

    // Column names come from the form's fixed list of fields.
    QStringList columnas;
    QStringList marcas;
    QVariantList valores;
    // The three lists grow in step, in the map's key order, so the nth mark receives the nth
    // value.
    for (auto it = campos.constBegin(); it != campos.constEnd(); ++it) {
        columnas.append(it.key());
        marcas.append(QStringLiteral("?"));
        valores.append(it.value());
    }
    const db::Status insertado = base.tryExecute(
        QStringLiteral("insert into maealu (%1) values (%2)")
            .arg(columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
        valores);
    if (!insertado.ok()) {
        // SQLite keeps the primary code in the low byte of an extended one: 1555 (primary key)
        // masked with 0xff gives 19, SQLITE_CONSTRAINT. Failures of other kinds are thrown.
        if ((insertado.code & 0xff) == SQLITE_CONSTRAINT)
            return Resultado::CodigoOcupado;
        throw db::Error(db::Error::Origin::Engine, insertado.code, insertado.message);
    }
    // The code just used, whatever the row held.
    base.execute(QStringLiteral("update tanumero set numero = ? where codcom = ? and period = ?"),
                 {codigo, kCodigoNumeracion, kPeriodoNumeracion});
    // The insert and the new number become permanent together here; the paths that leave earlier
    // do not commit.
    t.commit();
    return Resultado::Guardado;
}

} // namespace faltalum_alta
