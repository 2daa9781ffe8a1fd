#include "attendance/fpag_deudas.h"

#include "attendance/fpag_grilla.h"
#include "platform/dates.h"
#include "platform/db/database.h"
#include "resources/strings.h"

namespace fpag_deudas {

namespace {

// The enrolment row of a student in a course instance.
const QString kInscripcion = QStringLiteral("1900-01-01 00:00:00");

// The six sums of one enrolment as one grouped pass over `pagos`: the same
// groups as the per-enrolment sums (a Null code or amount counts in none).
const char *const kSumas =
    "select alu, curso,"
    " sum(case when (codpag >= 1 and codpag <= 48) or codpag = 80 then importe end) as cuotas,"
    " sum(case when codpag = 91 or codpag = 92 or codpag = 81 then importe end) as carpeta,"
    " sum(case when not ((codpag >= 1 and codpag <= 48)"
    " or (codpag = 91 or codpag = 92 or codpag = 80 or codpag = 81)) then importe end) as otros,"
    " sum(case when codpag = 80 then importe end) as bcuotas,"
    " sum(case when codpag = 81 then importe end) as bcarpeta,"
    " sum(case when codpag = 82 then importe end) as botros"
    " from pagos where 1 = 1";

constexpr qsizetype kPorInsercion = 50;

const char *const kColumnas =
    "DEUDAS_NROCUR, DEUDAS_DESCRI, DEUDAS_CODALU, DEUDAS_PAGADOCUOTA, DEUDAS_PAGADOOPAGOS,"
    " DEUDAS_DEUDACUOTA, DEUDAS_TOTAL, DEUDAS_FECINI, DEUDAS_TIPOCUR, DEUDAS_PAGADOCARPETA,"
    " DEUDAS_DEUDACARPETA, DEUDAS_CODALU2, DEUDAS_PROMOCUOTAS, DEUDAS_PROMOCARPMAT, DEUDAS_PROMOVARIOS";

// The work table of this connection, with the columns and declared types of
// the shipped one.
QString creaTabla()
{
    using db::Field;
    using db::FieldType;
    const QList<Field> campos{
        Field(QStringLiteral("DEUDAS_NROCUR"), FieldType::Double),
        Field(QStringLiteral("DEUDAS_DESCRI"), FieldType::Text, 100),
        Field(QStringLiteral("DEUDAS_CODALU"), FieldType::Double),
        Field(QStringLiteral("DEUDAS_PAGADOCUOTA"), FieldType::Double),
        Field(QStringLiteral("DEUDAS_PAGADOOPAGOS"), FieldType::Double),
        Field(QStringLiteral("DEUDAS_DEUDACUOTA"), FieldType::Double),
        Field(QStringLiteral("DEUDAS_TOTAL"), FieldType::Double),
        Field(QStringLiteral("DEUDAS_FECINI"), FieldType::Date),
        Field(QStringLiteral("DEUDAS_TIPOCUR"), FieldType::Text, 50),
        Field(QStringLiteral("DEUDAS_PAGADOCARPETA"), FieldType::Double),
        Field(QStringLiteral("DEUDAS_DEUDACARPETA"), FieldType::Double),
        Field(QStringLiteral("DEUDAS_CODALU2"), FieldType::Double),
        Field(QStringLiteral("DEUDAS_PROMOCUOTAS"), FieldType::Double),
        Field(QStringLiteral("DEUDAS_PROMOCARPMAT"), FieldType::Double),
        Field(QStringLiteral("DEUDAS_PROMOVARIOS"), FieldType::Double),
    };
    QStringList columnas;
    for (const Field &c : campos)
        columnas << c.name + QLatin1Char(' ') + db::declaredType(c);
    return QStringLiteral("create temp table if not exists deudas (%1)").arg(columnas.join(QStringLiteral(", ")));
}

void aseguraTabla(db::Database &base)
{
    // Temporary tables in memory. Changing the setting drops every temporary
    // table of the connection, so it is only changed while there is none.
    if (base.scalar(QStringLiteral("pragma temp_store")).toInt() != 2
        && base.scalar(QStringLiteral("select count(*) from sqlite_temp_master")).toInt() == 0)
        base.execute(QStringLiteral("pragma temp_store = memory"));
    base.execute(creaTabla());
}

double numero(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

QVariant fecha(const QDate &d)
{
    return d.isValid() ? QVariant(dates::canonical(d)) : QVariant();
}

} // namespace

// ---- the quota rule

QDate leeYymmdd(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.size() != 6)
        return {};
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    return QDate(dates::fullYear(t.left(2).toInt()), t.mid(2, 2).toInt(), t.mid(4, 2).toInt());
}

QDate fechaInicio(const QString &tipo, const QString &ini, const QVariant &fecini)
{
    if (tipo.compare(QLatin1String("S"), Qt::CaseInsensitive) != 0) {
        const QDate instancia = dates::toDate(fecini);
        if (instancia.isValid())
            return instancia;
    }
    return leeYymmdd(ini);
}

int cuotasVencidas(int cancuo, const QDate &inicio, const QDate &limite)
{
    if (cancuo <= 0 || !inicio.isValid() || !limite.isValid() || inicio > limite)
        return 0;
    const qint64 vencidas = inicio.daysTo(limite) / 30 + 1;
    return int(std::min<qint64>(vencidas, cancuo));
}

double deudaCuotas(int cancuo, double impcuo, const QDate &inicio, double pagadoCuota, const QDate &fin,
                   const QDate &corte)
{
    const QDate limite = fin.isValid() && fin < corte ? fin : corte;
    const int vencidas = cuotasVencidas(cancuo, inicio, limite);
    if (vencidas == 0)
        return 0;
    return vencidas * impcuo - pagadoCuota;
}

Fila calculaFila(const Inscripcion &i, const QDate &corte)
{
    Fila f;
    f.nrocur = i.nrocur;
    f.descri = i.descri;
    f.codalu = i.codalu;
    f.tipocur = i.tipo;
    f.fecini = fechaInicio(i.tipo, i.ini, i.fecini);
    f.sumas = i.sumas;
    // An end that is no date counts as no end.
    f.deudaCuota = deudaCuotas(i.cancuo, i.impcuo, f.fecini, f.sumas.pagadoCuotas, leeYymmdd(i.fin), corte);
    f.deudaCarpeta = i.valcur - i.impcuo * i.cancuo - f.sumas.pagadoCarpeta;
    f.total = f.deudaCuota + f.deudaCarpeta;
    return f;
}

// ---- the work table

fpag_consulta::Consulta consultaInscripciones(const Seleccion &s)
{
    // The movements summed are narrowed like the enrolments, so a search of
    // one student does not sum the whole table.
    QString sumas = QString::fromLatin1(kSumas);
    QVariantList valoresSumas;
    QString condiciones;
    QVariantList valores{kInscripcion};
    if (s.nroCurso != 0) {
        sumas += QStringLiteral(" and curso = ?");
        valoresSumas << s.nroCurso;
        condiciones += QStringLiteral(" and basasi.nrocur = ?");
        valores << s.nroCurso;
    }
    if (s.codCurso != 0) {
        sumas += QStringLiteral(" and curso in (select nrocur from bascur where codcur = ?)");
        valoresSumas << s.codCurso;
        condiciones += QStringLiteral(" and bascur.codcur = ?");
        valores << s.codCurso;
    }
    if (s.alumno != 0) {
        sumas += QStringLiteral(" and alu = ?");
        valoresSumas << s.alumno;
        condiciones += QStringLiteral(" and basasi.codalu = ?");
        valores << s.alumno;
    }
    sumas += QStringLiteral(" group by alu, curso");

    const QString sql =
        QStringLiteral("select bascur.valcur, bascur.cancuo, bascur.impcuo, basasi.nrocur, basasi.codalu,"
                       " maecur.descri, maecur.tipo, basasi.ini, cast(bascur.fecini as text), basasi.fin,"
                       " p.cuotas, p.carpeta, p.otros, p.bcuotas, p.bcarpeta, p.botros"
                       " from basasi inner join bascur on basasi.nrocur = bascur.nrocur"
                       " inner join maecur on bascur.codcur = maecur.codcur"
                       " left join (%1) p on p.alu = basasi.codalu and p.curso = basasi.nrocur"
                       " where basasi.feccla = ?%2")
            .arg(sumas, condiciones);
    return {sql, valoresSumas + valores};
}

QList<Inscripcion> inscripciones(db::Database &base, const Seleccion &s)
{
    const fpag_consulta::Consulta consulta = consultaInscripciones(s);
    // The instance's start is read as its stored text (a date alone is
    // needed, and reading it as a wall-clock date-time costs a time-zone
    // lookup a row).
    QList<Inscripcion> lista;
    db::Snapshot filas = base.snapshot(consulta.sql, consulta.parametros);
    lista.reserve(filas.recordCount());
    for (; !filas.eof(); filas.moveNext()) {
        Inscripcion i;
        i.valcur = numero(filas.value(0));
        i.cancuo = filas.value(1).toInt();
        i.impcuo = numero(filas.value(2));
        i.nrocur = filas.value(3).toLongLong();
        i.codalu = filas.value(4).toLongLong();
        i.descri = filas.value(5).toString();
        i.tipo = filas.value(6).toString();
        i.ini = filas.value(7).toString();
        i.fecini = filas.value(8);
        i.fin = filas.value(9).toString();
        i.sumas = {numero(filas.value(10)), numero(filas.value(11)), numero(filas.value(12)),
                   numero(filas.value(13)), numero(filas.value(14)), numero(filas.value(15))};
        if (s.desde) {
            // Compared as dates; a start that is none cannot be compared.
            const QDate inicio = fechaInicio(i.tipo, i.ini, i.fecini);
            if (!inicio.isValid() || inicio < *s.desde)
                continue;
        }
        lista.append(std::move(i));
    }
    return lista;
}

void vacia(db::Database &base)
{
    aseguraTabla(base);
    base.execute(QStringLiteral("delete from temp.deudas"));
}

int calcula(db::Database &base, const Seleccion &seleccion, const QDate &corte)
{
    aseguraTabla(base);
    const QList<Inscripcion> lista = inscripciones(base, seleccion);
    // The rows go in by groups of kPorInsercion, one statement each (15
    // values a row keep a group under the engine's 999 bound values).
    auto inserta = [](qsizetype filas) {
        QStringList grupos;
        for (qsizetype i = 0; i < filas; ++i)
            grupos << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        return QStringLiteral("insert into temp.deudas (%1) values %2")
            .arg(QLatin1String(kColumnas), grupos.join(QStringLiteral(", ")));
    };
    const QString insertaGrupo = inserta(kPorInsercion);
    // A transaction that writes only this connection's temporary table: a
    // deferred one, which takes no write lock on the shared file, so another
    // workstation's long write neither waits for it nor makes it fail.
    const bool propia = base.transactionDepth() == 0;
    if (propia)
        base.execute(QStringLiteral("begin deferred"));
    else
        base.begin();
    try {
        base.execute(QStringLiteral("delete from temp.deudas"));
        QVariantList valores;
        valores.reserve(15 * kPorInsercion);
        for (qsizetype n = 0; n < lista.size(); ++n) {
            const Fila f = calculaFila(lista[n], corte);
            valores << double(f.nrocur) << f.descri << double(f.codalu) << f.sumas.pagadoCuotas
                    << f.sumas.pagadoOtros << f.deudaCuota << f.total << fecha(f.fecini) << f.tipocur
                    << f.sumas.pagadoCarpeta << f.deudaCarpeta << 0.0 << f.sumas.bonifCuotas
                    << f.sumas.bonifCarpeta << f.sumas.bonifOtros;
            const qsizetype enGrupo = valores.size() / 15;
            if (enGrupo == kPorInsercion || n == lista.size() - 1) {
                base.execute(enGrupo == kPorInsercion ? insertaGrupo : inserta(enGrupo), valores);
                valores.clear();
            }
        }
    } catch (...) {
        if (propia)
            base.tryExecute(QStringLiteral("rollback"));
        else
            base.rollback();
        throw;
    }
    if (propia)
        base.execute(QStringLiteral("commit"));
    else
        base.commit();
    return int(lista.size());
}

Totales totales(db::Database &base)
{
    aseguraTabla(base);
    Totales t;
    db::Snapshot s = base.snapshot(QStringLiteral(
        "select sum(DEUDAS_PAGADOCUOTA), sum(DEUDAS_PAGADOCARPETA), sum(DEUDAS_PAGADOOPAGOS),"
        " sum(DEUDAS_DEUDACUOTA), sum(DEUDAS_DEUDACARPETA), sum(DEUDAS_TOTAL),"
        " sum(DEUDAS_PROMOCUOTAS), sum(DEUDAS_PROMOCARPMAT), sum(DEUDAS_PROMOVARIOS), count(*)"
        " from temp.deudas"));
    if (s.eof())
        return t;
    QVariant *campos[] = {&t.pagadoCuotas, &t.pagadoCarpeta, &t.pagadoOtros, &t.deudaCuotas, &t.deudaCarpeta,
                          &t.total, &t.bonifCuotas, &t.bonifCarpeta, &t.bonifOtros};
    for (int c = 0; c < 9; ++c)
        *campos[c] = s.value(c);
    t.filas = s.value(9).toInt();
    return t;
}

Textos textos(const Totales &t)
{
    auto importe = [](const QVariant &v) { return v.isNull() ? QString() : fpag_grilla::dosDecimales(v.toDouble()); };
    auto bonificacion = [&](const QVariant &v) { return v.isNull() ? QString() : QLatin1Char('-') + importe(v); };
    Textos x;
    x.pagadoCuotas = importe(t.pagadoCuotas);
    x.pagadoCarpeta = importe(t.pagadoCarpeta);
    x.pagadoOtros = importe(t.pagadoOtros);
    x.deudaCuotas = importe(t.deudaCuotas);
    x.deudaCarpeta = importe(t.deudaCarpeta);
    x.total = importe(t.total);
    x.bonifCuotas = bonificacion(t.bonifCuotas);
    x.bonifCarpeta = bonificacion(t.bonifCarpeta);
    x.bonifOtros = bonificacion(t.bonifOtros);
    if (t.filas > 0)
        x.registros = res(583) + QString::number(t.filas);
    return x;
}

} // namespace fpag_deudas
