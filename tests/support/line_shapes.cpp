/*
 * Builds small text files whose line ends vary in a controlled way, together with the answer
 * expected from a reader. space() lists the shapes, name() puts a shape's name together from its
 * fields, and make() turns a shape into bytes. make() works in a fixed order: the length of the
 * lines, then characters typed in a field, then the expected records, and only after these the
 * stray characters and line ends, which therefore stay out of the expectation.
 */
#include "support/line_shapes.h"

namespace line_shapes {

namespace {

// Names and line ends by the enumerations' order.
const char *endingName(Ending e)
{
    // Indexed by the enumerator's value: a change of order in Ending needs the same change here
    // and in endOf().
    static const char *const names[] = {"crlf", "lf", "cr"};
    return names[int(e)];
}

const char *lengthName(Length l)
{
    static const char *const names[] = {"whole", "short", "long"};
    return names[int(l)];
}

std::string characterName(char c)
{
    return c == '\r' ? "cr" : "lf";
}

std::string recordName(int record)
{
    return record < 0 ? "every_record" : "record_" + std::to_string(record + 1);
}

QByteArray endOf(Ending e)
{
    static const char *const ends[] = {"\r\n", "\n", "\r"};
    return ends[int(e)];
}

// The characters that are not the file's own line end.
std::vector<char> othersOf(Ending e)
{
    switch (e) {
    case Ending::CrLf:
        // Only the pair ends a line here, so either character alone is foreign.
        return {'\r', '\n'};
    case Ending::Lf:
        return {'\r'};
    case Ending::Cr:
        return {'\n'};
    }
    return {};
}

QByteArray withoutTrailingBlanks(QByteArray text)
{
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

} // namespace

std::string Shape::name() const
{
    // For example, crlf_short_6_cr_in_a_field_of_record_2 has six CRs in the record of index 1.
    // The count is written only above one, which keeps the run's name apart from that of the
    // single character.
    std::string n = std::string(endingName(ending)) + "_" + lengthName(length) + "_";
    switch (kind) {
    case Kind::Plain:
        return n + "plain";
    case Kind::InField:
        return n + (count > 1 ? std::to_string(count) + "_" : "") + characterName(character) + "_in_a_field_of_"
               + recordName(record);
    case Kind::AtRecordWidth:
        return n + characterName(character) + "_in_a_field_at_the_record_width";
    case Kind::StrayAfterRecord:
        return n + "stray_" + characterName(character) + "_after_" + recordName(record);
    case Kind::StrayBeforeEnd:
        return n + "stray_" + characterName(character) + "_before_the_end_of_" + recordName(record);
    case Kind::OneCrLf:
        return n + "crlf_ending_" + recordName(record);
    case Kind::EndAfterLast:
        return n + characterName(character) + "_after_the_last_end";
    case Kind::LastWithoutEnd:
        return n + "last_without_end";
    }
    return n;
}

// gtest finds this by argument-dependent lookup and prints the name in place of the object's
// bytes.
void PrintTo(const Shape &shape, std::ostream *os)
{
    *os << shape.name();
}

std::vector<Shape> space()
{
    std::vector<Shape> shapes;
    for (Ending e : {Ending::CrLf, Ending::Lf, Ending::Cr}) {
        for (Length l : {Length::Whole, Length::Short, Length::Long}) {
            shapes.push_back({e, l});
            for (char c : othersOf(e)) {
                for (int r = 0; r < kRecords; ++r)
                    shapes.push_back({e, l, Kind::InField, c, r});
                shapes.push_back({e, l, Kind::InField, c, 1, 6});
            }
            if (l == Length::Short)
                for (char c : othersOf(e))
                    shapes.push_back({e, l, Kind::AtRecordWidth, c, 1});
            for (Kind k : {Kind::StrayAfterRecord, Kind::StrayBeforeEnd}) {
                if (k == Kind::StrayBeforeEnd && l != Length::Long)
                    continue;   // right after the record's text is right before its end
                for (char c : othersOf(e))
                    for (int r : {0, 1, 2, -1})
                        shapes.push_back({e, l, k, c, r});
            }
            // With CR LF as the file's own end this would be the plain shape again.
            if (e != Ending::CrLf)
                for (int r = 0; r < kRecords; ++r)
                    shapes.push_back({e, l, Kind::OneCrLf, 0, r});
            for (char c : othersOf(e))
                shapes.push_back({e, l, Kind::EndAfterLast, c});
            shapes.push_back({e, l, Kind::LastWithoutEnd});
        }
    }
    return shapes;
}

qsizetype shortLength(qsizetype width)
{
    // Three quarters, rounded up: a width of 10 gives 33 / 4 = 8.
    return (3 * width + 3) / 4;
}

qsizetype longLength(qsizetype width)
{
    // At least two blanks more than the record: 10 gives 15, and 3 gives 5.
    return width + qMax<qsizetype>(2, width / 2);
}

File make(const Shape &shape, const QList<QByteArray> &records, qsizetype width, qsizetype fieldAt,
          qsizetype shortText)
{
    if (shortText <= 0)
        shortText = shortLength(width);
    File f;
    const QByteArray end = endOf(shape.ending);
    QList<QByteArray> lines;
    for (int i = 0; i < kRecords; ++i) {
        // Records are padded or cut to exactly `width`; a missing one becomes all blanks.
        QByteArray r = records.value(i).leftJustified(width, ' ', true);
        switch (shape.length) {
        case Length::Whole:
            lines << r;
            break;
        case Length::Short:
            lines << withoutTrailingBlanks(r.left(shortText));
            break;
        case Length::Long:
            lines << r + QByteArray(longLength(width) - width, ' ');
            break;
        }
    }
    // A field's line ends lie inside its record's text, never at its end.
    const auto inText = [&](int record, qsizetype at, int count) {
        // Strictly less, so that a character of the line follows the run: with 8 positions and
        // `at` 5, a count of 2 passes (7 < 8) and a count of 3 does not.
        return at >= 0 && at + count < qMin(lines[record].size(), width);
    };
    if (shape.kind == Kind::InField) {
        if (!inText(shape.record, fieldAt, shape.count))
            return f;
        for (int k = 0; k < shape.count; ++k)
            lines[shape.record][fieldAt + k] = shape.character;
    }
    if (shape.kind == Kind::AtRecordWidth) {
        // The first line cut so that the field of the second stands at the
        // file's offset `width`.
        const qsizetype first = width - end.size() - fieldAt;
        // With a width of 40, CR LF and `fieldAt` 5, the first line keeps 33 bytes, and 33 + 2 + 5
        // = 40. A field too near the record's end would leave the first line empty.
        if (first < 1 || !inText(shape.record, fieldAt, 1))
            return f;
        lines[0] = records.value(0).leftJustified(width, ' ', true).left(first);
        lines[shape.record][fieldAt] = shape.character;
    }
    // The expectation is taken here, after the field characters and before the strays. The cut at
    // `width` drops a long line's extra blanks from the record, while `canonical` keeps them.
    for (const QByteArray &line : lines) {
        f.records << line.left(width);
        f.canonical += line + "\r\n";
    }
    for (int i = 0; i < kRecords; ++i) {
        QByteArray line = lines[i];
        const bool touched = shape.record < 0 || shape.record == i;
        if (shape.kind == Kind::StrayAfterRecord && touched) {
            // In a long line of 15 with a width of 10 the character goes in at 10, before the
            // blanks; a shorter line gets it at its own end.
            const qsizetype at = qMin(line.size(), width);
            line.insert(at, shape.character);
        }
        if (shape.kind == Kind::StrayBeforeEnd && touched)
            line += shape.character;
        QByteArray ending = end;
        if (shape.kind == Kind::OneCrLf && shape.record == i)
            ending = "\r\n";
        if (i + 1 == kRecords) {
            if (shape.kind == Kind::LastWithoutEnd)
                ending.clear();
            if (shape.kind == Kind::EndAfterLast)
                ending += shape.character;
        }
        f.content += line + ending;
    }
    f.made = true;
    return f;
}

} // namespace line_shapes
