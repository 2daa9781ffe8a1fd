/*
 * Maps rows of the intcur table to Interesado values and back, and supplies the list queries and
 * the code conversions that go with them. Reading and writing share one pair of row helpers, so a
 * column added to one must be added to the other. Adding and modifying both seek the key first and
 * touch the row only inside a transaction, with the result telling the caller why nothing was
 * written. The ordered queries select the same columns in the same order as the plain listing,
 * because callers address them by position.
 */
#include "prospects/fintcur_datos.h"

#include "platform/db/database.h"

namespace fintcur_datos {

namespace {

const QString kTabla = QStringLiteral("intcur");
const QString kIndice = QStringLiteral("PrimaryKey");

QString texto(const db::Recordset &r, const QString &campo)
{
    const QVariant v = r.value(campo);
    return v.isNull() ? QString() : v.toString();
}

Interesado leeFila(const db::Recordset &r)
{
    // Null numbers become 0 here and null texts become empty, so an unused course column reads as
    // 0.
    Interesado i;
    i.clave.codfil = r.value(QStringLiteral("codfil")).toInt();
    i.clave.tipdni = r.value(QStringLiteral("tipdni")).toInt();
    i.clave.nrodni = r.value(QStringLiteral("nrodni")).toLongLong();
    for (int c = 0; c < 6; ++c)
        i.codcur[c] = r.value(QStringLiteral("codcur%1").arg(c + 1)).toInt();
    const QVariant fecha = r.value(QStringLiteral("fecfor"));
    // A null or invalid date leaves fecfor unset, and escribeFila then skips the column.
    if (!fecha.isNull() && fecha.toDate().isValid())
        i.fecfor = fecha.toDate();
    i.memo = texto(r, QStringLiteral("memo"));
    i.defasi = texto(r, QStringLiteral("defasi"));
    i.estado = texto(r, QStringLiteral("estado"));
    i.nomint = texto(r, QStringLiteral("nomint"));
    i.domint = texto(r, QStringLiteral("domint"));
    i.telint = texto(r, QStringLiteral("telint"));
    i.emaint = texto(r, QStringLiteral("emaint"));
    for (int n = 1; n <= disponibilidad::kCantidad; ++n)
        i.turnos[n - 1] = texto(r, disponibilidad::columna(n));
    return i;
}

void escribeFila(db::UpdatableRecordset &r, const Interesado &i, bool conClave)
{
    // A modification passes false, so the row keeps the key it was found by.
    if (conClave) {
        r.setValue(QStringLiteral("codfil"), i.clave.codfil);
        r.setValue(QStringLiteral("tipdni"), i.clave.tipdni);
        r.setValue(QStringLiteral("nrodni"), i.clave.nrodni);
    }
    for (int c = 0; c < 6; ++c)
        r.setValue(QStringLiteral("codcur%1").arg(c + 1), i.codcur[c]);
    // Without a date the column is left as it is; a modification therefore cannot clear a stored
    // date.
    if (i.fecfor)
        r.setValue(QStringLiteral("fecfor"), *i.fecfor);
    r.setValue(QStringLiteral("memo"), i.memo);
    r.setValue(QStringLiteral("defasi"), i.defasi);
    r.setValue(QStringLiteral("estado"), i.estado);
    r.setValue(QStringLiteral("nomint"), i.nomint);
    r.setValue(QStringLiteral("domint"), i.domint);
    r.setValue(QStringLiteral("telint"), i.telint);
    r.setValue(QStringLiteral("emaint"), i.emaint);
    // Column numbers start at 1 and the array at 0: columna(1) holds turnos[0].
    for (int n = 1; n <= disponibilidad::kCantidad; ++n)
        r.setValue(disponibilidad::columna(n), i.turnos[n - 1]);
}

bool busca(db::TableRecordset &tabla, const Clave &clave)
{
    // The index must be chosen before the seek, and the values follow the order branch, type,
    // number. A successful seek leaves the table on the row that leeFila and edit() then use.
    tabla.setIndex(kIndice);
    return tabla.seek(QVariantList{clave.codfil, clave.tipdni, clave.nrodni});
}

} // namespace

int codigoFilial(const QString &datosFilial)
{
    bool numero = false;
    // Only the first three characters count: "012 Centro" gives 12, while an empty or non-numeric
    // start gives 0.
    const int codigo = datosFilial.left(3).trimmed().toInt(&numero);
    return numero ? codigo : 0;
}

int codigoTipoDocumento(const QString &texto)
{
    // The code is the position plus one, so "DNI" gives 3; the match is exact, case included. The
    // order must stay equal to that in textoTipoDocumento, since tipdni stores the code.
    static const char *const textos[] = {"LE", "LC", "DNI", "Otros"};
    for (int i = 0; i < 4; ++i)
        if (texto == QLatin1String(textos[i]))
            return i + 1;
    return 0;
}

QString textoTipoDocumento(int codigo)
{
    static const char *const textos[] = {"LE", "LC", "DNI", "Otros"};
    return codigo >= 1 && codigo <= 4 ? QString::fromLatin1(textos[codigo - 1]) : QString();
}

QString consultaListado()
{
    return QStringLiteral("select tipdni, codfil, nrodni, nomint, domint, estado from intcur");
}

QString consultaOrdenada(int columna)
{
    const char *orden = nullptr;
    // The cases are positions in the select list below; any other column yields a null string,
    // meaning no ordering exists for it.
    switch (columna) {
    case 2: orden = " order by nrodni"; break;
    case 3: orden = " order by nomint"; break;
    case 4: orden = " order by domint"; break;
    case 5: orden = " order by estado, nomint"; break;
    default: return QString();
    }
    return QStringLiteral("select tipdni, codfil, nrodni, nomint, domint, estado from intcur ")
        + QString::fromLatin1(orden);
}

QString consultaCursos()
{
    return QStringLiteral("select codcur, descri from maecur  order by descri");
}

bool hayInteresados(db::Database &base)
{
    return !base.snapshot(QStringLiteral("select 1 from intcur limit 1")).eof();
}

std::optional<Interesado> lee(db::Database &base, const Clave &clave)
{
    db::TableRecordset tabla = base.table(kTabla);
    if (!busca(tabla, clave))
        return std::nullopt;
    return leeFila(tabla);
}

Alta daDeAlta(db::Database &base, const Interesado &nuevo)
{
    db::Transaction transaccion(base);
    db::TableRecordset tabla = base.table(kTabla);
    // An existing key ends the call before anything is written.
    if (busca(tabla, nuevo.clave))
        return Alta::Existente;
    tabla.addNew();
    escribeFila(tabla, nuevo, true);
    tabla.update();
    transaccion.commit();
    return Alta::Grabado;
}

Modificacion modifica(db::Database &base, const Clave &clave,
                      const std::function<void(Interesado &)> &escribe,
                      const std::optional<Interesado> &leido)
{
    db::Transaction transaccion(base);
    db::TableRecordset tabla = base.table(kTabla);
    if (!busca(tabla, clave))
        return Modificacion::NoEncontrado;
    Interesado fila = leeFila(tabla);
    // The row is read again and compared with the copy the caller read earlier; any differing
    // field stops the save. Without a copy the test is skipped.
    if (leido && !(fila == *leido))
        return Modificacion::Cambiado;
    // The callback edits the freshly read row, so fields it leaves alone keep their stored values.
    // The key is restored afterwards in case the callback changed it.
    escribe(fila);
    fila.clave = clave;
    tabla.edit();
    escribeFila(tabla, fila, false);
    tabla.update();
    transaccion.commit();
    return Modificacion::Grabado;
}

int elimina(db::Database &base, const Clave &clave)
{
    db::Transaction transaccion(base);
    // Returns the number of rows deleted, 0 when the key is no longer there. Remaining courses of
    // interest are not checked here.
    const int filas = base.execute(
        QStringLiteral("delete from intcur where codfil = ? and tipdni = ? and nrodni = ?"),
        {clave.codfil, clave.tipdni, clave.nrodni});
    transaccion.commit();
    return filas;
}

} // namespace fintcur_datos
