/*
 * Loads the numbered texts once from the program's resources and answers look-ups by number. The
 * first call of table() reads and parses the file; has, numbers and res go through it, so a table
 * that cannot be opened or parsed ends the program at that first use. parse needs none of this
 * state and reports a bad line to its caller instead.
 */
#include "resources/strings.h"

#include <QFile>
#include <QStringDecoder>

namespace strings {

namespace {

const QMap<int, QString> &table()
{
    static const QMap<int, QString> loaded = [] {
        QFile file(QString::fromLatin1(resourcePath));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The string table %s is missing from the program's resources", resourcePath);
        QString error;
        QMap<int, QString> parsed = parse(file.readAll(), &error);
        // An empty map can also come from a file of comments alone, so the error text, not the
        // map, tells a failure.
        if (!error.isEmpty())
            qFatal("The string table is malformed: %s", qPrintable(error));
        return parsed;
    }();
    return loaded;
}

} // namespace

QMap<int, QString> parse(const QByteArray &content, QString *error)
{
    QMap<int, QString> result;
    auto fail = [&](int lineNumber, const char *what) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(QLatin1String(what));
        return QMap<int, QString>();
    };
    int lineNumber = 0;
    int last = 0;
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the final line end
    for (QByteArray line : lines) {
        // Skipped lines count too, so that an error names the line as numbered in the file.
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            return fail(lineNumber, "no TAB after the number");
        bool ok = false;
        const int n = line.left(tab).toInt(&ok);
        if (!ok || n <= 0)
            return fail(lineNumber, "no number before the TAB");
        // After 5, another 5 or a 3 fails; insert would otherwise silently replace the earlier
        // text of a repeated number.
        if (n <= last)
            return fail(lineNumber, "number out of order or given twice");
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(line.mid(tab + 1));
        if (utf8.hasError())
            return fail(lineNumber, "text is not UTF-8");
        result.insert(n, text);
        last = n;
    }
    if (error)
        error->clear();
    return result;
}

bool has(int n)
{
    return table().contains(n);
}

QList<int> numbers()
{
    return table().keys();
}

} // namespace strings

QString res(int n)
{
    const auto &table = strings::table();
    const auto it = table.constFind(n);
    if (it == table.constEnd()) {
        Q_ASSERT_X(false, "res", qPrintable(QStringLiteral("text %1 is not in the string table").arg(n)));
        return QString();
    }
    return *it;
}
