// The reading of records of a known width over the whole space of shapes a
// head-office file comes in (support/line_shapes.h): every width of the
// program's readers, every shape, a field's line ends at several positions.
// Each file is read whole: every record, nothing more, no line run together,
// no blank line the file does not have. The two earlier readings of the
// program are kept here as they were, to show that every file either of them
// read whole is still read whole.
#include "platform/fs/cp1252.h"
#include "support/line_shapes.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using line_shapes::File;
using line_shapes::Shape;

// The record widths of the program's readers: MAEALU, BASCUR, MAECUR,
// MAEPRO, MAEACT, PROCUR, TATITULO, MAEFIL, TANUMERO, BASASI, INTCUR.
constexpr qsizetype kWidths[] = {684, 3825, 740, 465, 781, 66, 128, 468, 9, 30, 275};

struct Reading
{
    QList<QByteArray> lines;
    QList<bool> runTogether;
};

bool isEnd(char c)
{
    return c == '\r' || c == '\n';
}

QByteArray withoutTrailingEnds(QByteArray line)
{
    while (!line.isEmpty() && isEnd(line.back()))
        line.chop(1);
    return line;
}

bool blank(const QByteArray &line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
}

// The earliest reading: a CR LF anywhere ends every line there; otherwise
// the first lone CR or LF decides; no record width.
Reading earliest(const QByteArray &content)
{
    Reading r;
    const bool crLf = content.contains("\r\n");
    const qsizetype cr = content.indexOf('\r');
    const qsizetype lf = content.indexOf('\n');
    QByteArray end = crLf ? "\r\n" : (cr >= 0 && (lf < 0 || cr < lf)) ? "\r" : "\n";
    for (qsizetype from = 0; from < content.size();) {
        qsizetype at = content.indexOf(end, from);
        if (at < 0)
            at = content.size();
        r.lines << content.mid(from, at - from);
        r.runTogether << false;
        from = at + end.size();
    }
    return r;
}

// The reading that came next: the same, but a file without CR LF decided by
// the byte at the record width when it is a line end, a line end right after
// a record's width ending it whatever follows, a last line of only line ends
// no line, and a line longer than its record with a line end among its
// positions told as several lines.
Reading cutAtTheWidth(const QByteArray &content, qsizetype width)
{
    Reading r;
    QByteArray end;
    if (content.contains("\r\n"))
        end = "\r\n";
    else if (content.size() > width && isEnd(content[width]))
        end = QByteArray(1, content[width]);
    else {
        const qsizetype cr = content.indexOf('\r');
        const qsizetype lf = content.indexOf('\n');
        end = (cr >= 0 && (lf < 0 || cr < lf)) ? "\r" : "\n";
    }
    for (qsizetype from = 0; from < content.size();) {
        qsizetype at = content.indexOf(end, from);
        qsizetype terminator = end.size();
        if (at < 0) {
            const QByteArray rest = content.mid(from);
            if (std::all_of(rest.begin(), rest.end(), isEnd))
                break;
            at = content.size();
            terminator = 0;
        }
        if (at - from > width && isEnd(content[from + width])) {
            at = from + width;
            terminator = content[at] == '\r' && at + 1 < content.size() && content[at + 1] == '\n' ? 2 : 1;
        }
        const QByteArray line = content.mid(from, at - from);
        r.lines << line;
        r.runTogether << (line.size() > width
                          && (std::memchr(line.data(), '\r', width) || std::memchr(line.data(), '\n', width)));
        from = at + terminator;
    }
    return r;
}

Reading now(const QByteArray &content, qsizetype width)
{
    Reading r;
    cp1252::LineReader reader(content, width);
    for (QByteArrayView line; reader.next(&line);) {
        r.lines << line.toByteArray();
        r.runTogether << cp1252::holdsSeveralLines(line, width);
    }
    return r;
}

// Whether a reading gives the file's records whole: each of them in its
// line (the line ends that end a line's text are no field's, and what
// stands past the record is not read), no line more, none run together,
// none blank.
bool whole(const Reading &r, const File &file, qsizetype width)
{
    if (r.lines.size() != file.records.size())
        return false;
    for (qsizetype i = 0; i < r.lines.size(); ++i) {
        if (r.runTogether[i] || blank(r.lines[i]))
            return false;
        if (withoutTrailingEnds(r.lines[i]).left(width) != file.records[i])
            return false;
    }
    return true;
}

std::string shown(const QByteArray &bytes)
{
    std::string s;
    for (char c : bytes.left(60)) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n";
        else
            s += c;
    }
    return bytes.size() > 60 ? s + "..." : s;
}

// A record of `width` positions, none of them blank: its number, then letters.
QByteArray record(int number, qsizetype width)
{
    QByteArray r = QByteArray::number(number).rightJustified(6, '0');
    for (qsizetype i = r.size(); i < width; ++i)
        r += char('A' + (i + number * 7) % 26);
    return r.left(width);
}

} // namespace

TEST(LineShapes, EveryShapeOfEveryReadersFileIsReadWholeAsEveryEarlierReadingThatReadItWhole)
{
    int rows = 0;
    int earlierWhole = 0;
    std::vector<std::string> faults;
    for (qsizetype width : kWidths) {
        const QList<QByteArray> records{record(1, width), record(2, width), record(3, width)};
        // Lines shorter than their record by a quarter, or by two thirds.
        for (qsizetype text : {line_shapes::shortLength(width), (width + 2) / 3}) {
            std::vector<qsizetype> positions;
            for (qsizetype at : {qsizetype(1), text / 2, text - 3})
                if (at >= 1 && std::find(positions.begin(), positions.end(), at) == positions.end())
                    positions.push_back(at);
            for (qsizetype fieldAt : positions) {
                for (const Shape &shape : line_shapes::space()) {
                    // Only a shorter line knows the shorter length.
                    if (shape.length != line_shapes::Length::Short && text != line_shapes::shortLength(width))
                        continue;
                    const File file = line_shapes::make(shape, records, width, fieldAt, text);
                    if (!file.made)
                        continue;
                    ++rows;
                    const bool before = whole(earliest(file.content), file, width)
                                        || whole(cutAtTheWidth(file.content, width), file, width);
                    earlierWhole += before;
                    const Reading r = now(file.content, width);
                    if (!whole(r, file, width)) {
                        std::string lines;
                        for (const QByteArray &l : r.lines)
                            lines += " [" + shown(l) + "]";
                        faults.push_back(shape.name() + " width " + std::to_string(width) + " short "
                                         + std::to_string(text) + " field at " + std::to_string(fieldAt)
                                         + (before ? " (read whole before)" : "") + ": "
                                         + std::to_string(r.lines.size()) + " lines" + lines);
                    }
                }
            }
        }
    }
    // The space holds every shape at most widths: a shape that cannot be made
    // (a field longer than a short record) is left out, not passed.
    EXPECT_GT(rows, 6500);
    EXPECT_GT(earlierWhole, rows / 2);
    std::string list;
    for (size_t i = 0; i < faults.size() && i < 40; ++i)
        list += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << rows << " files not read whole:\n" << list;
}
