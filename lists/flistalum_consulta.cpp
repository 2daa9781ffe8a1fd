#include "lists/flistalum_consulta.h"

#include "platform/dates.h"
#include "platform/db/collation.h"
#include "platform/db/database.h"
#include "platform/db/rows.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace flistalum_consulta {

namespace {

#define FLISTALUM_OTRAS_COLUMNAS ", ma.apellido, ma.nombres, ma.obs1, ma.telefono, ma.fechanacimiento, ma.estado, ma.email"
const char *const kSelect = "select ma.codalu" FLISTALUM_OTRAS_COLUMNAS;
// The same columns, the code read from the table of codes that leads.
const char *const kSelectPorTabla = "select t.codalu as codalu" FLISTALUM_OTRAS_COLUMNAS;
#undef FLISTALUM_OTRAS_COLUMNAS
// The enrolment rows (feccla 01/01/1900) of the course instances that exist.
// When a course code, a teacher or a course number picks the course
// instances, they come first (through their index) and their enrolment rows
// follow through the index on date and number; otherwise the enrolment rows
// are read through that index and each finds its course instance.
const char *const kDesdeCursos = " from bascur bc cross join basasi ba "
                                 "where ba.feccla = '1900-01-01 00:00:00' and ba.nrocur = bc.nrocur";
const char *const kDesdeInscripciones = " from basasi ba cross join bascur bc "
                                        "where ba.feccla = '1900-01-01 00:00:00' and ba.nrocur = bc.nrocur";
// The temporary table of the list's students with a matching enrolment.
const char *const kTablaAlumnos = "temp.flistalum_alumnos";

// One condition of the list with its values.
struct Pieza
{
    QString sql;
    QVariantList parametros;
};

Pieza piezaCodigo(const Filtros &f)
{
    Pieza p;
    if (f.codigo) {
        p.sql = QStringLiteral("(bc.codcur = ?");
        p.parametros << *f.codigo;
        for (int extra : f.codigosExtra) {
            p.sql += QStringLiteral(" or bc.codcur = ?");
            p.parametros << extra;
        }
        p.sql += QLatin1Char(')');
    }
    return p;
}

Pieza piezaNumero(const Filtros &f)
{
    Pieza p;
    if (f.nrocur) {
        p.sql = QStringLiteral("ba.nrocur = ?");
        p.parametros << *f.nrocur;
    }
    return p;
}

Pieza piezaValor(const char *columna, const std::optional<QString> &valor)
{
    Pieza p;
    if (valor) {
        p.sql = QLatin1String(columna) + QStringLiteral(" = ?");
        p.parametros << *valor;
    }
    return p;
}

Pieza piezaLetra(const char *columna, const std::optional<QChar> &letra)
{
    return piezaValor(columna, letra ? std::optional<QString>(QString(*letra)) : std::nullopt);
}

// Month and day of the birth date (stored "yyyy-mm-dd hh:mm:ss") as "mmdd".
Pieza piezaCumple(const char *comparacion, const std::optional<QString> &mmdd)
{
    Pieza p;
    if (mmdd) {
        p.sql = QStringLiteral("substr(ma.fechanacimiento, 6, 2) || substr(ma.fechanacimiento, 9, 2) ")
                + QLatin1String(comparacion) + QStringLiteral(" ?");
        p.parametros << *mmdd;
    }
    return p;
}

// The enrolment's own "yymmdd" start or end, compared as text.
Pieza piezaYymmdd(const char *columna, const char *comparacion, const std::optional<QString> &yymmdd)
{
    Pieza p;
    if (yymmdd) {
        p.sql = QStringLiteral("substr(%1, 1, 6) %2 ?").arg(QLatin1String(columna), QLatin1String(comparacion));
        p.parametros << *yymmdd;
    }
    return p;
}

Pieza piezaSituacion(const Filtros &f)
{
    Pieza p;
    switch (f.situacion) {
    case Situacion::Cursando: p.sql = QStringLiteral("ba.asiste = 0"); break;
    case Situacion::Abandono: p.sql = QStringLiteral("ba.asiste = 1"); break;
    case Situacion::Finalizo: p.sql = QStringLiteral("ba.asiste = 2"); break;
    case Situacion::Todos: break;
    }
    return p;
}

Pieza piezaProfesor(const Filtros &f)
{
    Pieza p;
    if (f.profesor) {
        p.sql = QStringLiteral("bc.codpro = ?");
        p.parametros << *f.profesor;
    }
    return p;
}

// The conditions of the list in their fixed order, each marked as one on
// the student or on the enrolment and its course instance.
struct Condiciones
{
    QList<Pieza> alumno;
    QList<Pieza> inscripcion;
    QList<Pieza> todas;   // both, in the fixed order
};

Condiciones condiciones(const Filtros &f)
{
    const std::pair<Pieza, bool> piezas[] = {
        {piezaCodigo(f), false},
        {piezaNumero(f), false},
        {piezaLetra("ma.estado", f.estado), true},
        {piezaLetra("ma.sexo", f.sexo), true},
        {piezaValor("ma.localidad", f.localidad), true},
        {piezaValor("ma.barriop", f.barrio), true},
        {piezaValor("ma.codest1", f.codest[0]), true},
        {piezaValor("ma.codest2", f.codest[1]), true},
        {piezaValor("ma.codest3", f.codest[2]), true},
        {piezaValor("ma.codest4", f.codest[3]), true},
        {piezaValor("ma.codest5", f.codest[4]), true},
        {piezaValor("ma.codest6", f.codest[5]), true},
        {piezaCumple(">=", f.cumpleDesde), true},
        {piezaYymmdd("ba.ini", ">=", f.iniDesde), false},
        {piezaYymmdd("ba.ini", "<=", f.iniHasta), false},
        {piezaYymmdd("ba.fin", ">=", f.finDesde), false},
        {piezaYymmdd("ba.fin", "<=", f.finHasta), false},
        {piezaCumple("<=", f.cumpleHasta), true},
        {piezaSituacion(f), false},
        {piezaProfesor(f), false},
    };
    Condiciones c;
    for (const auto &[pieza, delAlumno] : piezas) {
        if (pieza.sql.isEmpty())
            continue;
        (delAlumno ? c.alumno : c.inscripcion) << pieza;
        c.todas << pieza;
    }
    return c;
}

// The pieces, each after " and " (the first after " where " when
// `primera`); their values appended to `parametros`.
QString une(const QList<Pieza> &piezas, bool primera, QVariantList &parametros)
{
    QString sql;
    for (const Pieza &p : piezas) {
        sql += (primera ? QStringLiteral(" where ") : QStringLiteral(" and ")) + p.sql;
        parametros += p.parametros;
        primera = false;
    }
    return sql;
}

// The students with a matching enrolment, each once, in code order: the
// student conditions on maealu, the enrolment ones in `alumnos` (a query of
// student codes). The window's list reads the codes into a table first and
// lets that table lead (consultaLista).
Consulta porAlumno(const Condiciones &c, const QString &alumnos, const QVariantList &parametrosAlumnos)
{
    Consulta q;
    q.forma = Forma::PorAlumno;
    q.desde = QStringLiteral(" from maealu ma") + une(c.alumno, true, q.parametros)
              + (c.alumno.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and "))
              + QStringLiteral("ma.codalu in (") + alumnos + QLatin1Char(')');
    q.parametros += parametrosAlumnos;
    q.orden = QStringLiteral(" order by ma.codalu");
    q.desempate = QStringLiteral(", ma.codalu");
    q.sql = QLatin1String(kSelect) + q.desde + q.orden;
    return q;
}

// Whether a condition picks course instances.
bool eligeCursos(const Filtros &f)
{
    return f.codigo || f.nrocur || f.profesor;
}

// The query of the codes of the students with an enrolment that meets the
// enrolment conditions (a student may come more than once).
QString alumnosInscriptos(const Filtros &f, const Condiciones &c, QVariantList &parametros)
{
    return QStringLiteral("select ba.codalu") + QLatin1String(eligeCursos(f) ? kDesdeCursos : kDesdeInscripciones)
           + une(c.inscripcion, false, parametros);
}

// Whether the list names each student once although it reads the enrolments.
bool cadaAlumnoUnaVez(const Filtros &f)
{
    return f.situacion != Situacion::Todos || f.hayFechasCurso();
}

} // namespace

Consulta consultaAlumnos(const Filtros &f)
{
    const Condiciones c = condiciones(f);
    if (cadaAlumnoUnaVez(f)) {
        QVariantList parametros;
        const QString alumnos = alumnosInscriptos(f, c, parametros);
        return porAlumno(c, alumnos, parametros);
    }
    Consulta q;
    if (eligeCursos(f)) {
        // A student once per matching enrolment, in course instance and code order.
        q.forma = Forma::PorInscripcion;
        q.desde = QStringLiteral(" from bascur bc cross join basasi ba cross join maealu ma "
                                 "where ba.feccla = '1900-01-01 00:00:00' and ba.nrocur = bc.nrocur "
                                 "and ba.codalu = ma.codalu")
                  + une(c.todas, false, q.parametros);
        q.orden = QStringLiteral(" order by ba.nrocur, ba.codalu");
        q.desempate = QStringLiteral(", ba.nrocur, ba.codalu");
    } else {
        // The students alone, in the table's order.
        q.forma = Forma::Alumnos;
        q.desde = QStringLiteral(" from maealu ma") + une(c.todas, true, q.parametros);
    }
    q.sql = QLatin1String(kSelect) + q.desde + q.orden;
    return q;
}

namespace {

// A set of whole numbers (students' codes, course instances' numbers): where
// they lie close together, as a branch's do, a bitmap of their range, each
// look-up one bit; otherwise a hash set.
class Numeros
{
public:
    explicit Numeros(const std::vector<qint64> &valores)
    {
        if (valores.empty())
            return;
        const auto [menor, mayor] = std::minmax_element(valores.cbegin(), valores.cend());
        desde_ = *menor;
        hasta_ = *mayor;
        const quint64 rango = quint64(hasta_) - quint64(desde_);   // no overflow, whatever the two
        if (rango < kBits) {
            bits_.assign(std::size_t(rango) + 1, false);
            for (const qint64 v : valores) {
                auto bit = bits_[lugar(v)];
                if (!bit) {
                    bit = true;
                    ++cuantos_;
                }
            }
        } else {
            otros_.reserve(valores.size());
            otros_.insert(valores.cbegin(), valores.cend());
            cuantos_ = otros_.size();
        }
    }

    bool contiene(qint64 v) const
    {
        if (cuantos_ == 0 || v < desde_ || v > hasta_)
            return false;
        return bits_.empty() ? otros_.count(v) > 0 : bool(bits_[lugar(v)]);
    }
    // How many distinct numbers, the least and the greatest.
    std::size_t cuantos() const { return cuantos_; }
    qint64 menor() const { return desde_; }
    qint64 mayor() const { return hasta_; }

private:
    static constexpr quint64 kBits = quint64(1) << 23;   // a bitmap of at most 1 MiB

    std::size_t lugar(qint64 v) const { return std::size_t(quint64(v) - quint64(desde_)); }

    qint64 desde_ = 0;
    qint64 hasta_ = 0;
    std::size_t cuantos_ = 0;
    std::vector<bool> bits_;
    std::unordered_set<qint64> otros_;
};

// The codes of the students with a matching enrolment, whole numbers only
// (maealu's codalu is a Long), as they are read: a student once for each
// matching enrolment.
std::vector<qint64> codigosInscriptos(db::Database &db, const Filtros &f, const Condiciones &c)
{
    std::vector<qint64> codigos;
    auto guarda = [&codigos](const db::Row &r) {
        if (r.type(0) == db::Row::Type::Integer)
            codigos.push_back(r.toInt64(0));
    };
    QVariantList parametros;
    if (eligeCursos(f)) {
        // Few course instances, read first through their index.
        db.forEachRow(alumnosInscriptos(f, c, parametros), parametros, guarda);
    } else {
        // Every enrolment row: the index on the date gives codalu and nrocur
        // alone, and the instance's existence is looked up in the program
        // rather than once per row in bascur, which costs as much as the
        // read itself.
        std::vector<qint64> numeros;
        db.forEachRow(QStringLiteral("select nrocur from bascur"), {}, [&numeros](const db::Row &r) {
            if (r.type(0) == db::Row::Type::Integer)
                numeros.push_back(r.toInt64(0));
        });
        const Numeros instancias(numeros);
        const QString sql = QStringLiteral("select ba.codalu, ba.nrocur from basasi ba "
                                           "where ba.feccla = '1900-01-01 00:00:00'")
                            + une(c.inscripcion, false, parametros);
        db.forEachRow(sql, parametros, [&](const db::Row &r) {
            if (r.type(0) != db::Row::Type::Integer)
                return;
            bool existe = false;
            if (r.type(1) == db::Row::Type::Integer)
                existe = instancias.contiene(r.toInt64(1));
            else if (r.type(1) != db::Row::Type::Null)   // compared by the engine, as the join does
                existe = db.scalar(QStringLiteral("select 1 from bascur where nrocur = ?"), {r.value(1)}).isValid();
            if (existe)
                codigos.push_back(r.toInt64(0));
        });
    }
    return codigos;
}

// Those of `codigos` (in any order, repeated or not) that have their row in
// maealu, in code order and each once, as the grid reads them.
std::vector<QVariant> conAlumno(db::Database &db, const std::vector<qint64> &codigos)
{
    const Numeros buscados(codigos);
    std::vector<QVariant> presentes;
    if (buscados.cuantos() == 0)
        return presentes;
    // Room for every code at once: a list of values that grows copies them
    // over and over, which took as long as reading them.
    presentes.reserve(buscados.cuantos());
    // One pass over the codes' index, over their range alone, costs a
    // fraction of a look-up per code.
    db.forEachRow(QStringLiteral("select codalu from maealu where codalu between ? and ? order by codalu"),
                  {qlonglong(buscados.menor()), qlonglong(buscados.mayor())}, [&](const db::Row &r) {
                      if (r.type(0) == db::Row::Type::Integer && buscados.contiene(r.toInt64(0)))
                          presentes.push_back(r.value(0));   // as the grid reads it
                  });
    return presentes;
}

// The list of the students of `codigos` (in code order, each once) that
// meet the student conditions `alumno`, read through a table of those codes
// on the connection of `db` (no write to the shared file): the table leads,
// and the grid reads a screenful by code through the table's own key, where
// "ma.codalu in (the enrolment rows)" would make the engine read the
// enrolment rows again for every screenful. The table holds the codes
// until another list is built on the connection.
Consulta porTabla(db::Database &db, std::shared_ptr<const std::vector<QVariant>> codigos, const QList<Pieza> &alumno)
{
    db.keepTemporaryTablesInMemory();
    db.execute(QStringLiteral("create temp table if not exists flistalum_alumnos (codalu integer primary key)"));
    const QString tabla = QLatin1String(kTablaAlumnos);
    constexpr std::size_t kPorInsercion = 250;   // values bound by one statement
    QString marcas = QStringLiteral("(?)");
    for (std::size_t i = 1; i < kPorInsercion; ++i)
        marcas += QStringLiteral(", (?)");
    // It writes only the temporary table: no write lock on the shared file.
    db::Transaction transaccion(db, db::Transaction::Temporary::Only);
    db.execute(QStringLiteral("delete from ") + tabla);
    const std::vector<QVariant> &presentes = *codigos;
    std::size_t i = 0;
    for (; i + kPorInsercion <= presentes.size(); i += kPorInsercion) {
        QVariantList valores;
        valores.reserve(qsizetype(kPorInsercion));
        for (std::size_t j = i; j < i + kPorInsercion; ++j)
            valores << presentes[j];
        db.execute(QStringLiteral("insert into ") + tabla + QStringLiteral(" (codalu) values ") + marcas, valores);
    }
    for (; i < presentes.size(); ++i)
        db.execute(QStringLiteral("insert into ") + tabla + QStringLiteral(" (codalu) values (?)"), {presentes[i]});
    transaccion.commit();

    Consulta q;
    q.forma = Forma::PorAlumno;
    q.desde = QStringLiteral(" from ") + tabla + QStringLiteral(" t cross join maealu ma where ma.codalu = t.codalu")
              + une(alumno, false, q.parametros);
    q.orden = QStringLiteral(" order by t.codalu");
    q.desempate = QStringLiteral(", ma.codalu");
    q.sql = QLatin1String(kSelectPorTabla) + q.desde + q.orden;
    // Without a condition on the student, the codes are the list's.
    if (alumno.isEmpty())
        q.codigos = std::move(codigos);
    return q;
}

} // namespace

Consulta consultaLista(db::Database &db, const Filtros &f)
{
    if (!cadaAlumnoUnaVez(f))
        return consultaAlumnos(f);
    // The codes of the students with a matching enrolment, each once and in
    // order, read once.
    const Condiciones c = condiciones(f);
    auto codigos = std::make_shared<const std::vector<QVariant>>(conAlumno(db, codigosInscriptos(db, f, c)));
    if (c.alumno.isEmpty()) {
        // The list is those codes: the grid is given them and reads the rows
        // it shows by code from the students alone. (A table of the codes for
        // the grid to read them through takes as long to fill as they took
        // to read.)
        Consulta q = consultaAlumnos(f);
        q.codigos = std::move(codigos);
        q.filasPorCodigo = QLatin1String(kSelect) + QStringLiteral(" from maealu ma");
        return q;
    }

    // Otherwise the list reads the codes from a table of them.
    return porTabla(db, std::move(codigos), c.alumno);
}

Consulta conTablaDeCodigos(db::Database &db, const Consulta &lista)
{
    if (lista.filasPorCodigo.isEmpty() || !lista.codigos)
        return lista;
    return porTabla(db, lista.codigos, {});
}

QString ordenPorColumna(int columna, bool descendente)
{
    struct Orden
    {
        const char *columna;
        const char *segunda;
    };
    static const Orden ordenes[8] = {
        {"ma.codalu", nullptr},   {"ma.apellido", "ma.nombres"}, {"ma.nombres", "ma.apellido"},
        {"ma.obs1", "ma.apellido"}, {"ma.telefono", nullptr},       {"ma.fechanacimiento", nullptr},
        {"ma.estado", "ma.apellido"}, {"ma.email", nullptr},
    };
    if (columna < 0 || columna >= 8)
        return QString();
    QString orden = QStringLiteral(" order by ") + QLatin1String(ordenes[columna].columna)
                    + (descendente ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    if (ordenes[columna].segunda)
        orden += QStringLiteral(", ") + QLatin1String(ordenes[columna].segunda);
    return orden;
}

QString ordenada(const Consulta &lista, int columna, bool descendente)
{
    const QString orden = ordenPorColumna(columna, descendente);
    if (orden.isEmpty())
        return QString();
    return QLatin1String(kSelect) + lista.desde + orden + lista.desempate;
}

Consulta consultaAmpliada(const Consulta &lista)
{
    Consulta c = lista;
    c.sql = QStringLiteral("select ma.codalu, ma.apellido, ma.nombres, ma.codposp, ma.callep, ma.nrop, "
                           "ma.pisop, ma.dptop, ma.localidad, ma.email, ma.telefono")
            + lista.desde + lista.orden;
    return c;
}

Consulta consultaTodos()
{
    Consulta c;
    c.sql = QStringLiteral(
        "select ma.codalu, ma.apellido, ma.nombres, mc.codcur, mc.descri, ba.nrocur, ba.ini, ba.fin, "
        "ma.telefono, ma.email "
        "from basasi ba join bascur bc on bc.nrocur = ba.nrocur join maecur mc on mc.codcur = bc.codcur "
        "left join maealu ma on ma.codalu = ba.codalu "
        "where ba.feccla = '1900-01-01 00:00:00' order by ma.codalu, ba.nrocur");
    return c;
}

std::array<QStringList, 8> valoresDistintos(db::Database &db)
{
    struct Valor
    {
        QByteArray texto;   // UTF-8, as stored
        qint64 ultima;      // the last row read that holds it
    };
    std::array<std::vector<Valor>, 8> valores;
    std::array<QHash<QByteArray, int>, 8> lugar;   // exact text -> its place in valores
    std::array<int, 8> anterior;                   // the place of the column's text in the row before
    anterior.fill(-1);
    QStringList columnas;
    for (const char *c : kColumnasDistintas)
        columnas << QLatin1String(c);
    qint64 fila = 0;
    db.forEachRow(QStringLiteral("select ") + columnas.join(QStringLiteral(", ")) + QStringLiteral(" from maealu"),
                  {}, [&](const db::Row &r) {
                      for (std::size_t c = 0; c < valores.size(); ++c) {
                          if (r.isNull(int(c)))
                              continue;
                          const QByteArrayView texto = r.utf8(int(c));
                          // trim() takes off blanks only.
                          qsizetype i = 0;
                          while (i < texto.size() && texto[i] == ' ')
                              ++i;
                          if (i == texto.size())
                              continue;
                          // The text of the row before again, or looked up without a
                          // copy; copied when new.
                          int &donde = anterior[c];
                          if (donde < 0 || valores[c][std::size_t(donde)].texto != texto) {
                              const auto hallado =
                                  lugar[c].constFind(QByteArray::fromRawData(texto.data(), texto.size()));
                              if (hallado != lugar[c].constEnd()) {
                                  donde = *hallado;
                              } else {
                                  const QByteArray copia(texto.data(), texto.size());
                                  donde = int(valores[c].size());
                                  lugar[c].insert(copia, donde);
                                  valores[c].push_back({copia, fila});
                              }
                          }
                          valores[c][std::size_t(donde)].ultima = fila;
                      }
                      ++fila;
                  });
    std::array<QStringList, 8> listas;
    for (std::size_t c = 0; c < valores.size(); ++c) {
        std::vector<Valor> &v = valores[c];
        auto compara = [](const Valor &a, const Valor &b) {
            return db::detail::compareText(a.texto.constData(), std::size_t(a.texto.size()), b.texto.constData(),
                                           std::size_t(b.texto.size()));
        };
        std::stable_sort(v.begin(), v.end(), [&](const Valor &a, const Valor &b) { return compara(a, b) < 0; });
        for (std::size_t i = 0; i < v.size();) {
            std::size_t elegido = i;
            std::size_t j = i + 1;
            for (; j < v.size() && compara(v[i], v[j]) == 0; ++j)
                if (v[j].ultima > v[elegido].ultima)
                    elegido = j;
            listas[c] << QString::fromUtf8(v[elegido].texto);
            i = j;
        }
    }
    return listas;
}

std::optional<QString> leeCumple(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d\\d)/(\\d\\d)$"));
    // A birthday is a day of any year: February has the 29th of a leap year.
    const int bisiesto = 2000;
    const QRegularExpressionMatch m = forma.match(texto);
    if (!m.hasMatch() || !QDate(bisiesto, m.captured(2).toInt(), m.captured(1).toInt()).isValid())
        return std::nullopt;
    return m.captured(2) + m.captured(1);
}

std::optional<QString> leeFechaCorta(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d\\d)$"));
    const QRegularExpressionMatch m = forma.match(texto);
    if (!m.hasMatch()
        || !QDate(dates::fullYear(m.captured(3).toInt()), m.captured(2).toInt(), m.captured(1).toInt()).isValid())
        return std::nullopt;
    return m.captured(3) + m.captured(2) + m.captured(1);
}

} // namespace flistalum_consulta
