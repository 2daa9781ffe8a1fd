#pragma once
// The head office's text files of a first import for a large branch at ten
// times its size, as the import benchmark writes them: Windows-1252, one
// record a line at fixed positions, CR LF ended, every field filled as the
// head office fills it.
//
//   MAEALU.TXT   100 000 students
//   BASCUR.TXT    20 000 course instances of 14 class days each (280 000)
//   BASASI.TXT   150 000 enrolments with 13 class days each: 2 100 000
//                lines, two quotas paid on each enrolment (300 000)
//   INTCUR.TXT    20 000 prospects with two courses each
//   MAECUR.TXT, MAEPRO.TXT, MAEACT.TXT, PROCUR.TXT: the catalogues
//   MAEFIL.TXT, TATITULO.TXT, TANUMERO.TXT: the branch's set-up
//
// And those of a regular import of the same branch afterwards: MAEFIL.TXT,
// MAEALU.TXT (every tenth student modified since, 1 000 new ones),
// BASCUR.TXT and the catalogues.
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace bench::import_files {

inline constexpr int kBranch = 12;
inline constexpr int kStudents = 100000;
inline constexpr int kInstances = 20000;
inline constexpr int kClassDays = 14;          // per course instance
inline constexpr int kEnrolments = 150000;
inline constexpr int kAttendedDays = 13;       // per enrolment
inline constexpr int kPaidQuotas = 2;          // per enrolment
inline constexpr int kProspects = 20000;
inline constexpr int kCourses = 300;
inline constexpr int kTeachers = 200;
inline constexpr int kActivities = 50;
inline constexpr int kCounters = 20;
// A regular import: every tenth student modified since the first import, and
// 1 000 students more.
inline constexpr int kChangedEvery = 10;
inline constexpr int kNewStudents = 1000;

// The lines of the first import's BASASI.TXT: an enrolment row and its class days.
inline constexpr qint64 kAttendanceLines = qint64(kEnrolments) * (1 + kAttendedDays);

namespace detail {

// As the head office's files write them, in Windows-1252 (\xD1 is "Ñ").
inline const char *const kSurnames[] = {"GARCIA", "FERNANDEZ", "GONZALEZ", "RODRIGUEZ", "LOPEZ", "MARTINEZ",
                                        "SANCHEZ", "PEREZ", "GOMEZ", "MU\xD1OZ", "DIAZ", "ALVAREZ", "ROMERO",
                                        "SOSA", "TORRES", "RUIZ", "BENITEZ", "ACOSTA", "NU\xD1" "EZ", "O'GARA"};
inline const char *const kNames[] = {"MARIA", "ANA", "LAURA", "SOFIA", "LUCIA", "VALENTINA", "CAMILA",
                                     "MARTINA", "JUAN", "CARLOS", "JOSE", "LUIS", "MATIAS", "NICOLAS"};

template <std::size_t N>
QByteArray pick(const char *const (&list)[N], quint32 &seed)
{
    seed = seed * 1103515245u + 12345u;
    return QByteArray(list[(seed >> 16) % N]);
}

inline QByteArray yyyymmdd(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

inline QByteArray ddmmyyyy(const QDate &d)
{
    return d.toString(QStringLiteral("ddMMyyyy")).toLatin1();
}

// The first day of course instance `n` (1-based): the instances start over
// the eight years before 2026.
inline QDate instanceStart(int n)
{
    return QDate(2018, 1, 8).addDays(qint64(n - 1) * 2920 / kInstances);
}

// Class day `k` (0-based) of instance `n`: one a week.
inline QDate classDay(int n, int k)
{
    return instanceStart(n).addDays(7 * k);
}

// The student of enrolment `k` (0-based): a bijection of the first 100 000
// enrolments onto the students and the rest shifted, so no student is
// enrolled twice in one instance.
inline int enrolledStudent(int k)
{
    return 1 + int((qint64(k) * 7919 + (k >= kStudents ? 13 : 0)) % kStudents);
}

} // namespace detail

// A field at its 1-based position.
struct Field
{
    int position;
    const char *text;
};

// A line of fixed width being filled, and the file it goes to.
class LineWriter
{
public:
    LineWriter(const QString &path, int width) : file_(path), width_(width)
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(2);
        }
        line_ = QByteArray(width_, ' ');
    }
    ~LineWriter()
    {
        flush();
        file_.close();
    }
    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    // Puts `v` at 1-based `position`.
    void put(int position, const QByteArray &v) { line_.replace(position - 1, v.size(), v); }
    // Every field of `fields` at its place.
    template <std::size_t N>
    void put(const Field (&fields)[N])
    {
        for (const Field &f : fields)
            put(f.position, QByteArray(f.text));
    }
    // A whole number right-aligned in `width` digits, zeros before it.
    void num(int position, int width, qint64 v)
    {
        put(position, QByteArray::number(v).rightJustified(width, '0'));
    }
    // Ends the line (CR LF) and starts a blank one.
    void end()
    {
        buffer_ += line_;
        buffer_ += "\r\n";
        line_.fill(' ');
        if (buffer_.size() > (1 << 22))
            flush();
    }

private:
    void flush()
    {
        file_.write(buffer_);
        buffer_.clear();
    }

    QFile file_;
    int width_;
    QByteArray line_;
    QByteArray buffer_;
};

// Line `i` (1-based) of MAEALU.TXT: every field of the student at its place.
// `changed`: the student as a later file brings it, modified since (another
// telephone, a later modification date).
inline void studentLine(LineWriter &w, int i, quint32 &seed, bool changed = false)
{
    using detail::pick;
    w.num(1, 6, i);
    w.put(7, pick(detail::kSurnames, seed));
    w.put(27, pick(detail::kNames, seed) + ' ' + pick(detail::kNames, seed));
    w.num(57, 4, 1000 + i % 800);
    w.put(65, "AV. RIVADAVIA");
    w.num(85, 5, i % 9000);
    w.put(95, "3");
    w.put(100, "B");
    w.put(105, "CABALLITO");
    w.put(120, "C");
    w.put(121, "BUENOS AIRES");
    w.put(141, (changed ? "4666-" : "4555-") + QByteArray::number(1000 + i % 9000));
    w.put(161, "ACOYTE");
    w.put(181, "DOBLAS");
    w.put(201, "TARDE");
    w.num(231, 3, kBranch);
    w.num(234, 3, kBranch);
    w.put(237, "SSNN");
    w.num(241, 1, 1);
    w.num(242, 9, 20000000 + i);
    w.put(251, "ARGENTINA");
    w.put(271, "1990" + QByteArray::number(101 + i % 12).right(2) + QByteArray::number(110 + i % 28).right(2));
    w.put(279, "20240315");
    w.put(287, changed ? "20250915" : "20250210");
    w.put(295, "FSA010203040506");
    w.put(310, "SIN OBSERVACIONES");
    w.put(370, "CURSO DE PEINADO");
    w.put(490, "NNNNNNN");
    w.put(497, "NINGUNA");
    w.put(547, "S");
    w.put(548, "OBRA SOCIAL");
    w.num(578, 8, i);
    w.put(593, "4444-0000");
    w.num(613, 6, i % 1000);
    w.num(619, 6, i % 777);
    w.put(625, "X");
    w.put(655, "alumna" + QByteArray::number(i) + "@example.com");
    w.end();
}

// MAEALU.TXT of `students` students of the branch.
inline void writeStudents(const QString &path, int students)
{
    LineWriter w(path, 684);
    quint32 seed = 11;
    for (int i = 1; i <= students; ++i)
        studentLine(w, i, seed);
}

namespace detail {

inline QString in(const QString &folder, const char *name)
{
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// The files every import brings, into `folder`: the branch (MAEFIL.TXT),
// its students, its course instances and the catalogues. `regular`: as a
// regular import brings them later, every kChangedEvery-th student modified
// since and kNewStudents students more.
inline void writeMasters(const QString &folder, bool regular)
{
    auto in = [&folder](const char *name) { return detail::in(folder, name); };

    {
        LineWriter w(in("MAEFIL.TXT"), 468);
        w.num(1, 3, kBranch);
        w.put(4, "FILIAL CENTRO");
        w.put(256, "AV. CORRIENTES 1234 BUENOS AIRES");
        w.end();
    }
    {
        LineWriter w(in("MAEALU.TXT"), 684);
        quint32 seed = 11;
        for (int i = 1; i <= kStudents + (regular ? kNewStudents : 0); ++i)
            studentLine(w, i, seed, regular && i <= kStudents && i % kChangedEvery == 0);
    }
    {
        LineWriter w(in("BASCUR.TXT"), 3825);
        for (int n = 1; n <= kInstances; ++n) {
            w.num(1, 6, n);
            w.num(7, 3, 1 + n % kCourses);
            w.num(10, 3, 1 + n % kTeachers);
            w.num(13, 3, kBranch);
            w.put(16, "GRUPO " + QByteArray::number(n) + " TURNO TARDE");
            w.put(196, "A");
            w.num(197, 2, 8);
            w.put(199, "000150050");
            w.put(208, yyyymmdd(instanceStart(n).addDays(-10)));
            w.put(216, yyyymmdd(detail::instanceStart(n)));
            w.num(224, 2, 1);
            w.put(226, yyyymmdd(classDay(n, kClassDays - 1)));
            w.num(234, 2, 1);
            for (int k = 0; k < kClassDays; ++k) {
                const int p = 236 + 22 * k;
                w.put(p, ddmmyyyy(classDay(n, k)));
                w.put(p + 8, "L");
                w.num(p + 9, 1, 1 + n % 9);
                w.num(p + 11, 1, 1);
                w.put(p + 14, "14001600");
            }
            w.put(3756, "LUNES DE 14 A 16");
            w.num(3816, 3, kClassDays);
            w.put(3819, "1200000");
            w.end();
        }
    }
    // The catalogues: each line's code and name, then the fields every line
    // of its file holds alike.
    const Field courseFields[] = {{39, "PEINADOS DE FIESTA Y NOVIA"}, {639, "A"}, {640, "M"}, {641, "032"},
                                  {644, "1"}, {645, "02"}, {647, "064"}, {650, "08"}, {652, "000150050"},
                                  {661, "S"}, {662, "001200000"}, {671, "000050000"}, {680, "SIN OBSERVACIONES"}};
    const Field teacherFields[] = {{44, "LAVALLE 900"}, {84, "CABALLITO"}, {109, "1405"}, {117, "C"},
                                   {118, "4999-0000"}, {388, "A"}, {389, "19800505"}, {397, "20100301"},
                                   {405, "PELUQUERA"}, {465, "A"}};
    const Field activityFields[] = {{639, "A"}, {640, "N"}, {641, "SABADOS DE 10 A 12"}, {701, "0000250000"},
                                    {711, "SIN OBSERVACIONES"}, {771, "20250301"}};
    {
        LineWriter w(in("MAECUR.TXT"), 740);
        for (int c = 1; c <= kCourses; ++c) {
            w.num(1, 3, c);
            w.put(4, "CURSO DE PEINADO " + QByteArray::number(c));
            w.put(courseFields);
            w.put(740, c % 5 == 0 ? "S" : "N");
            w.end();
        }
    }
    {
        LineWriter w(in("MAEPRO.TXT"), 465);
        for (int p = 1; p <= kTeachers; ++p) {
            w.num(1, 3, p);
            w.put(4, "PROFESORA " + QByteArray::number(p));
            w.put(168, "profesora" + QByteArray::number(p) + "@example.com");
            w.put(teacherFields);
            w.end();
        }
    }
    {
        LineWriter w(in("MAEACT.TXT"), 781);
        for (int a = 1; a <= kActivities; ++a) {
            w.num(1, 3, a);
            w.put(4, "TALLER " + QByteArray::number(a));
            w.put(activityFields);
            w.num(779, 3, kBranch);
            w.end();
        }
    }
    {
        LineWriter w(in("PROCUR.TXT"), 66);
        for (int p = 1; p <= kTeachers; ++p) {
            for (int c = 0; c < 3; ++c) {
                w.num(1, 3, p);
                w.num(4, 3, 1 + (p * 3 + c) % kCourses);
                w.put(7, "TITULAR");
                w.end();
            }
        }
    }
}

} // namespace detail

// Every file of a first import at ten times a large branch, into `folder`.
inline void writeFirstImport(const QString &folder)
{
    using detail::classDay;
    using detail::yyyymmdd;
    auto in = [&folder](const char *name) { return detail::in(folder, name); };

    {
        LineWriter w(in("TATITULO.TXT"), 128);
        w.put(1, "ESCUELA DE PELUQUERIA Y BELLEZA - FILIAL CENTRO");
        w.end();
    }
    {
        LineWriter w(in("TANUMERO.TXT"), 9);
        for (int i = 0; i < kCounters; ++i) {
            w.put(1, QByteArray(1, char('A' + i % 4)));
            w.num(2, 2, 10 + i);
            w.num(4, 6, 1000 * i);
            w.end();
        }
    }
    {
        LineWriter w(in("BASASI.TXT"), 30);
        for (int k = 0; k < kEnrolments; ++k) {
            const int n = 1 + k % kInstances;
            const int alumno = detail::enrolledStudent(k);
            w.num(1, 6, n);
            w.num(7, 6, alumno);
            w.put(13, "19000101");
            w.put(30, "P");
            w.end();
            for (int d = 0; d < kAttendedDays; ++d) {
                w.num(1, 6, n);
                w.num(7, 6, alumno);
                w.put(13, yyyymmdd(classDay(n, d)));
                if (d < kPaidQuotas) {
                    w.num(21, 2, d + 1);
                    w.put(23, "0150000");
                }
                w.put(30, (k + d) % 5 == 0 ? "A" : "P");
                w.end();
            }
        }
    }
    {
        LineWriter w(in("INTCUR.TXT"), 275);
        for (int i = 1; i <= kProspects; ++i) {
            for (int c = 0; c < 2; ++c) {
                w.num(1, 3, 1 + (i + 7 * c) % kCourses);
                w.num(4, 3, kBranch);
                w.num(7, 1, 1);
                w.num(8, 8, 30000000 + i);
                w.put(16, yyyymmdd(QDate(2024, 1, 1).addDays(i % 700)));
                w.put(24, "LLAMAR POR LA TARDE");
                w.put(144, "S");
                w.put(145, "A");
                w.put(146, "INTERESADA " + QByteArray::number(i));
                w.put(176, "SAN MARTIN " + QByteArray::number(i % 3000));
                w.put(216, "4777-" + QByteArray::number(1000 + i % 9000));
                w.put(246, "interesada" + QByteArray::number(i) + "@example.com");
                w.end();
            }
        }
    }
    detail::writeMasters(folder, false);
}

// Every file of a regular import of the same branch, into `folder`: the
// files of every import (MAEFIL.TXT, MAEALU.TXT, BASCUR.TXT and the
// catalogues), as the head office sends them after the first import, every
// kChangedEvery-th student modified since and kNewStudents new students.
inline void writeRegularImport(const QString &folder)
{
    detail::writeMasters(folder, true);
}

} // namespace bench::import_files
