#include "attendance/fpag_deudas.h"

#include "attendance/codigos_pago.h"
#include "attendance/fpag_grilla.h"
#include "platform/dates.h"
#include "platform/db/database.h"
#include "resources/strings.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace fpag_deudas {

namespace {

// The enrolment row of a student in a course instance.
const QString kInscripcion = QStringLiteral("1900-01-01 00:00:00");

// The six sums of one enrolment (student `alu`, course instance `curso`)
// over its movements, summed by the engine: for an enrolment whose student
// or instance is no whole number (see Acumulador below for the others); a
// Null code or amount counts in none.
QString consultaSumas()
{
    return QStringLiteral("select alu, curso,") + codigos_pago::columnasSumas()
           + QStringLiteral(" from pagos where 1 = 1");
}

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
    base.keepTemporaryTablesInMemory();
    base.execute(creaTabla());
}

double numero(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// A column as a whole number or a text, as its value would read it.
qint64 entero(const db::Row &fila, int columna)
{
    return fila.type(columna) == db::Row::Type::Integer ? fila.toInt64(columna) : fila.value(columna).toLongLong();
}

QString texto(const db::Row &fila, int columna)
{
    return fila.type(columna) == db::Row::Type::Text ? fila.toString(columna) : fila.value(columna).toString();
}

// A column as a number, Null as 0; a text as the value would read it.
double numero(const db::Row &fila, int columna)
{
    switch (fila.type(columna)) {
    case db::Row::Type::Null:
        return 0.0;
    case db::Row::Type::Integer:
    case db::Row::Type::Real:
        return fila.toDouble(columna);
    default:
        return numero(fila.value(columna));
    }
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
    fpag_consulta::Consulta c{QStringLiteral("select basasi.nrocur, basasi.codalu, basasi.ini, basasi.fin from basasi"
                                             " where basasi.feccla = ?"),
                              {kInscripcion}};
    if (s.nroCurso != 0) {
        c.sql += QStringLiteral(" and basasi.nrocur = ?");
        c.parametros << s.nroCurso;
    }
    if (s.alumno != 0) {
        c.sql += QStringLiteral(" and basasi.codalu = ?");
        c.parametros << s.alumno;
    }
    c.sql += QStringLiteral(" order by basasi.nrocur, basasi.codalu");
    return c;
}

fpag_consulta::Consulta consultaInstancias(const Seleccion &s)
{
    fpag_consulta::Consulta c{QStringLiteral("select bascur.nrocur, bascur.valcur, bascur.cancuo, bascur.impcuo,"
                                             " maecur.descri, maecur.tipo, cast(bascur.fecini as text)"
                                             " from bascur inner join maecur on bascur.codcur = maecur.codcur"
                                             " where 1 = 1"),
                              {}};
    if (s.nroCurso != 0) {
        c.sql += QStringLiteral(" and bascur.nrocur = ?");
        c.parametros << s.nroCurso;
    }
    if (s.codCurso != 0) {
        c.sql += QStringLiteral(" and bascur.codcur = ?");
        c.parametros << s.codCurso;
    }
    c.sql += QStringLiteral(" order by bascur.nrocur");
    return c;
}

namespace {

// The movements of the selection (narrowed like the enrolments, so a search
// of one student does not read the whole table): `columnas` of them, by
// student and course instance when `ordenados`.
fpag_consulta::Consulta movimientos(const Seleccion &s, const char *columnas, bool ordenados)
{
    fpag_consulta::Consulta c{QStringLiteral("select %1 from pagos where 1 = 1").arg(QLatin1String(columnas)), {}};
    if (s.nroCurso != 0) {
        c.sql += QStringLiteral(" and curso = ?");
        c.parametros << s.nroCurso;
    }
    if (s.codCurso != 0) {
        c.sql += QStringLiteral(" and curso in (select nrocur from bascur where codcur = ?)");
        c.parametros << s.codCurso;
    }
    if (s.alumno != 0) {
        c.sql += QStringLiteral(" and alu = ?");
        c.parametros << s.alumno;
    }
    if (ordenados)
        c.sql += QStringLiteral(" order by alu, curso");
    return c;
}

} // namespace

fpag_consulta::Consulta consultaMovimientos(const Seleccion &s)
{
    return movimientos(s, "alu, curso, codpag, importe", true);
}

namespace {

// The six sums of an enrolment, added up movement by movement in the order
// they are read, as the engine's sum() of each group's amounts adds them
// (from 0, a Null amount left out, a sum of none Null and so 0). Each
// movement counts in the sums its code falls in, as the engine's conditions
// (codigos_pago::columnasSumas) take it: a Null code is in none; a text (or
// blob) code compares above every number, so it is among the others only.
class Acumulador
{
public:
    void suma(const db::Row &fila, int codigo, int importe)
    {
        if (fila.type(importe) == db::Row::Type::Null)
            return;
        std::array<bool, codigos_pago::kSumas> en{};
        switch (fila.type(codigo)) {
        case db::Row::Type::Null:
            return;
        case db::Row::Type::Integer:
        case db::Row::Type::Real:
            en = codigos_pago::sumasDe(fila.toDouble(codigo));
            break;
        default:
            en[codigos_pago::PagadoOtros] = true;
            break;
        }
        // The engine's conversion of the amount (a text as the number it
        // starts with).
        const double valor = fila.toDouble(importe);
        for (std::size_t g = 0; g < en.size(); ++g)
            if (en[g])
                suma_[g] += valor;
    }
    Sumas sumas() const
    {
        using namespace codigos_pago;
        return {suma_[PagadoCuotas], suma_[PagadoCarpeta], suma_[PagadoOtros],
                suma_[BonifCuotas],  suma_[BonifCarpeta],  suma_[BonifOtros]};
    }

private:
    std::array<double, codigos_pago::kSumas> suma_{};
};

// A course instance with its course master's description and type.
struct Instancia
{
    qint64 nrocur;
    double valcur;
    int cancuo;
    double impcuo;
    QString descri;
    QString tipo;
    QVariant fecini;   // its stored text, or Null
};

// The enrolments joined with their instance by the engine: valcur, cancuo,
// impcuo, nrocur, codalu, descri, tipo, ini, fecini (as text), fin.
fpag_consulta::Consulta consultaInscripcionesConCurso(const Seleccion &s)
{
    QString condiciones;
    QVariantList valores{kInscripcion};
    if (s.nroCurso != 0) {
        condiciones += QStringLiteral(" and basasi.nrocur = ?");
        valores << s.nroCurso;
    }
    if (s.codCurso != 0) {
        condiciones += QStringLiteral(" and bascur.codcur = ?");
        valores << s.codCurso;
    }
    if (s.alumno != 0) {
        condiciones += QStringLiteral(" and basasi.codalu = ?");
        valores << s.alumno;
    }
    return {QStringLiteral("select bascur.valcur, bascur.cancuo, bascur.impcuo, basasi.nrocur, basasi.codalu,"
                           " maecur.descri, maecur.tipo, basasi.ini, cast(bascur.fecini as text), basasi.fin"
                           " from basasi inner join bascur on basasi.nrocur = bascur.nrocur"
                           " inner join maecur on bascur.codcur = maecur.codcur"
                           " where basasi.feccla = ?%1 order by basasi.nrocur, basasi.codalu")
                .arg(condiciones),
            valores};
}

// The sums of a course instance (`curso`) and student (`alu`).
struct SumasDe
{
    qint64 curso;
    qint64 alu;
    Sumas sumas;
};

bool antes(qint64 curso, qint64 alu, qint64 otroCurso, qint64 otroAlu)
{
    return curso < otroCurso || (curso == otroCurso && alu < otroAlu);
}

Sumas sumas(const db::Row &fila, int primera)
{
    return {numero(fila, primera),     numero(fila, primera + 1), numero(fila, primera + 2),
            numero(fila, primera + 3), numero(fila, primera + 4), numero(fila, primera + 5)};
}

// Hands each selected enrolment to `cada`, by course instance and student,
// as it is read (the from date applied). The sums of every enrolment and
// the course instances are read first, each in one pass, and joined here to
// the enrolments by student and course instance: the engine would
// otherwise put the sums into a temporary table and index it (or look each
// enrolment's movements up in the payments' index) and look each
// enrolment's instance up, several times slower at a branch's size.
void recorre(db::Database &base, const Seleccion &s, const std::function<void(const Inscripcion &)> &cada)
{
    // The sums of each student and course instance, added up from the
    // movements as they come by student and course instance. Student and
    // course instance are whole numbers in any file the program wrote; a
    // value that is not could only equal one of its own kind, so such an
    // enrolment has its sums read with its own values. Room for the groups
    // is made first: a growing table of this size would be copied over and
    // over into memory freshly taken from the system, which costs more than
    // counting the movements. The groups are then put in the enrolments'
    // order (course instance, student) and walked along with them.
    const fpag_consulta::Consulta cuenta = movimientos(s, "count(*)", false);
    std::vector<SumasDe> grupos;
    grupos.reserve(std::size_t(std::max<qint64>(0, base.scalar(cuenta.sql, cuenta.parametros).toLongLong())));
    const fpag_consulta::Consulta lectura = consultaMovimientos(s);
    Acumulador acumulador;
    bool abierto = false;
    base.forEachRow(lectura.sql, lectura.parametros, [&](const db::Row &fila) {
        if (fila.type(0) != db::Row::Type::Integer || fila.type(1) != db::Row::Type::Integer)
            return;
        const qint64 alu = fila.toInt64(0);
        const qint64 curso = fila.toInt64(1);
        if (!abierto || grupos.back().alu != alu || grupos.back().curso != curso) {
            if (abierto)
                grupos.back().sumas = acumulador.sumas();
            grupos.push_back({curso, alu, {}});
            acumulador = Acumulador();
            abierto = true;
        }
        acumulador.suma(fila, 2, 3);
    });
    if (abierto)
        grupos.back().sumas = acumulador.sumas();
    auto orden = [](const SumasDe &a, const SumasDe &b) { return antes(a.curso, a.alu, b.curso, b.alu); };
    std::sort(grupos.begin(), grupos.end(), orden);
    std::size_t siguiente = 0;
    auto sumasDe = [&](qint64 curso, qint64 alu) {
        // Forward from the last one found; searched for a key that comes
        // before it.
        if (siguiente > 0 && !antes(grupos[siguiente - 1].curso, grupos[siguiente - 1].alu, curso, alu))
            siguiente = std::size_t(std::lower_bound(grupos.begin(), grupos.end(), SumasDe{curso, alu, {}}, orden)
                                    - grupos.begin());
        while (siguiente < grupos.size() && antes(grupos[siguiente].curso, grupos[siguiente].alu, curso, alu))
            ++siguiente;
        if (siguiente < grupos.size() && grupos[siguiente].curso == curso && grupos[siguiente].alu == alu)
            return grupos[siguiente++].sumas;
        return Sumas{};
    };
    auto sumasPropias = [&](const QVariant &nrocur, const QVariant &codalu) {
        Sumas propias;
        base.forEachRow(consultaSumas() + QStringLiteral(" and alu = ? and curso = ? group by alu, curso"),
                        {codalu, nrocur}, [&](const db::Row &grupo) { propias = sumas(grupo, 2); });
        return propias;
    };

    // The course instances with their course master, by number; their
    // enrolments are joined to them here. An instance number that is not a
    // whole number (which only an enrolment number of its own kind could
    // equal) leaves the join to the engine.
    std::vector<Instancia> instancias;
    bool enteras = true;
    const fpag_consulta::Consulta consultaCursos = consultaInstancias(s);
    base.forEachRow(consultaCursos.sql, consultaCursos.parametros, [&](const db::Row &fila) {
        if (fila.type(0) != db::Row::Type::Integer) {
            enteras = false;
            return;
        }
        // The instance's start is read as its stored text (a date alone is
        // needed, and reading it as a wall-clock date-time costs a
        // time-zone lookup a row).
        instancias.push_back({fila.toInt64(0), numero(fila, 1), fila.value(2).toInt(), numero(fila, 3), texto(fila, 4),
                              texto(fila, 5), fila.value(6)});
    });
    std::sort(instancias.begin(), instancias.end(),
              [](const Instancia &a, const Instancia &b) { return a.nrocur < b.nrocur; });
    auto instancia = [&](qint64 nrocur) -> const Instancia * {
        const auto hallada = std::lower_bound(instancias.begin(), instancias.end(), nrocur,
                                              [](const Instancia &a, qint64 n) { return a.nrocur < n; });
        return hallada != instancias.end() && hallada->nrocur == nrocur ? &*hallada : nullptr;
    };

    auto entrega = [&](Inscripcion &i, const db::Row &fila, int columnaNrocur, int columnaCodalu) {
        if (s.desde) {
            // Compared as dates; a start that is none cannot be compared.
            const QDate inicio = fechaInicio(i.tipo, i.ini, i.fecini);
            if (!inicio.isValid() || inicio < *s.desde)
                return;
        }
        i.sumas = fila.type(columnaNrocur) == db::Row::Type::Integer && fila.type(columnaCodalu) == db::Row::Type::Integer
                      ? sumasDe(fila.toInt64(columnaNrocur), fila.toInt64(columnaCodalu))
                      : sumasPropias(fila.value(columnaNrocur), fila.value(columnaCodalu));
        cada(i);
    };

    Inscripcion i;
    if (!enteras) {
        const fpag_consulta::Consulta consulta = consultaInscripcionesConCurso(s);
        base.forEachRow(consulta.sql, consulta.parametros, [&](const db::Row &fila) {
            i.valcur = numero(fila, 0);
            i.cancuo = fila.value(1).toInt();
            i.impcuo = numero(fila, 2);
            i.nrocur = entero(fila, 3);
            i.codalu = entero(fila, 4);
            i.descri = texto(fila, 5);
            i.tipo = texto(fila, 6);
            i.ini = texto(fila, 7);
            i.fecini = fila.value(8);
            i.fin = texto(fila, 9);
            entrega(i, fila, 3, 4);
        });
        return;
    }
    const fpag_consulta::Consulta consulta = consultaInscripciones(s);
    const Instancia *actual = nullptr;
    base.forEachRow(consulta.sql, consulta.parametros, [&](const db::Row &fila) {
        // An enrolment of no listed instance is left out (so is one whose
        // number is not a whole number: no instance's is).
        if (fila.type(0) != db::Row::Type::Integer)
            return;
        const qint64 nrocur = fila.toInt64(0);
        if (!actual || actual->nrocur != nrocur) {
            actual = instancia(nrocur);
            if (!actual)
                return;
            i.nrocur = nrocur;
            i.valcur = actual->valcur;
            i.cancuo = actual->cancuo;
            i.impcuo = actual->impcuo;
            i.descri = actual->descri;
            i.tipo = actual->tipo;
            i.fecini = actual->fecini;
        }
        i.codalu = entero(fila, 1);
        i.ini = texto(fila, 2);
        i.fin = texto(fila, 3);
        entrega(i, fila, 0, 1);
    });
}

} // namespace

QList<Inscripcion> inscripciones(db::Database &base, const Seleccion &s)
{
    QList<Inscripcion> lista;
    recorre(base, s, [&](const Inscripcion &i) { lista.append(i); });
    return lista;
}

void vacia(db::Database &base)
{
    aseguraTabla(base);
    base.execute(QStringLiteral("delete from temp.deudas"));
}

int calcula(db::Database &base, const Seleccion &seleccion, const QDate &corte, Totales *totales)
{
    aseguraTabla(base);
    // The rows go in by groups of kPorInsercion, one statement each (15
    // values a row keep a group under the engine's 999 bound values), as the
    // enrolments are read.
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
    db::Transaction transaccion(base, db::Transaction::Temporary::Only);
    int escritas = 0;
    // The totals as the engine sums the written columns: in the order the
    // rows were written, from 0.
    double suma[9] = {};
    base.execute(QStringLiteral("delete from temp.deudas"));
    QVariantList valores;
    valores.reserve(15 * kPorInsercion);
    recorre(base, seleccion, [&](const Inscripcion &i) {
        const Fila f = calculaFila(i, corte);
        valores << double(f.nrocur) << f.descri << double(f.codalu) << f.sumas.pagadoCuotas
                << f.sumas.pagadoOtros << f.deudaCuota << f.total << fecha(f.fecini) << f.tipocur
                << f.sumas.pagadoCarpeta << f.deudaCarpeta << 0.0 << f.sumas.bonifCuotas
                << f.sumas.bonifCarpeta << f.sumas.bonifOtros;
        const double columnas[9] = {f.sumas.pagadoCuotas, f.sumas.pagadoCarpeta, f.sumas.pagadoOtros,
                                    f.deudaCuota,          f.deudaCarpeta,          f.total,
                                    f.sumas.bonifCuotas,   f.sumas.bonifCarpeta,    f.sumas.bonifOtros};
        for (int c = 0; c < 9; ++c)
            suma[c] += columnas[c];
        ++escritas;
        if (valores.size() == 15 * kPorInsercion) {
            base.execute(insertaGrupo, valores);
            valores.clear();
        }
    });
    if (!valores.isEmpty())
        base.execute(inserta(valores.size() / 15), valores);
    transaccion.commit();
    if (totales) {
        *totales = Totales();
        totales->filas = escritas;
        QVariant *campos[] = {&totales->pagadoCuotas, &totales->pagadoCarpeta, &totales->pagadoOtros,
                              &totales->deudaCuotas,  &totales->deudaCarpeta,  &totales->total,
                              &totales->bonifCuotas,  &totales->bonifCarpeta,  &totales->bonifOtros};
        if (escritas > 0)
            for (int c = 0; c < 9; ++c)
                *campos[c] = suma[c];
    }
    return escritas;
}

std::optional<std::vector<QVariant>> clavesEnOrdenInicial(db::Database &base)
{
    aseguraTabla(base);
    // In rowid order, as the listing's query finds them; its sort by course
    // instance keeps equal ones in that order, so rows whose instances never
    // go down are in the listing's order already (a Null instance sorts
    // first).
    std::vector<QVariant> claves;
    bool enOrden = true;
    bool hayAnterior = false;
    bool anteriorNulo = false;
    double anterior = 0;
    base.forEachRow(QStringLiteral("select rowid, DEUDAS_NROCUR from temp.deudas"), {}, [&](const db::Row &fila) {
        if (!enOrden)
            return;
        const db::Row::Type tipo = fila.type(1);
        const bool nulo = tipo == db::Row::Type::Null;
        if (!nulo && tipo != db::Row::Type::Integer && tipo != db::Row::Type::Real) {
            enOrden = false;
            return;
        }
        const double nrocur = nulo ? 0.0 : fila.toDouble(1);
        if (hayAnterior && ((nulo && !anteriorNulo) || (!nulo && !anteriorNulo && nrocur < anterior))) {
            enOrden = false;
            return;
        }
        hayAnterior = true;
        anteriorNulo = nulo;
        anterior = nrocur;
        claves.push_back(fila.value(0));
    });
    if (!enOrden)
        return std::nullopt;
    return claves;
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
    // A bonus is shown with its sign inverted (none is 0,00, not -0,00).
    auto bonificacion = [](const QVariant &v) {
        return v.isNull() ? QString() : fpag_grilla::dosDecimales(-v.toDouble());
    };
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
