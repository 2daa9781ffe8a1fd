#include "readers_test.h"

#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "platform/fs/cp1252.h"

Line &Line::put(int position, const QString &text)
{
    const QByteArray b = cp1252::encode(text);
    if (bytes_.size() < position - 1 + b.size())
        bytes_.resize(position - 1 + b.size(), ' ');
    bytes_.replace(position - 1, b.size(), b);
    return *this;
}

Line &Line::num(int position, int width, qint64 value)
{
    return put(position, QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')));
}

Line &Line::ymd(int position, const QDate &d)
{
    return put(position, d.toString(QStringLiteral("yyyyMMdd")));
}

Line &Line::dmy(int position, const QDate &d)
{
    return put(position, d.toString(QStringLiteral("ddMMyyyy")));
}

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

void ReadersTest::SetUp()
{
    base = db::Database::create(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    for (const db::TableDef &t : datamodel::shippedTables())
        base->createTable(t);
    for (const QString &c : datamodel::intcurShiftColumns())
        base->addField(QStringLiteral("intcur"), db::Field{c, db::FieldType::Text, 1, QVariant(), false});
}

QVariant ReadersTest::value(const QString &sql, const QVariantList &params)
{
    return base->scalar(sql, params);
}

int ReadersTest::rows(const QString &table)
{
    return base->scalar(QStringLiteral("select count(*) from ") + table).toInt();
}
