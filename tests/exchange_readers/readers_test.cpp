/*
 * Builds the fixed-width input lines and the database that the reader tests share. Line's methods
 * write fields at positions counted from 1 and return the line, so calls can be chained; the
 * builders after them fill a plausible record for each kind of file, and a test can then overwrite
 * single fields or cut the line short. file() joins finished lines into the content of one file.
 * The fixture creates a fresh database with the shipped tables before each test and offers short
 * queries to check what was stored.
 */
#include "readers_test.h"

#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "exchange/fimp_bascur.h"
#include "exchange/fimp_maealu.h"
#include "platform/fs/cp1252.h"

// Writes over what stands at the position and never shifts later fields. A line too short is first
// filled with blanks: "AB" at position 5 of a 3-byte line makes it 6 bytes long, with a blank at
// 4. The size is taken after encoding, since positions count bytes.
Line &Line::put(int position, const QString &text)
{
    const QByteArray b = cp1252::encode(text);
    if (bytes_.size() < position - 1 + b.size())
        bytes_.resize(position - 1 + b.size(), ' ');
    bytes_.replace(position - 1, b.size(), b);
    return *this;
}

// Pads with zeros on the left: value 7 in width 6 gives "000007". The width is a minimum, so a
// value with more digits isn't cut and runs over the next field.
Line &Line::num(int position, int width, qint64 value)
{
    return put(position, QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')));
}

// An invalid QDate turns into an empty text, which overwrites nothing.
Line &Line::ymd(int position, const QDate &d)
{
    return put(position, d.toString(QStringLiteral("yyyyMMdd")));
}

Line &Line::dmy(int position, const QDate &d)
{
    return put(position, d.toString(QStringLiteral("ddMMyyyy")));
}

// Makes a short line for the tests; call it last, because a later put beyond the new end fills the
// gap with blanks again.
Line &Line::cut(int length)
{
    bytes_.truncate(length);
    return *this;
}

QByteArray file(const QList<Line> &lines)
{
    QList<QByteArray> bytes;
    for (const Line &l : lines)
        bytes << l.bytes();
    return cp1252::joinLines(bytes);
}

Line studentLine(int codalu)
{
    Line l(fimp_maealu::kLargoLinea);
    l.num(1, 6, codalu).put(7, QStringLiteral("NUEVO")).put(231, QStringLiteral("012012"));
    // The number at 242 is derived from the code, so students with different codes get different
    // numbers: code 5 gives 030111005.
    l.put(241, QStringLiteral("1")).num(242, 9, 30111000 + codalu).ymd(287, QDate(2025, 1, 1));
    l.put(613, QStringLiteral("000000000000"));
    return l;
}

Line courseLine(int codcur)
{
    Line l(740);
    // Lower case and "¥" are written as they are, so whatever the reader converts shows in the
    // stored values.
    l.num(1, 3, codcur).put(4, QStringLiteral("corte y peinado")).put(39, QStringLiteral("Nivel ¥andu"));
    l.put(639, QStringLiteral("AB")).num(641, 3, 120).num(644, 1, 2).num(645, 2, 3).num(647, 3, 240);
    l.num(650, 2, 10).put(652, QStringLiteral("000150050")).put(661, QStringLiteral("S"));
    l.put(662, QStringLiteral("000000100")).put(671, QStringLiteral("000002550"));
    l.put(680, QStringLiteral("OBS")).put(740, QStringLiteral("s"));
    return l;
}

Line teacherLine(int codigo)
{
    Line l(465);
    l.num(1, 3, codigo).put(4, QStringLiteral("MU¥OZ ANA")).put(117, QStringLiteral("B"));
    // Two dates side by side, a real one at 389 and eight zeros at 397, cover both a stored date
    // and a Null one.
    l.put(168, QStringLiteral("Ana@Example.com")).ymd(389, QDate(1980, 5, 25)).put(397, QStringLiteral("00000000"));
    l.put(405, QStringLiteral("PELUQUERA ¥")).put(465, QStringLiteral("A"));
    return l;
}

Line activityLine(int codact)
{
    Line l(781);
    l.num(1, 3, codact).put(4, QStringLiteral("Taller ¥"));
    l.put(641, QStringLiteral("MARTES ¥")).put(701, QStringLiteral("0000012345"));
    l.ymd(771, QDate(2009, 4, 1)).num(779, 3, 12);
    return l;
}

Line course(int nrocur, int codfil)
{
    Line l(fimp_bascur::kLargoLinea);
    l.num(1, 6, nrocur).num(7, 3, 5).num(10, 3, 9).num(13, 3, codfil);
    // The blanks around the text are deliberate input: they show whether the reader trims this
    // field.
    l.put(16, QStringLiteral("  OBSERVACION  ")).put(196, QStringLiteral("a")).num(197, 2, 10);
    l.put(199, QStringLiteral("000150050"));          // impcuo 1500.50
    l.ymd(208, QDate(2005, 2, 1)).ymd(216, QDate(2005, 3, 1)).num(224, 2, 20);
    l.ymd(226, QDate(2005, 12, 20)).num(234, 2, 15);
    l.put(3756, QStringLiteral("LUNES 10 A 12"));
    l.num(3816, 3, 64).put(3819, QStringLiteral("0120000"));   // valcur 1200.00
    return l;
}

// The fields are taken as text, not numbers, so a test can pass blanks or letters. They are
// written from left to right, so the excess of a value that is too long is overwritten by the next
// field.
Line attendance(const char *nrocur, const char *codalu, const char *date, const char *cuopag,
                const char *imppag, const char *asiste)
{
    Line l(30);
    l.put(1, QString::fromLatin1(nrocur)).put(7, QString::fromLatin1(codalu)).put(13, QString::fromLatin1(date));
    l.put(21, QString::fromLatin1(cuopag)).put(23, QString::fromLatin1(imppag)).put(30, QString::fromLatin1(asiste));
    return l;
}

Line prospect(int codcur, int nrodni, const QString &nombre, const QString &estado)
{
    Line l(275);
    l.num(1, 3, codcur).num(4, 3, 12).num(7, 1, 1).num(8, 8, nrodni).ymd(16, QDate(2009, 3, 15));
    l.put(24, QStringLiteral("MEMO ¥")).put(144, QStringLiteral("S")).put(145, estado);
    // The name has the 30 positions from 146 to 175; the field at 176 overwrites what runs past
    // them.
    l.put(146, nombre).put(176, QStringLiteral("CALLE ¥")).put(216, QStringLiteral("4555-1234"));
    l.put(246, QStringLiteral("Luz@Mail.com"));
    return l;
}

void ReadersTest::SetUp()
{
    base = db::Database::create(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    for (const db::TableDef &t : datamodel::shippedTables())
        base->createTable(t);
    // The shift columns aren't part of the shipped definition used above, so they are added once
    // intcur exists.
    for (const QString &c : datamodel::intcurShiftColumns())
        base->addField(QStringLiteral("intcur"), db::Field{c, db::FieldType::Text, 1, QVariant(), false});
}

QVariant ReadersTest::value(const QString &sql, const QVariantList &params)
{
    return base->scalar(sql, params);
}

int ReadersTest::rows(const QString &table)
{
    // A table name can't be a bound parameter, so it is joined into the statement and must be a
    // valid name as it stands.
    return base->scalar(QStringLiteral("select count(*) from ") + table).toInt();
}
