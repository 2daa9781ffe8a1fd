/*
 * Builds fixed-position student lines, runs the reader on them and looks at the rows it leaves. A
 * test starts from a filled StudentLine, overwrites the fields it cares about, and passes the
 * lines to import(), which joins them and hands the bytes to importBytes(). The counts and bad
 * record numbers add up over the imports of one test and are not reset between them. store() puts
 * a row there beforehand, while field() and count() read the result from the same database.
 */
#include "maealu_test.h"

#include "platform/fs/cp1252.h"

StudentLine::StudentLine(int codalu, int filori, int filact) : bytes_(fimp_maealu::kLargoLinea, ' ')
{
    num(1, 6, codalu);
    apellido(QStringLiteral("GARCIA"));
    put(27, QStringLiteral("ANA"));
    put(57, QStringLiteral("1000"));
    callep(QStringLiteral("RIVADAVIA"));
    put(85, QStringLiteral("1234"));
    put(120, QStringLiteral("C"));
    put(121, QStringLiteral("CABA"));
    put(141, QStringLiteral("4555-1234"));
    num(231, 3, filori);
    num(234, 3, filact);
    put(237, QStringLiteral("SSNN"));
    num(241, 1, 1);
    num(242, 9, 30111222);
    put(251, QStringLiteral("ARGENTINA"));
    date(271, QDate(1990, 5, 17));
    date(279, QDate(2004, 1, 15));
    date(287, QDate(2005, 3, 11));
    put(295, QStringLiteral("FSA"));
    // Six codes of two characters: the fourth starts at 298 + 3 * 2 = 304, where codest4() writes,
    // and the sixth is "06" at 308.
    put(298, QStringLiteral("010203040506"));
    put(310, QStringLiteral("OBSERVACION UNO"));
    obs2(QStringLiteral("OBSERVACION DOS"));
    put(490, QStringLiteral("NNNNNNN"));
    put(547, QStringLiteral("S"));
    num(613, 6, 11);
    num(619, 6, 22);
    put(625, QStringLiteral("TRES"));
    put(655, QStringLiteral("ana@example.com"));
}

// Positions count from 1. As many bytes are replaced as the text has, so a shorter text leaves the
// rest of the old field standing; the setters for names and streets pad to the full width for that
// reason.
StudentLine &StudentLine::put(int position, const QString &text)
{
    const QByteArray b = cp1252::encode(text);
    bytes_.replace(position - 1, b.size(), b);
    return *this;
}

// 12 in width 3 gives "012". A value wider than the field is not cut and would run into the next
// one.
StudentLine &StudentLine::num(int position, int width, qint64 value)
{
    return put(position, QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')));
}

// A null date gives an empty text and would leave the old date in place, so modificacion() and
// alta() call blank() for it.
StudentLine &StudentLine::date(int position, const QDate &d)
{
    return put(position, d.toString(QStringLiteral("yyyyMMdd")));
}

StudentLine &StudentLine::blank(int position, int width)
{
    return put(position, QString(width, QLatin1Char(' ')));
}

StudentLine &StudentLine::cut(int length)
{
    bytes_.truncate(length);
    return *this;
}

void MaealuTest::SetUp()
{
    base = db::Database::create(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    base->createTable(datamodel::maealu());
}

void MaealuTest::import(const QList<StudentLine> &lines)
{
    QList<QByteArray> bytes;
    for (const StudentLine &l : lines)
        bytes << l.bytes();
    importBytes(cp1252::joinLines(bytes));
}

void MaealuTest::importBytes(const QByteArray &content)
{
    fimp_maealu::importa(*base, content, kBranch, counts, [this](int n) {
        // No write transaction waits for the user's OK.
        EXPECT_EQ(base->transactionDepth(), 0);
        badRecords << n;
    });
}

// The values differ from those of a default StudentLine (document 5 against 30111222, codest4 "99"
// against "04"), so a test can tell which side a field came from.
void MaealuTest::store(int codalu, const QDate &modified, const QString &callep)
{
    base->execute(QStringLiteral("insert into maealu (codalu, apellido, callep, filori, filact, codest4, obs2, "
                                 "fechaalta, fechamodificacion, nrodocumento) values (?, ?, ?, 12, 12, ?, ?, ?, ?, ?)"),
                  {codalu, QStringLiteral("GARCIA"), callep, QStringLiteral("99"), QStringLiteral("DE LA FILIAL"),
                   QDate(2004, 1, 15), modified.isNull() ? QVariant() : QVariant(modified), 5});
}

// The column name is set into the statement because a placeholder can only stand for a value.
// Without such a row the result is an invalid QVariant.
QVariant MaealuTest::field(int codalu, const QString &column)
{
    return base->scalar(QStringLiteral("select %1 from maealu where codalu = ?").arg(column), {codalu});
}

int MaealuTest::count()
{
    return base->scalar(QStringLiteral("select count(*) from maealu")).toInt();
}
