#pragma once
// The students of a large branch at ten times its size, as the benchmarks of
// the student windows fill them: surnames and names from short lists (many
// students share a surname, some have two), with the address, telephone,
// document, e-mail and dates filled as a branch's file has them.
#include "platform/db/database.h"

#include <QDate>
#include <QString>

namespace bench {

inline constexpr int kStudents = 100000;

namespace detail {

inline const char *const kSurnames[] = {
    "GARCIA", "FERNANDEZ", "GONZALEZ", "RODRIGUEZ", "LOPEZ", "MARTINEZ", "SANCHEZ", "PEREZ",
    "GOMEZ", "MUÑOZ", "DIAZ", "ALVAREZ", "ROMERO", "SOSA", "TORRES", "RUIZ", "BENITEZ",
    "ACOSTA", "MEDINA", "HERRERA", "SUAREZ", "AGUIRRE", "GIMENEZ", "GUTIERREZ", "PEREYRA",
    "ROJAS", "MOLINA", "CASTRO", "ORTIZ", "SILVA", "NUÑEZ", "LUNA", "JUAREZ", "CABRERA",
    "RIOS", "FERREYRA", "GODOY", "MORALES", "DOMINGUEZ", "O'GARA"};
inline const char *const kNames[] = {
    "MARIA", "ANA", "LAURA", "SOFIA", "LUCIA", "VALENTINA", "CAMILA", "MARTINA", "JULIETA",
    "FLORENCIA", "MICAELA", "AGUSTINA", "CAROLINA", "PAULA", "NATALIA", "ROCIO", "BELEN",
    "MILAGROS", "VICTORIA", "JUAN", "CARLOS", "JOSE", "LUIS", "MATIAS", "NICOLAS"};

template <std::size_t N>
QString pick(const char *const (&list)[N], quint32 &seed)
{
    seed = seed * 1103515245u + 12345u;
    return QString::fromUtf8(list[(seed >> 16) % N]);
}

} // namespace detail

// Adds `rows` students (codes 1 to rows) to the table maealu of `db`, in one
// transaction.
inline void fillStudents(db::Database &db, int rows = kStudents)
{
    using detail::pick;
    quint32 seed = 7;
    db.begin();
    for (int i = 1; i <= rows; ++i) {
        QString surname = pick(detail::kSurnames, seed);
        if (i % 4 == 0)
            surname += QLatin1Char(' ') + pick(detail::kSurnames, seed);
        QString names = pick(detail::kNames, seed);
        if (i % 3 != 0)
            names += QLatin1Char(' ') + pick(detail::kNames, seed);
        db.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, callep, nrop, localidad,"
                                  " telefono, nrodocumento, fechanacimiento, fechaalta, estado, obs1, email)"
                                  " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {i, surname.left(20), names.left(30), QStringLiteral("AV. SIEMPRE VIVA"),
                    QString::number(100 + i % 5000), QStringLiteral("SAN MARTIN"),
                    QStringLiteral("011-4%1").arg(i, 7, 10, QLatin1Char('0')), 20000000 + i,
                    QDate(1970 + i % 35, 1 + i % 12, 1 + i % 28), QDate(2015 + i % 10, 1 + i % 12, 1),
                    QStringLiteral("A"), QStringLiteral("SIN OBSERVACIONES"),
                    QStringLiteral("alumno%1@correo.com").arg(i)});
    }
    db.commit();
}

} // namespace bench
