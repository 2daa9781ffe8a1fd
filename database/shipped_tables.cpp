/*
 * Builds in-memory definitions of the shipped tables; nothing here opens or changes a database.
 * The small helpers turn a name and a size into a field that is not required, and a table function
 * lists its fields in column order. setKey then marks the key fields as required and adds the
 * unique index, so it has to run once the fields it names are in the definition. Plain indexes
 * follow through addIndex. shippedTables gathers the results, and no state is kept between calls.
 */
#include "database/shipped_tables.h"

#include <stdexcept>

namespace datamodel {

namespace {

using db::Field;
using db::FieldType;
using db::TableDef;

// The default is the integer 0 for the Double fields too. Size stays 0 because only Text fields
// carry a length here.
Field number(const char *name, FieldType type)
{
    return Field{QString::fromLatin1(name), type, 0, QVariant(0), false};
}
Field byte(const char *name) { return number(name, FieldType::Byte); }
Field integer(const char *name) { return number(name, FieldType::Integer); }
Field longInt(const char *name) { return number(name, FieldType::Long); }
Field dbl(const char *name) { return number(name, FieldType::Double); }

// The invalid QVariant means no default, so a row that leaves the column out gets Null and not an
// empty string.
Field text(const char *name, int size)
{
    return Field{QString::fromLatin1(name), FieldType::Text, size, QVariant(), false};
}

Field date(const char *name)
{
    return Field{QString::fromLatin1(name), FieldType::Date, 0, QVariant(), false};
}

// Adds a non-unique index and, unlike setKey, neither checks that the columns exist nor makes them
// required. A misspelt column is therefore not noticed here.
void addIndex(TableDef &def, const char *name, const QStringList &columns)
{
    def.indexes.append(db::Index{QString::fromLatin1(name), columns, false});
}

} // namespace

void setKey(TableDef &def, const QStringList &columns)
{
    // Names are compared exactly, letter case included. Fields are marked as the loop goes, so
    // when a later column is missing the earlier ones are already required and the definition must
    // not be used. The list must not be empty, since the loop would then check nothing.
    for (const QString &column : columns) {
        bool found = false;
        for (Field &field : def.fields)
            if (field.name == column) {
                field.required = true;
                found = true;
            }
        if (!found)
            throw std::logic_error("key column missing from its table");
    }
    // Reached only when all the columns were found, so the index cannot name a field the table
    // lacks.
    def.indexes.append(db::Index{QStringLiteral("PrimaryKey"), columns, true});
}

TableDef maecur()
{
    // tipo stands last, which is also where the version upgrade puts it when it drops and appends
    // it again, so the column order survives the upgrade.
    TableDef t{QStringLiteral("maecur"),
               {integer("codcur"), text("descri", 35), text("desext1", 255),
                text("desext2", 255), text("desext3", 90), text("estado", 1),
                text("basper", 1), integer("cancla"), byte("vezsem"), byte("horcla"),
                integer("hortot"), byte("cancuo"), dbl("impcuo"), text("certif", 1),
                dbl("impcur"), dbl("impder"), text("observ", 60), text("tipo", 1)},
               {}};
    setKey(t, {QStringLiteral("codcur")});
    addIndex(t, "descri", {QStringLiteral("descri")});
    return t;
}

TableDef bascur()
{
    // fecini and fecfin may be Null. The upgrade copies them into the enrolment rows of basasi and
    // passes over an instance that has neither.
    TableDef t{QStringLiteral("bascur"),
               {longInt("nrocur"), integer("codcur"), integer("codpro"), integer("codfil"),
                text("observ", 180), text("estado", 1), byte("cancuo"), dbl("impcuo"),
                date("fecres"), date("fecini"), byte("canini"), date("fecfin"),
                byte("canfin"), text("horario", 60), integer("clatot"), dbl("valcur")},
               {}};
    setKey(t, {QStringLiteral("nrocur")});
    return t;
}

TableDef clases()
{
    TableDef t{QStringLiteral("clases"),
               {longInt("nrocur"), date("feccla"), text("diasem", 1), byte("aula"),
                byte("cancla"), text("hordes", 4), text("horhas", 4)},
               {}};
    // With the date in the key, a course instance can have at most one row per date.
    setKey(t, {QStringLiteral("nrocur"), QStringLiteral("feccla")});
    return t;
}

TableDef maepro()
{
    TableDef t{QStringLiteral("maepro"),
               {integer("codigo"), text("nombre", 40), text("domici", 40), text("locali", 25),
                text("codpos", 8), text("codpro", 1), text("telefo", 25), text("celular", 25),
                text("email", 40), text("obser1", 60), text("obser2", 60), text("obser3", 60),
                text("estado", 1), date("fecnac"), date("fecalt"), text("titulo", 60),
                text("califi", 1)},
               {}};
    setKey(t, {QStringLiteral("codigo")});
    addIndex(t, "nombre", {QStringLiteral("nombre")});
    return t;
}

TableDef maeact()
{
    TableDef t{QStringLiteral("maeact"),
               {integer("codact"), text("descri", 35), text("desext1", 255),
                text("desext2", 255), text("desext3", 90), text("estado", 1),
                text("certif", 1), text("horario", 60), dbl("impact"), text("observ", 60),
                date("fecha"), integer("codfil")},
               {}};
    setKey(t, {QStringLiteral("codact")});
    return t;
}

TableDef procur()
{
    TableDef t{QStringLiteral("procur"),
               {integer("codpro"), integer("codcur"), text("observ", 60)},
               {}};
    // The pair is the key: a teacher may have many courses and a course many teachers, but the
    // same pair cannot be entered twice.
    setKey(t, {QStringLiteral("codpro"), QStringLiteral("codcur")});
    return t;
}

TableDef maealu()
{
    TableDef t{QStringLiteral("maealu"),
               {longInt("codalu"), text("apellido", 20), text("nombres", 30),
                text("codposp", 8), text("callep", 20), text("nrop", 10), text("pisop", 5),
                text("dptop", 5), text("barriop", 15), text("provinciap", 1),
                text("localidad", 20), text("telefono", 20), text("entre1", 20),
                text("entre2", 20), text("horari", 30), integer("filori"), integer("filact"),
                text("estpri", 1), text("estsec", 1), text("estter", 1), text("estuni", 1),
                byte("tipodocumento"), longInt("nrodocumento"), text("nacionalidad", 20),
                date("fechanacimiento"), date("fechaalta"), date("fechamodificacion"),
                text("sexo", 1), text("estciv", 1), text("estado", 1), text("codest1", 2),
                text("codest2", 2), text("codest3", 2), text("codest4", 2), text("codest5", 2),
                text("codest6", 2), text("obs1", 60), text("obs2", 60), text("obs3", 60),
                text("alergi", 1), text("epilep", 1), text("diabet", 1), text("asmati", 1),
                text("hipert", 1), text("embara", 1), text("tratam", 1), text("causa", 50),
                text("cobmed", 1), text("nomcob", 30), text("nrocob", 15), text("telcob", 20),
                longInt("clave1"), longInt("clave2"), text("clave3", 10), text("clave4", 20),
                text("email", 30)},
               {}};
    // Only codalu is unique. Nothing here stops two students from having the same nrodocumento.
    setKey(t, {QStringLiteral("codalu")});
    return t;
}

TableDef basasi()
{
    // asiste holds 0-2; written as a 16-bit integer.
    TableDef t{QStringLiteral("basasi"),
               {longInt("nrocur"), longInt("codalu"), date("feccla"), byte("cuopag"),
                dbl("imppag"), integer("asiste"), text("ini", 6), text("fin", 6)},
               {}};
    // The date in the key lets the enrolment row, dated 1 January 1900, stand beside the class-day
    // rows of the same student and course instance.
    setKey(t, {QStringLiteral("nrocur"), QStringLiteral("codalu"), QStringLiteral("feccla")});
    return t;
}

TableDef tanumero()
{
    TableDef t{QStringLiteral("tanumero"),
               {text("codcom", 1), byte("period"), longInt("numero")},
               {}};
    // One counter row for each pair of codcom and period.
    setKey(t, {QStringLiteral("codcom"), QStringLiteral("period")});
    return t;
}

TableDef tatitulomaefil()
{
    // The branch record is 468 characters: maefil1 holds 1-255, maefil2 256-468.
    return TableDef{QStringLiteral("tatitulomaefil"),
                    {text("tatitulo", 128), text("maefil1", 255), text("maefil2", 213)},
                    {}};
}

TableDef usuarios(const QString &name)
{
    // nivel holds 1-3; written as a 16-bit integer.
    TableDef t{name,
               {text("usuario", 10), integer("contrasena"), integer("nivel"), text("estado", 1)},
               {}};
    // The upgrade seeks its version marker through this index by the name "usu", and reads the
    // version number from contrasena in that row.
    addIndex(t, "usu", {QStringLiteral("usuario")});
    return t;
}

QStringList intcurSlotColumns()
{
    QStringList columns;
    // The day is the outer loop, so the four periods of a day stand together. Counting from 0, a
    // column's position is day * 4 + period: "mi" (2) with "t" (2) gives "mit" at position 10.
    for (const char *day : {"l", "ma", "mi", "j", "v", "s"})
        for (const char *period : {"ma", "me", "t", "n"})
            columns.append(QString::fromLatin1(day) + QString::fromLatin1(period));
    return columns;
}

TableDef intcur()
{
    TableDef t{kIntcur,
               {integer("codfil"), byte("tipdni"), longInt("nrodni"), integer("codcur1"),
                integer("codcur2"), integer("codcur3"), integer("codcur4"), integer("codcur5"),
                integer("codcur6"), date("fecfor"), text("memo", 120), text("defasi", 1),
                text("estado", 1), text("nomint", 30), text("domint", 40), text("telint", 30),
                text("emaint", 30)},
               {}};
    // The slots are appended after the 17 fixed columns, giving 41. They have no default, so a
    // slot that a new row leaves out is Null, not "0".
    for (const QString &slot : intcurSlotColumns())
        t.fields.append(Field{slot, FieldType::Text, 1, QVariant(), false});
    // The same nrodni may appear again under another tipdni or codfil; only the three together are
    // unique.
    setKey(t, {QStringLiteral("codfil"), QStringLiteral("tipdni"), QStringLiteral("nrodni")});
    return t;
}

QList<TableDef> shippedTables()
{
    // The definitions are built anew at each call, so a caller may change its list without
    // affecting later calls.
    return {maecur(), bascur(), clases(), maepro(), maeact(), procur(), maealu(),
            basasi(), tanumero(), tatitulomaefil(), usuarios(), intcur()};
}

} // namespace datamodel
