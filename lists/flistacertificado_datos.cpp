/*
 * Keeps the certificates one workstation is about to print in a database table of its own, and
 * decides whether they can go to the printer. Nothing is held in memory between calls: the table
 * is the whole state, so it has to be created before lines are added, deleted or queried. Each
 * change runs in its own transaction, and the line numbers given out here are what the list is
 * ordered by and what a single deletion goes by. The checks before printing yield one failure
 * code, which is then turned into a message, a title and an icon choice.
 */
#include "lists/flistacertificado_datos.h"

#include "platform/db/database.h"
#include "program/Module1.h"

namespace flistacertificado_datos {

namespace {

// A table name cannot be a bound parameter, so it is pasted into the statement. The computer's
// name in it may hold characters that plain SQL would not accept as an identifier, hence the
// quoting.
QString q(const QString &tabla)
{
    return db::quoteIdentifier(tabla);
}

} // namespace

QString nombreTabla(const QString &equipo)
{
    return QStringLiteral("TEMP_certificado_") + equipo;
}

QString tablaDeEsteEquipo()
{
    return nombreTabla(Module1::nombreEquipo());
}

db::TableDef definicionTabla(const QString &tabla)
{
    using db::Field;
    using db::FieldType;
    // The unique index makes an insert with a number already taken fail, so a number never stands
    // for two lines that a deletion would remove together.
    return db::TableDef{tabla,
                        {Field(QStringLiteral("nroreg"), FieldType::Long),
                         Field(QStringLiteral("codalu"), FieldType::Long),
                         Field(QStringLiteral("codcur"), FieldType::Long),
                         Field(QStringLiteral("tipocurso"), FieldType::Text, 1),
                         Field(QStringLiteral("curso"), FieldType::Text, 150),
                         Field(QStringLiteral("nombre"), FieldType::Text, 60),
                         Field(QStringLiteral("marca"), FieldType::Text, 1)},
                        {db::Index(QStringLiteral("nroreg"), {QStringLiteral("nroreg")}, true)}};
}

void borraTabla(db::Database &base, const QString &tabla)
{
    try {
        base.dropTable(tabla);
    } catch (const db::Error &) {
        // Missing, or in use: the next opening on this computer drops it.
    }
}

void creaTablaTemporal(db::Database &base, const QString &tabla)
{
    // borraTabla hides its own failure, so the outcome is read from the table list afterwards.
    // Without that test createTable would run against a name still taken.
    borraTabla(base, tabla);
    // Exactly this name, letter case included.
    if (base.tables().contains(tabla))
        return;
    base.createTable(definicionTabla(tabla));
}

QString consultaLista(const QString &tabla, bool vacia)
{
    // The condition 0 = 1 holds for no row, so the result keeps its columns while being empty.
    // Ordering by nroreg shows the lines in the order they were added.
    return QStringLiteral("select nroreg, codalu, nombre, curso, marca, tipocurso as tipo from %1%2 "
                          "order by nroreg")
        .arg(q(tabla), vacia ? QStringLiteral(" where 0 = 1") : QString());
}

qint64 proximoNroRegistro(db::Database &base, const QString &tabla)
{
    const QVariant maximo = base.scalar(QStringLiteral("select max(nroreg) from %1").arg(q(tabla)));
    return maximo.isNull() ? 1 : maximo.toLongLong() + 1;
}

Alta agrega(db::Database &base, const QString &tabla, const Linea &linea, bool compruebaDuplicado)
{
    // The search for a duplicate, the choice of the number and the insert share one transaction.
    // Leaving early for a duplicate commits nothing, and nothing has been written by then.
    db::Transaction t(base);
    if (compruebaDuplicado) {
        // Typed-in persons share code 0, so a comparison by code would take two different people
        // for the same one; they are compared by name and course text instead. Student 12 with
        // course 7 of type "T" is refused a second time even under another name, but accepted with
        // type "A".
        const QVariant hay =
            linea.codalu != 0
                ? base.scalar(QStringLiteral("select 1 from %1 where codalu = ? and codcur = ? "
                                             "and tipocurso = ?")
                                  .arg(q(tabla)),
                              {linea.codalu, linea.codcur, linea.tipocurso})
                : base.scalar(QStringLiteral("select 1 from %1 where nombre = ? and curso = ? "
                                             "and tipocurso = ?")
                                  .arg(q(tabla)),
                              {linea.nombre, linea.curso, linea.tipocurso});
        if (hay.isValid())
            return Alta::Duplicada;
    }
    const qint64 nroreg = proximoNroRegistro(base, tabla);
    base.execute(QStringLiteral("insert into %1 (nroreg, codalu, codcur, tipocurso, curso, nombre, "
                                "marca) values (?, ?, ?, ?, ?, ?, ?)")
                     .arg(q(tabla)),
                 {nroreg, linea.codalu, linea.codcur, linea.tipocurso, linea.curso, linea.nombre,
                  linea.marca});
    t.commit();
    return Alta::Agregada;
}

void eliminaRegistro(db::Database &base, const QString &tabla, qint64 nroreg)
{
    db::Transaction t(base);
    // The other lines keep their numbers, so gaps may remain in the sequence.
    base.execute(QStringLiteral("delete from %1 where nroreg = ?").arg(q(tabla)), {nroreg});
    t.commit();
}

void eliminaTodos(db::Database &base, const QString &tabla)
{
    db::Transaction t(base);
    // With the table empty, numbering starts again at 1.
    base.execute(QStringLiteral("delete from %1").arg(q(tabla)));
    t.commit();
}

bool hayNombresLargos(db::Database &base, const QString &tabla)
{
    // One matching row is enough to answer. A name of 34 characters passes, one of 35 is reported.
    return base.scalar(QStringLiteral("select 1 from %1 where length(nombre) > ?").arg(q(tabla)),
                       {kLargoNombre})
        .isValid();
}

// ---- texts

QString entradaCertificado(const QVariant &codigo, const QString &descripcion)
{
    // The width is a minimum: 7 becomes "007" and 1234 stays "1234".
    return QStringLiteral("%1-%2").arg(codigo.toLongLong(), 3, 10, QLatin1Char('0')).arg(descripcion.trimmed());
}

QString entradaAlumno(const QVariant &codalu, const QString &apellido, const QString &nombres)
{
    // The surname and names go in through a single arg() call, so a "%3" inside a surname is not
    // taken for a place to fill.
    return QStringLiteral("%1-%2 %3")
        .arg(codalu.toLongLong(), 6, 10, QLatin1Char('0'))
        .arg(apellido, nombres);
}

std::optional<QString> textoCertificado(db::Database &base, qint64 codigo, const QString &tipo)
{
    db::Snapshot s = base.snapshot(
        QStringLiteral("select CERT_DESCRI from maecerti where CERT_COD = ? and CERT_TIPO = ?"), {codigo, tipo});
    if (s.eof())
        return std::nullopt;
    return s.value(0).toString().trimmed();
}

std::optional<QString> nombreAlumno(db::Database &base, qint64 codalu)
{
    db::Snapshot s =
        base.snapshot(QStringLiteral("select apellido, nombres from maealu where codalu = ?"), {codalu});
    if (s.eof())
        return std::nullopt;
    // Neither part is trimmed, and a null field reads as an empty text.
    return s.value(0).toString() + QLatin1Char(' ') + s.value(1).toString();
}

QString sinApostrofos(const QString &nombre)
{
    QString s = nombre;
    return s.replace(QLatin1Char('\''), QChar(0x00B4));
}

QString nombreTipeado(const QString &respuesta)
{
    // The cut comes after the change to upper case, which can lengthen a text ("ß" becomes "SS"),
    // and before the trimming, so leading blanks use up part of the 60 characters.
    return sinApostrofos(respuesta.toUpper().left(60).trimmed());
}

// ---- checks before printing

Falla validaImpresion(const EstadoImpresion &estado, db::Database &base, const QString &tabla)
{
    if (!estado.hayFilas)
        return Falla::SinFilas;
    if (!estado.fechaValida)
        return Falla::SinFecha;
    // The length is measured without the outer blanks: 27 characters pass, 28 do not. The
    // placeholder has a text of its own, so the test for an empty box would not catch it.
    const QString profesor = estado.profesor.trimmed();
    if (profesor.isEmpty() || estado.profesorEsMarcador)
        return Falla::SinProfesor;
    if (profesor.size() > kLargoProfesor)
        return Falla::ProfesorLargo;
    if (hayNombresLargos(base, tabla))
        return Falla::NombresLargos;
    return Falla::Ninguna;
}

QString mensaje(Falla falla)
{
    const QChar cr(QLatin1Char('\r'));
    switch (falla) {
    case Falla::Ninguna:
        return {};
    case Falla::SinFilas:
        return QStringLiteral("No hay certificados en la lista para imprimir.");
    case Falla::SinFecha:
        return QStringLiteral("Debe ingresar una fecha para los certificados.");
    case Falla::SinProfesor:
        return QStringLiteral("Debe seleccionar un profesor");
    case Falla::ProfesorLargo:
        return QStringLiteral("El nombre del frofesor es de gran longitud y puede salirse de los "
                              "margenes de impresión.")
               + cr + QLatin1Char(' ') + cr
               + QStringLiteral("Se sugiere volver a ingresarlo, modificándolo con una longitud adecuada.");
    case Falla::NombresLargos:
        return QStringLiteral("Existe nombre/s de alumno/s de gran longitud que pueden salirse de los "
                              "margenes de impresión. ")
               + cr + QLatin1Char(' ') + cr
               + QStringLiteral("Se sugiere volver a ingresarlo/s, modificándolo/s con una longitud "
                                "adecuada.");
    }
    // Reached only with a value outside the enumeration, as each enumerator returns above.
    return {};
}

QString tituloMensaje(Falla falla)
{
    return falla == Falla::ProfesorLargo || falla == Falla::NombresLargos
               ? QStringLiteral("Advertencias antes de imprimir")
               : QString();
}

bool conAdvertencia(Falla falla)
{
    // SinFecha shows the icon although tituloMensaje gives it no title, so the two functions
    // cannot share one condition.
    return falla == Falla::SinFecha || falla == Falla::ProfesorLargo || falla == Falla::NombresLargos;
}

} // namespace flistacertificado_datos
