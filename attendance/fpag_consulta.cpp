#include "attendance/fpag_consulta.h"

#include "attendance/codigos_pago.h"
#include "platform/dates.h"

#include <algorithm>

namespace fpag_consulta {

namespace {

// Day, month and two-digit year of a stored date ("dd/mm/yy").
QString fechaCorta(const char *campo)
{
    return QStringLiteral("strftime('%d/%m/',%1)||substr(strftime('%Y',%1),3,2)").arg(QLatin1String(campo));
}

const QString kNombre = QStringLiteral("(apellido || ' ' || nombres)");
const QString kCurso = QStringLiteral("(bascur.nrocur || ' ' || ifnull(maecur.descri,''))");
// The enrolment row of a student in a course instance, which is no class day.
const QString kInscripcion = QStringLiteral("1900-01-01 00:00:00");

// The key column of a listing read by key.
const char *const kClave = "fila";

QString texto(const QDate &fecha, QTime hora)
{
    return dates::canonical(fecha, hora);
}

// Adds " and <condicion>" with its value.
void agrega(QString &sql, QVariantList &params, const QString &condicion, const QVariant &valor)
{
    sql += QStringLiteral(" and ") + condicion;
    params.append(valor);
}

// The period of the date box values on the stored date `campo`, the to date
// at `horaHasta`. A period open at one end only is closed there by a bound
// that lets every value through, so that the engine reads it through the
// date's index (with one bound alone it reckons the index no better than
// another way and reads much more): the column's text affinity stores every
// value but Null as text (a number written into it too), and every text
// stands at or above '' and below any blob (x''); Null passes neither, as it
// passes no date condition. With no date at all nothing is added: the whole
// history is read, Null dates included where nothing else leaves them out.
void agregaPeriodo(const Filtros &f, QString &sql, QVariantList &params, const QString &campo, QTime horaHasta)
{
    if (f.desde)
        agrega(sql, params, campo + QStringLiteral(" >= ?"), texto(*f.desde, QTime(0, 0)));
    else if (f.hasta)
        sql += QStringLiteral(" and ") + campo + QStringLiteral(" >= ''");
    if (f.hasta)
        agrega(sql, params, campo + QStringLiteral(" <= ?"), texto(*f.hasta, horaHasta));
    else if (f.desde)
        sql += QStringLiteral(" and ") + campo + QStringLiteral(" < x''");
}

// Whether the conditions of the collections name bascur.codcur: the
// course-code filter, which acts on the ordinary payments' course instance.
bool nombraCodigo(const Filtros &f)
{
    return f.codCurso != 0 && f.concepto != Concepto::Talleres && f.concepto != Concepto::Atelieres;
}

// The conditions of the collections on their payments, after the joins:
// the period, the user and the concept with the course, course-code and
// student filters.
void condicionesCobranzas(const Filtros &f, QString &sql, QVariantList &params)
{
    agregaPeriodo(f, sql, params, QStringLiteral("fechahora"), QTime(23, 59, 59));

    // Who entered the movement: levels 2 and 3 see their own movements only.
    if (f.nivelUsuario != 1) {
        agrega(sql, params, QStringLiteral("rtrim(aux1) = ?"), f.usuarioActual.trimmed());
    } else if (!f.usuario.isEmpty()) {
        agrega(sql, params, QStringLiteral("rtrim(aux1) = ?"), f.usuario.trimmed());
    }

    // The course, course-code and student conditions of the ordinary payments.
    QString propias;
    QVariantList valoresPropios;
    auto propia = [&](const QString &condicion, const QVariant &valor) {
        propias += QStringLiteral(" and ") + condicion;
        valoresPropios.append(valor);
    };
    if (f.nroCurso != 0)
        propia(QStringLiteral("curso = ?"), qlonglong(f.nroCurso));
    if (f.codCurso != 0)
        propia(QStringLiteral("bascur.codcur = ?"), qlonglong(f.codCurso));
    if (f.alumno != 0)
        propia(QStringLiteral("alu = ?"), qlonglong(f.alumno));

    using codigos_pago::kAtelieres;
    using codigos_pago::kTalleres;
    switch (f.concepto) {
    case Concepto::Talleres:
        sql += QStringLiteral(" and codpag = %1").arg(kTalleres);
        break;
    case Concepto::Atelieres:
        sql += QStringLiteral(" and codpag = %1").arg(kAtelieres);
        break;
    case Concepto::Codigo:
        sql += propias;
        params += valoresPropios;
        agrega(sql, params, QStringLiteral("codpag = ?"), f.codigoConcepto);
        break;
    case Concepto::Cuotas:
        sql += propias
               + QStringLiteral(" and codpag <= %1 and codpag > %2")
                     .arg(codigos_pago::kUltimaCuota)
                     .arg(codigos_pago::kPrimeraCuota - 1);
        params += valoresPropios;
        break;
    case Concepto::Todos: {
        // Each payment once: the ordinary ones within the filters, the
        // workshops and ateliers of every course (of the chosen student in
        // the detailed listing).
        const QString apartados = QStringLiteral("(%1, %2)").arg(kTalleres).arg(kAtelieres);
        sql += QStringLiteral(" and ((codpag not in ") + apartados + propias + QStringLiteral(")");
        params += valoresPropios;
        sql += QStringLiteral(" or (codpag in ") + apartados;
        if (f.detallado && f.alumno != 0)
            agrega(sql, params, QStringLiteral("alu = ?"), qlonglong(f.alumno));
        sql += QStringLiteral("))");
        break;
    }
    }
}

// The payments joined with their student, course instance and course master.
const QString kEnlaceCobranzas =
    QStringLiteral(" where codalu = alu and bascur.nrocur = pagos.curso and bascur.codcur = maecur.codcur");

Consulta cobranzas(const Filtros &f, const QString &orden)
{
    Consulta c;
    if (f.detallado) {
        c.sql = QStringLiteral("select %1 as Expr1000, %2 as Expr1001, codalu, %3 as nom, descrip, codpag, importe as impo"
                               " from pagos, maealu, bascur, maecur")
                    .arg(fechaCorta("fechahora"), kCurso, kNombre)
            + kEnlaceCobranzas;
        condicionesCobranzas(f, c.sql, c.parametros);
        c.sql += orden;
    } else if (orden == ordenNombre()) {
        // One row a student, course instance and payment code, by name. The
        // payments are summed per student, course instance and code first,
        // on the payments alone (each group's amounts added in the order the
        // payments are read, as when they were grouped by name), and each
        // group then takes its student's name and its course: the same groups
        // as grouping by the name, the student, the course and the code (a
        // student and a course instance have one name and one course text
        // each), for less than grouping every payment by its texts costs.
        // The unary plus keeps the grouping from reading the payments
        // through an index in another order.
        c.sql = QStringLiteral("select alu, curso, codpag, sum(importe) as impo from pagos");
        if (nombraCodigo(f))
            c.sql += QStringLiteral(", bascur where bascur.nrocur = pagos.curso");
        else
            c.sql += QStringLiteral(" where 1 = 1");
        condicionesCobranzas(f, c.sql, c.parametros);
        c.sql = QStringLiteral("select codalu, %1 as nom, codpag, impo, %2 as Expr1004 from (")
                    .arg(kNombre, kCurso)
            + c.sql + QStringLiteral(" group by +alu, +curso, +codpag) as pagos, maealu, bascur, maecur")
            + kEnlaceCobranzas
            + QStringLiteral(" order by %1 collate NOCASE, codalu, %1, %2, codpag").arg(kNombre, kCurso);
    } else {
        c.sql = QStringLiteral("select codalu, %1 as nom, codpag, sum(importe) as impo, %2 as Expr1004"
                               " from pagos, maealu, bascur, maecur")
                    .arg(kNombre, kCurso)
            + kEnlaceCobranzas;
        condicionesCobranzas(f, c.sql, c.parametros);
        c.sql += QStringLiteral(" group by codalu, %1, %2, codpag").arg(kNombre, kCurso) + orden;
    }
    return c;
}

// The class days of the filters (never the enrolment rows), with their
// course instance: the conditions on basasi and bascur; `alumno` names the
// column the student filter is put on.
void condicionesAsistencia(const Filtros &f, QString &sql, QVariantList &params, const QString &alumno)
{
    sql += QStringLiteral(" and basasi.feccla <> ?");
    params.append(kInscripcion);
    agregaPeriodo(f, sql, params, QStringLiteral("basasi.feccla"), QTime(0, 0));
    if (f.nroCurso != 0)
        agrega(sql, params, QStringLiteral("basasi.nrocur = ?"), qlonglong(f.nroCurso));
    if (f.codCurso != 0)
        agrega(sql, params, QStringLiteral("bascur.codcur = ?"), qlonglong(f.codCurso));
    if (f.alumno != 0)
        agrega(sql, params, alumno + QStringLiteral(" = ?"), qlonglong(f.alumno));
}

// The detailed listing: one row a class day. `conClave` adds the row's key
// last, for a grid that reads the rows by key.
Consulta asistenciaDetallada(const Filtros &f, const QString &orden, bool conClave)
{
    Consulta c;
    c.sql = QStringLiteral("select %1 as Expr1, maealu.codalu, %2 as nom, basasi.asiste, basasi.nrocur")
                .arg(fechaCorta("feccla"), kNombre);
    if (conClave)
        c.sql += QStringLiteral(", basasi.rowid as ") + QLatin1String(kClave);
    c.sql += QStringLiteral(" from maealu, basasi, bascur"
                            " where maealu.codalu = basasi.codalu and bascur.nrocur = basasi.nrocur");
    condicionesAsistencia(f, c.sql, c.parametros, QStringLiteral("maealu.codalu"));
    c.sql += orden;
    return c;
}

// The summary: days present per student and course instance. The class days
// are summed per instance and student before their student is looked up,
// so each student is read once per instance rather than once per class day;
// the outer grouping (one row each) keeps the columns, the sum and the sort
// texts of the header clicks as they are.
Consulta asistenciaResumida(const Filtros &f, const QString &orden)
{
    Consulta c;
    c.sql = QStringLiteral("select maealu.codalu, %1 as nom, sum(basasi.asiste) as sumasist, basasi.nrocur"
                           " from maealu, (select basasi.codalu, basasi.nrocur, sum(basasi.asiste) as asiste"
                           " from basasi, bascur where bascur.nrocur = basasi.nrocur")
                .arg(kNombre);
    condicionesAsistencia(f, c.sql, c.parametros, QStringLiteral("basasi.codalu"));
    c.sql += QStringLiteral(" group by basasi.nrocur, basasi.codalu) as basasi"
                            " where maealu.codalu = basasi.codalu group by maealu.codalu, %1, basasi.nrocur")
                 .arg(kNombre);
    c.sql += orden;
    return c;
}

// The debts: the rows of this connection's work table with the student's name.
Consulta deudas(const QString &ordenDeudas, bool conClave)
{
    QString sql = QStringLiteral("select deudas.DEUDAS_NROCUR, deudas.DEUDAS_DESCRI, deudas.DEUDAS_FECINI,"
                                 " deudas.DEUDAS_PAGADOCUOTA, deudas.DEUDAS_PAGADOCARPETA, deudas.DEUDAS_PAGADOOPAGOS,"
                                 " deudas.DEUDAS_DEUDACUOTA, deudas.DEUDAS_DEUDACARPETA, deudas.DEUDAS_TOTAL,"
                                 " deudas.DEUDAS_CODALU, maealu.apellido || ' ' || maealu.nombres as Expr1010");
    if (conClave)
        sql += QStringLiteral(", deudas.rowid as ") + QLatin1String(kClave);
    sql += QStringLiteral(" from temp.deudas left join maealu on deudas.DEUDAS_CODALU = maealu.codalu") + ordenDeudas;
    return {sql, {}};
}

Consulta listado(const Filtros &filtros, const QString &orden, const QString &ordenDeudas, bool conClave)
{
    switch (filtros.modo) {
    case Modo::Cobranzas:
        return cobranzas(filtros, orden);
    case Modo::Asistencia:
        if (filtros.detallado)
            return asistenciaDetallada(filtros, orden, conClave);
        return asistenciaResumida(filtros, orden);
    case Modo::Deudas:
        break;
    }
    return deudas(ordenDeudas, conClave);
}

} // namespace

QString ordenNombre()
{
    return QStringLiteral(" order by (apellido || ' ' || nombres) collate NOCASE");
}

QString ordenDeudasInicial()
{
    return QStringLiteral(" order by DEUDAS_NROCUR");
}

Consulta consultaListado(const Filtros &filtros, const QString &orden, const QString &ordenDeudas)
{
    return listado(filtros, orden, ordenDeudas, false);
}

QString claveListado()
{
    return QLatin1String(kClave);
}

bool leidoPorClave(const Filtros &filtros)
{
    return filtros.modo == Modo::Deudas || (filtros.modo == Modo::Asistencia && filtros.detallado);
}

Consulta consultaGrilla(const Filtros &filtros, const QString &orden, const QString &ordenDeudas)
{
    return listado(filtros, orden, ordenDeudas, leidoPorClave(filtros));
}

Consulta consultaDiasAsistencia(const Filtros &filtros)
{
    Consulta c{QStringLiteral("select basasi.rowid, basasi.codalu, basasi.asiste from basasi, bascur"
                              " where bascur.nrocur = basasi.nrocur"),
               {}};
    condicionesAsistencia(filtros, c.sql, c.parametros, QStringLiteral("basasi.codalu"));
    return c;
}

QString consultaNombres(int alumnos)
{
    QStringList marcas;
    for (int i = 0; i < alumnos; ++i)
        marcas << QStringLiteral("?");
    return QStringLiteral("select codalu, %1 as nom from maealu where codalu in (%2)")
        .arg(kNombre, marcas.join(QStringLiteral(", ")));
}

std::optional<QString> ordenPorColumna(Modo modo, bool detallado, int columna)
{
    const QString nombre = QStringLiteral("(apellido || ' ' || nombres) collate NOCASE");
    const QString curso = QStringLiteral("(bascur.nrocur || ' ' || ifnull(maecur.descri,'')) collate NOCASE");
    QStringList textos;
    switch (modo) {
    case Modo::Cobranzas:
        if (detallado)
            textos = {QStringLiteral("fechahora, ") + nombre, curso, QStringLiteral("codalu"), nombre,
                      QString(), QStringLiteral("codpag"), QStringLiteral("importe, ") + nombre};
        else
            textos = {QStringLiteral("codalu"), nombre, QStringLiteral("codpag"), QStringLiteral("sum(importe)"), curso};
        break;
    case Modo::Asistencia:
        if (detallado)
            textos = {QStringLiteral("feccla, ") + nombre, QStringLiteral("maealu.codalu"), nombre,
                      QStringLiteral("asiste"), QStringLiteral("basasi.nrocur")};
        else
            textos = {QStringLiteral("maealu.codalu"), nombre, QStringLiteral("sum(asiste)"), QStringLiteral("basasi.nrocur")};
        break;
    case Modo::Deudas:
        textos = {QStringLiteral("DEUDAS_NROCUR"), QStringLiteral("DEUDAS_DESCRI"), QStringLiteral("DEUDAS_FECINI"),
                  QStringLiteral("DEUDAS_PAGADOCUOTA"), QStringLiteral("DEUDAS_PAGADOCARPETA"),
                  QStringLiteral("DEUDAS_PAGADOOPAGOS"), QStringLiteral("DEUDAS_DEUDACUOTA"),
                  QStringLiteral("DEUDAS_DEUDACARPETA"), QStringLiteral("DEUDAS_TOTAL")};
        break;
    }
    if (columna < 0 || columna >= textos.size())
        return std::nullopt;
    if (textos[columna].isEmpty())
        return QString();
    return QStringLiteral(" order by ") + textos[columna];
}

Concepto conceptoDePosicion(int posicion, int *codigo)
{
    if (codigo)
        *codigo = 0;
    if (posicion <= 0)
        return Concepto::Todos;
    const codigos_pago::Clase *clase = codigos_pago::concepto(posicion);
    if (!clase || clase->desde != clase->hasta)
        return Concepto::Cuotas;
    if (clase->desde == codigos_pago::kTalleres)
        return Concepto::Talleres;
    if (clase->desde == codigos_pago::kAtelieres)
        return Concepto::Atelieres;
    if (codigo)
        *codigo = clase->desde;
    return Concepto::Codigo;
}

Consulta consultaCodigosCurso()
{
    return {QStringLiteral("select codcur, descri from maecur order by descri"), {}};
}

Consulta consultaNumerosCurso(long codCurso)
{
    Consulta c{QStringLiteral("select nrocur, descri from bascur, maecur where bascur.codcur = maecur.codcur"), {}};
    if (codCurso != 0)
        agrega(c.sql, c.parametros, QStringLiteral("maecur.codcur = ?"), qlonglong(codCurso));
    c.sql += QStringLiteral(" order by descri, nrocur");
    return c;
}

Consulta consultaAlumnos(long nroCurso, long codCurso)
{
    Consulta c;
    if (nroCurso == 0 && codCurso == 0) {
        c.sql = QStringLiteral("select codalu, apellido, nombres from maealu order by apellido, nombres");
        return c;
    }
    if (codCurso == 0) {
        c.sql = QStringLiteral("select maealu.codalu as codalu, apellido, nombres from maealu, basasi"
                               " where basasi.codalu = maealu.codalu and basasi.nrocur = ?");
        c.parametros.append(qlonglong(nroCurso));
    } else {
        c.sql = QStringLiteral("select maealu.codalu as codalu, apellido, nombres, basasi.nrocur"
                               " from maealu, basasi, bascur where basasi.codalu = maealu.codalu"
                               " and basasi.nrocur = bascur.nrocur and bascur.codcur = ?");
        c.parametros.append(qlonglong(codCurso));
        if (nroCurso != 0)
            agrega(c.sql, c.parametros, QStringLiteral("basasi.nrocur = ?"), qlonglong(nroCurso));
    }
    agrega(c.sql, c.parametros, QStringLiteral("basasi.feccla = ?"), kInscripcion);
    c.sql += QStringLiteral(" order by apellido, nombres");
    return c;
}

Consulta consultaUsuarios()
{
    return {QStringLiteral("select usuario from usuarios_1 where usuario not like 'ZUL0%' and usuario not like 'QX'"
                           " order by usuario"),
            {}};
}

Consulta busquedaAlumnos(long nroCurso)
{
    if (nroCurso == 0)
        return {QStringLiteral("select codalu, apellido, nombres from maealu"), {}};
    return {QStringLiteral("select maealu.codalu, apellido, nombres from maealu, basasi"
                           " where basasi.codalu = maealu.codalu and basasi.nrocur = ? and basasi.feccla = ?"),
            {qlonglong(nroCurso), kInscripcion}};
}

std::optional<qint64> leeDocumento(const QString &texto)
{
    bool esNumero = false;
    const qint64 n = texto.trimmed().toLongLong(&esNumero);
    if (!esNumero || n == 0)
        return std::nullopt;
    return n;
}

Consulta alumnoPorDocumento(qint64 documento)
{
    return {QStringLiteral("select codalu, nrodocumento, obs1 from maealu where nrodocumento = ? order by rowid limit 1"),
            {documento}};
}

Consulta alumnoPorCodigo(qint64 codalu)
{
    return {QStringLiteral("select codalu, nrodocumento, obs1 from maealu where codalu = ? limit 1"), {codalu}};
}

QString entradaCodigo(long codcur, const QString &descri)
{
    return QStringLiteral("%1-%2").arg(codcur, 3, 10, QLatin1Char('0')).arg(descri.trimmed());
}

QString entradaNumero(long nrocur, const QString &descri)
{
    return QStringLiteral("%1-%2").arg(nrocur, 5, 10, QLatin1Char('0')).arg(descri.trimmed());
}

QString entradaAlumno(long codalu, const QString &apellido, const QString &nombres)
{
    if (codalu < 0)
        return QStringLiteral("%1-%2 %3").arg(codalu, 6, 10, QLatin1Char('0')).arg(apellido, nombres);
    // Put together at once: the list of every student makes one of these for
    // each of them.
    const QString codigo = QString::number(codalu);
    QString entrada;
    entrada.reserve(std::max<qsizetype>(6, codigo.size()) + apellido.size() + nombres.size() + 2);
    if (codigo.size() < 6)
        entrada.fill(QLatin1Char('0'), 6 - codigo.size());
    entrada += codigo;
    entrada += QLatin1Char('-');
    entrada += apellido;
    entrada += QLatin1Char(' ');
    entrada += nombres;
    return entrada;
}

} // namespace fpag_consulta
