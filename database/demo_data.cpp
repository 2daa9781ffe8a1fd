#include "database/demo_data.h"

#include "platform/dates.h"
#include "platform/db/database.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>

namespace datamodel {

namespace {

QString day(const QDate &date)
{
    return dates::canonical(date);
}

const int kBranch = 1;

} // namespace

void addDemoData(db::Database &database)
{
    db::Transaction transaction(database);

    database.execute(QStringLiteral("insert into tatitulomaefil (tatitulo, maefil1, maefil2) values (?, ?, ?)"),
                     {QStringLiteral("CASA CENTRAL"),
                      QStringLiteral("%1").arg(kBranch, 3, 10, QLatin1Char('0'))
                          + QStringLiteral("FILIAL DEMO").leftJustified(40),
                      QString()});

    struct Course { int code; const char *name; int classes; int quotas; double quota; const char *level; const char *gives; };
    const Course courses[] = {
        {101, "PEINADO", 24, 6, 1500, "B", "D"},
        {102, "COLORIMETRIA", 16, 4, 1800, "P", "C"},
        {103, "MAQUILLAJE SOCIAL", 12, 3, 1400, "B", "C"},
        {104, "MANICURIA", 16, 4, 1200, "B", "D"},
        {105, "CORTE DE CABELLO", 24, 6, 1600, "B", "D"},
        {106, "DEPILACION", 8, 2, 1100, "I", "A"},
    };
    for (const Course &c : courses)
        database.execute(QStringLiteral("insert into maecur (codcur, descri, desext1, desext2, desext3, estado, "
                                        "basper, cancla, vezsem, horcla, hortot, cancuo, impcuo, certif, "
                                        "impcur, impder, observ) "
                                        "values (?, ?, '', '', '', 'A', ?, ?, 2, 2, ?, ?, ?, ?, 0, 0, '')"),
                         {c.code, QString::fromUtf8(c.name), QString::fromLatin1(c.level), c.classes,
                          c.classes * 2, c.quotas, c.quota, QString::fromLatin1(c.gives)});

    const char *teachers[] = {"PEREZ JUAN", "GOMEZ MARIA", "FERNANDEZ LUCIA", "NUÑEZ CARLOS"};
    for (int i = 0; i < 4; ++i)
        database.execute(QStringLiteral("insert into maepro (codigo, nombre, domici, locali, codpos, codpro, "
                                        "telefo, celular, email, obser1, obser2, obser3, estado, titulo, califi) "
                                        "values (?, ?, '', 'CORDOBA', '5000', 'X', '', '', '', '', '', '', 'A', "
                                        "'', '')"),
                         {i + 1, QString::fromUtf8(teachers[i])});

    const int year = QDate::currentDate().year();
    struct Instance { int number; int course; int teacher; const char *state; int startMonth; int months; const char *hours; };
    const Instance instances[] = {
        {1001, 101, 1, "A", 3, 6, "LU-MI 9 A 11"},   {1002, 102, 2, "A", 4, 4, "MA-JU 18 A 20"},
        {1003, 103, 3, "A", 5, 3, "VI 14 A 18"},     {1004, 104, 2, "A", 8, 4, "SA 9 A 13"},
        {1005, 105, 4, "T", 2, 6, "LU-MI 18 A 20"},  {1006, 101, 1, "T", 1, 6, "MA-JU 9 A 11"},
        {1007, 106, 3, "R", 11, 2, "VI 9 A 13"},     {1008, 102, 2, "C", 6, 4, "LU 14 A 18"},
        {1009, 105, 4, "A", 9, 6, "MA-JU 14 A 16"},  {1010, 103, 1, "N", 10, 3, "SA 14 A 18"},
    };
    for (const Instance &b : instances) {
        const QDate start(year, b.startMonth, 1);
        const QDate end = start.addMonths(b.months).addDays(-1);
        database.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, observ, estado, "
                                        "cancuo, impcuo, fecres, fecini, canini, fecfin, canfin, horario, "
                                        "clatot, valcur) values (?, ?, ?, ?, '', ?, ?, 1500, ?, ?, 0, ?, 0, ?, ?, ?)"),
                         {b.number, b.course, b.teacher, kBranch, QString::fromLatin1(b.state), b.months,
                          day(start.addDays(-7)), day(start), day(end),
                          QString::fromLatin1(b.hours), b.months * 4, b.months * 1500.0 + 2000});
        // Weekly class dates from the start to the end.
        for (QDate d = start; d <= end; d = d.addDays(7))
            database.execute(QStringLiteral("insert into clases (nrocur, feccla, diasem, aula, cancla, hordes, horhas) "
                                            "values (?, ?, ?, 1, 1, '', '')"),
                             {b.number, day(d), QString::number(d.dayOfWeek() % 7 + 1)});
    }

    const char *surnames[] = {"GARCIA", "LOPEZ", "MARTINEZ", "RODRIGUEZ", "GONZALEZ", "PEREZ", "SANCHEZ",
                              "ROMERO", "ALVAREZ", "TORRES", "RUIZ", "DIAZ", "MORENO", "MUÑOZ", "ACOSTA",
                              "BENITEZ", "MEDINA", "HERRERA", "SUAREZ", "AGUIRRE"};
    const char *names[] = {"ANA MARIA", "LAURA", "SOFIA", "VALENTINA", "CAMILA", "MARTINA", "LUCIA",
                           "FLORENCIA", "AGUSTINA", "MICAELA", "JULIETA", "CAROLINA", "PAULA", "ROCIO",
                           "NATALIA", "GABRIELA", "VERONICA", "SILVINA", "MARCELA", "BELEN"};
    const int students = 20;
    for (int i = 0; i < students; ++i) {
        QVariantList values{i + 1, QString::fromUtf8(surnames[i]), QString::fromUtf8(names[i]),
                            QStringLiteral("5000"), QStringLiteral("SAN MARTIN"), QString::number(100 + i * 7),
                            QStringLiteral("CORDOBA"), QStringLiteral("351-4%1").arg(100000 + i * 37),
                            kBranch, kBranch, 3, 30000000 + i * 104729,
                            day(QDate(1980 + i, i % 12 + 1, i % 27 + 1)), day(QDate(year, 3, 1))};
        database.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, codposp, callep, nrop, "
                                        "pisop, dptop, barriop, provinciap, localidad, telefono, entre1, entre2, "
                                        "horari, filori, filact, estpri, estsec, estter, estuni, tipodocumento, "
                                        "nrodocumento, nacionalidad, fechanacimiento, fechaalta, fechamodificacion, "
                                        "sexo, estciv, estado, codest1, codest2, codest3, codest4, codest5, "
                                        "codest6, obs1, obs2, obs3, alergi, epilep, diabet, asmati, hipert, "
                                        "embara, tratam, causa, cobmed, nomcob, nrocob, telcob, clave1, clave2, "
                                        "email) values (?, ?, ?, ?, ?, ?, '', '', '', 'X', ?, ?, '', '', '', ?, ?, "
                                        "'S', 'S', 'N', 'N', ?, ?, 'ARGENTINA', ?, ?, ?, 'F', 'S', 'A', '', '', '', "
                                        "'', '', '', '', '', '', 'N', 'N', 'N', 'N', 'N', 'N', 'N', '', 'N', '', '', "
                                        "'', 0, 0, '')"),
                         values << values.last());
    }

    // Each student in one or two open courses.
    for (int i = 0; i < students; ++i) {
        const int firsts[] = {1001, 1002, 1003, 1004, 1009};
        QList<int> enrolled{firsts[i % 5]};
        if (i % 3 == 0)
            enrolled << 1005;
        for (int course : enrolled)
            database.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, cuopag, imppag, asiste) "
                                            "values (?, ?, '1900-01-01 00:00:00', 0, 0, 0)"),
                             {course, i + 1});
    }

    database.execute(QStringLiteral("insert into tanumero (codcom, period, numero) values ('A', 99, ?)"), {students});
    transaction.commit();
}

} // namespace datamodel
