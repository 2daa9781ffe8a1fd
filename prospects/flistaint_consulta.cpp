/*
 * Writes the SQL and the texts of an availability listing and runs its two summaries: the courses
 * by how often they are named, and the prospects available in each slot. A Filtro pairs a piece of
 * condition with its bound values; the same one goes into the listing and into cuenta(), which
 * keeps rows and counts in agreement. The listing is put together by the caller as
 * consultaListado(), then the condition, then an order, and only in that sequence is it valid SQL.
 */
#include "prospects/flistaint_consulta.h"

#include "platform/db/database.h"
#include "prospects/disponibilidad.h"

namespace flistaint_consulta {

namespace {

// The long names hold accented letters and are read as UTF-8; the short ones are plain ASCII, for
// which Latin-1 is enough.
const char *const kDiaLargo[disponibilidad::kDias] = {"Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sábado"};
const char *const kDiaCorto[disponibilidad::kDias] = {"LUN", "MAR", "MIE", "JUE", "VIE", "SAB"};
const char *const kPeriodoLargo[disponibilidad::kPeriodos] = {"Mañana", "Mediodía", "Tarde", "Noche"};
const char *const kPeriodoCorto[disponibilidad::kPeriodos] = {"MA", "ME", "TA", "NO"};

// The name each slot's count takes in the count query.
QString alias(int slot)
{
    // cuenta() both writes and reads these names through alias(), so their spelling is free as
    // long as no two slots share one.
    static const char *const dia[disponibilidad::kDias][disponibilidad::kPeriodos] = {
        {"LUNESMAT", "LUNESMET", "LUNESTAT", "LUNESNOT"},
        {"MARTESMAT", "MARTESMET", "MARTESTAT", "MARTESNOT"},
        {"MIERSMAT", "MIERSMET", "MIERSTAT", "MIERSNOT"},
        {"JUEVESSMAT", "JUEVESSMET", "JUEVESTAT", "JUEVESNOT"},
        {"VIERNESSMAT", "VIERNESSMET", "VIERNESTAT", "VIERNESNOT"},
        {"SABADOSMAT", "SABADOSMET", "SABADOSTA", "SABADOSNO"},
    };
    // dia and turno count from 1, periodo from 0; hence the single subtraction.
    const disponibilidad::Turno t = disponibilidad::turnoNumero(slot);
    return QString::fromLatin1(dia[t.dia - 1][t.periodo]) + QString::number(t.turno);
}

QString condicionCursos()
{
    // One bound value is compared with six columns, so a prospect who names the course twice is
    // still one row. It opens with "and" because it follows an existing where clause.
    return QStringLiteral(" and ? in (codcur1, codcur2, codcur3, codcur4, codcur5, codcur6)");
}

QString textoDe(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

Filtro filtroTodos()
{
    return Filtro{};
}

Filtro filtroCurso(int codigo)
{
    return Filtro{condicionCursos(), QVariantList{codigo}};
}

// Count 7, "Ingles" and code 42 give "007 - Ingles · 0042". The description starts at the seventh
// character as long as the count has at most three digits.
QString textoEntrada(int cantidad, const QString &descripcion, int codigo)
{
    return QStringLiteral("%1 - %2 \u00B7 %3")
        .arg(cantidad, 3, 10, QLatin1Char('0'))
        .arg(descripcion.left(30))
        .arg(codigo, 4, 10, QLatin1Char('0'));
}

// A code that maecur does not hold drops out in the join and is not offered.
QString consultaCursos()
{
    // Counted by code first, then joined: maecur's code is its key, so the
    // counts are those of the join grouped by code and description.
    return QStringLiteral("select maecur.codcur as cur, descri, t.tots as tots "
                          "from (select codcur, count(*) as tots from temp.tablati group by codcur) t, maecur "
                          "where t.codcur = maecur.codcur "
                          "order by t.tots desc, descri");
}

QList<EntradaCurso> preparaCursos(db::Database &base)
{
    base.keepTemporaryTablesInMemory();
    base.execute(QStringLiteral("create temp table if not exists tablati (codcur %1)")
                     .arg(db::declaredType(db::Field{QStringLiteral("codcur"), db::FieldType::Integer})));

    // It writes only this connection's table: no write lock on the shared file.
    db::Transaction transaccion(base, db::Transaction::Temporary::Only);
    QList<EntradaCurso> entradas;
    // The table stays with the connection after the call, so rows of an earlier load would be
    // counted again.
    base.execute(QStringLiteral("delete from temp.tablati"));
    // Every course named by an active prospect, once per place it is
    // named in (a Null names none).
    QStringList partes;
    for (int c = 1; c <= 6; ++c)
        partes.append(QStringLiteral("select codcur%1 from intcur where estado = 'A' and codcur%1 <> 0").arg(c));
    // "union all" keeps repeats; a plain "union" would merge them and bring every course's count
    // down to 1.
    base.execute(QStringLiteral("insert into temp.tablati (codcur) ") + partes.join(QStringLiteral(" union all ")));

    db::Snapshot cursos = base.snapshot(consultaCursos());
    for (; !cursos.eof(); cursos.moveNext()) {
        const int codigo = cursos.value(0).toInt();
        entradas.append(
            EntradaCurso{textoEntrada(cursos.value(2).toInt(), textoDe(cursos.value(1)), codigo), codigo});
    }
    transaccion.commit();
    return entradas;
}

QString consultaListado()
{
    QStringList marcas;
    for (int n = 1; n <= disponibilidad::kCantidad; ++n)
        marcas.append(QStringLiteral("case when %1 = '1' then 'I' else '' end as %2")
                          .arg(disponibilidad::columna(n), disponibilidad::nombreListado(n)));
    return QStringLiteral("select nomint, telint, ") + marcas.join(QStringLiteral(", "))
        + QStringLiteral(", emaint, memo, intcur.rowid as %1 from intcur where estado = 'A'")
              .arg(QLatin1String(kClave));
}

QString orden(int columna)
{
    if (columna == 0)
        return QStringLiteral(" order by 1");
    if (columna == 1)
        return QStringLiteral(" order by 2");
    // SQL numbers its columns from 1, the grid from 0: column 2 sorts by 3. Descending puts "I"
    // before the empty text, so marked prospects come first.
    if (columna >= 2 && columna < 2 + disponibilidad::kCantidad)
        return QStringLiteral(" order by %1 desc").arg(columna + 1);
    return QString();
}

// Counts all 72 slots in one pass over the table, one sum per slot; slot n goes to position n - 1.
Conteos cuenta(db::Database &base, const Filtro &filtro)
{
    QStringList sumas;
    for (int n = 1; n <= disponibilidad::kCantidad; ++n)
        sumas.append(QStringLiteral("sum(case when %1 = '1' then 1 else 0 end) as %2")
                         .arg(disponibilidad::columna(n), alias(n)));
    db::Snapshot fila = base.snapshot(QStringLiteral("select ") + sumas.join(QStringLiteral(", "))
                                          + QStringLiteral(" from intcur where estado = 'A'") + filtro.condicion,
                                      filtro.valores);
    Conteos conteos{};
    if (fila.eof())
        return conteos;
    for (int n = 1; n <= disponibilidad::kCantidad; ++n) {
        // A sum over no rows is null, not 0, so a course without active prospects arrives here as
        // nulls.
        const QVariant v = fila.value(alias(n));
        conteos[n - 1] = v.isNull() ? 0 : v.toInt();
    }
    return conteos;
}

// Slot 1 with 5 prospects reads "Lunes | Mañana T1 : 5".
QString lineaLarga(int slot, int cantidad)
{
    const disponibilidad::Turno t = disponibilidad::turnoNumero(slot);
    return QString::fromUtf8(kDiaLargo[t.dia - 1]) + QStringLiteral(" | ") + QString::fromUtf8(kPeriodoLargo[t.periodo])
        + QStringLiteral(" T") + QString::number(t.turno) + QStringLiteral(" : ") + QString::number(cantidad);
}

QString lineaCorta(int slot, int cantidad)
{
    const disponibilidad::Turno t = disponibilidad::turnoNumero(slot);
    return QString::fromLatin1(kDiaCorto[t.dia - 1]) + QStringLiteral(" | ") + QString::fromLatin1(kPeriodoCorto[t.periodo])
        + QStringLiteral(" T") + QString::number(t.turno) + QStringLiteral(" : ") + QString::number(cantidad);
}

QString separador()
{
    return QString(52, QLatin1Char('-'));
}

QStringList lineasLargas(const Conteos &conteos)
{
    QStringList lineas;
    for (int n = 1; n <= disponibilidad::kCantidad; ++n) {
        lineas.append(lineaLarga(n, conteos[n - 1]));
        // Falls after slots 12, 24, 36, 48 and 60, which makes 77 lines in all.
        if (n % 12 == 0 && n < disponibilidad::kCantidad)
            lineas.append(separador());
    }
    return lineas;
}

QStringList lineasCortas(const Conteos &conteos)
{
    QStringList lineas;
    // Without separators, line n belongs to slot n.
    for (int n = 1; n <= disponibilidad::kCantidad; ++n)
        lineas.append(lineaCorta(n, conteos[n - 1]));
    return lineas;
}

QString total(int filas)
{
    return QStringLiteral("Cant. Alumnos: ") + QString::number(filas);
}

} // namespace flistaint_consulta
