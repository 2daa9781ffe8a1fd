/*
 * Converts between QString and Windows-1252 bytes, and builds fixed-width fields and file content
 * from the result. Text goes out through encode(), which decodes its own output to check it and,
 * on a mismatch, walks the text to name the offending character in an EncodingError. canEncode()
 * and field() rest on encode(), while the case mapping asks holds() about each changed letter.
 * Converters are made afresh in each call; the only state kept between calls is the table holds()
 * builds on first use.
 */
#include "platform/fs/cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>


namespace cp1252 {

namespace {

// Qt 6.4's QStringConverter::Encoding has no Windows-1252 entry; the converter
// is found by name (through ICU).
constexpr const char *codecName = "windows-1252";

bool encodesAlone(const QString &character)
{
    QStringEncoder encoder(codecName);
    const QByteArray bytes = encoder.encode(character);
    if (encoder.hasError() || bytes.size() != 1)
        return false;
    // Guard against a converter that substitutes without flagging it.
    QStringDecoder decoder(codecName);
    return QString(decoder.decode(bytes)) == character;
}

void requireValid(const QStringConverter &converter)
{
    if (!converter.isValid())
        throw std::runtime_error(missingConverterMessage().toStdString());
}

QString codePointOf(const QString &character)
{
    // `character` must not be empty: unit 0 is read whenever the size is not 2.
    const uint ucs = character.size() == 2 ? uint(QChar::surrogateToUcs4(character[0], character[1]))
                                           : uint(character[0].unicode());
    // Padded to four hex digits: "A" is 0x41 and gives "U+0041".
    return QStringLiteral("U+%1").arg(ucs, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The message counts positions from 1, while position_ keeps the 0-based index.
EncodingError::EncodingError(const QString &character, qsizetype position)
    : std::runtime_error(QStringLiteral("El carácter \"%1\" (%2, posición %3) no existe en la página de códigos Windows-1252")
                             .arg(character, codePointOf(character))
                             .arg(position + 1)
                             .toStdString())
    , character_(character)
    , position_(position)
{
}

QString EncodingError::codePoint() const
{
    return codePointOf(character_);
}

bool converterWorks(const char *name)
{
    QStringDecoder decoder(name);
    QStringEncoder encoder(name);
    if (!decoder.isValid() || !encoder.isValid())
        return false;
    // Each byte's value equals its index, so after decoding, text.at(0x80) is the character of
    // byte 0x80.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = decoder.decode(all);
    // A length other than 256 would shift the positions compared below or put them out of range.
    if (decoder.hasError() || text.size() != 256)
        return false;
    // The bytes that tell the code page from its neighbours (ISO-8859-1 and
    // -15 share the rest): the euro, the typographic quotes, Ÿ, ¤ and ½.
    const struct { int byte; char16_t character; } marks[] = {
        {0x41, u'A'}, {0x80, u'\u20AC'}, {0x93, u'\u201C'}, {0x9F, u'\u0178'},
        {0xA4, u'\u00A4'}, {0xBD, u'\u00BD'}, {0xD1, u'\u00D1'}, {0xF1, u'\u00F1'},
    };
    for (const auto &m : marks)
        if (text.at(m.byte) != QChar(m.character))
            return false;
    const QByteArray back = encoder.encode(text);
    return !encoder.hasError() && back == all;
}

QString missingConverterMessage()
{
    return QStringLiteral("Falta la conversión de texto Windows-1252 de Qt (ICU): sin ella no se "
                          "pueden leer ni escribir los archivos de intercambio. El programa no "
                          "puede continuar.");
}

QByteArray encode(const QString &text)
{
    QStringEncoder encoder(codecName);
    requireValid(encoder);
    const QByteArray bytes = encoder.encode(text);
    // One byte per UTF-16 unit is required, so a surrogate pair never passes; decoding again
    // catches a substitute written without an error flag.
    if (!encoder.hasError() && bytes.size() == text.size() && decode(bytes) == text)
        return bytes;
    // Find the first character that has no byte, to name it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is tested and reported as one character; a lone surrogate counts as a
        // character of length 1.
        const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size()
                                  && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!encodesAlone(character))
            throw EncodingError(character, i);
        i += length - 1;
    }
    // Every character encodes alone; the text as a whole must then too.
    return bytes;
}

bool canEncode(const QString &text)
{
    try {
        encode(text);
        return true;
    } catch (const EncodingError &) {
        // Only EncodingError means "no"; the std::runtime_error for a missing converter goes on to
        // the caller.
        return false;
    }
}

bool holds(QChar c)
{
    // ASCII and Latin-1's printable half are the code page's own; its
    // 0x80-0x9F block is found once through the converter.
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    // Built on the first call that gets past the range test; if decode() throws, the next such
    // call tries again.
    static const QString bloque = [] {
        QByteArray bytes(32, '\0');
        for (int i = 0; i < 32; ++i)
            bytes[i] = char(0x80 + i);
        return decode(bytes);
    }();
    return !c.isSurrogate() && bloque.contains(c);
}

namespace {

template <class Cambio>
QString cambiaLetras(const QString &text, Cambio cambio)
{
    QString r = text;
    for (QChar &c : r) {
        const QChar otra = cambio(c);
        // "ÿ" becomes "Ÿ" (U+0178, byte 0x9F), but "µ" would become U+039C, which has no byte, so
        // it is kept.
        if (otra != c && holds(otra))
            c = otra;
    }
    return r;
}

} // namespace

QString toUpper(const QString &text)
{
    // QChar's mapping is the one-character one: "ß" has none and stays.
    return cambiaLetras(text, [](QChar c) { return c.toUpper(); });
}

QString toLower(const QString &text)
{
    return cambiaLetras(text, [](QChar c) { return c.toLower(); });
}

QString withoutControls(QString text)
{
    // Must come before the loop, which would otherwise turn the CR and the LF into a blank each.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder(codecName);
    requireValid(decoder);
    return decoder.decode(bytes);
}

QByteArray fitField(const QByteArray &bytes, qsizetype width)
{
    if (width <= 0)
        return {};
    // With width 5, "ABCDEFG" gives "ABCDE" and "ABC" gets two blanks.
    if (bytes.size() >= width)
        return bytes.left(width);
    return bytes + QByteArray(width - bytes.size(), ' ');
}

QByteArray field(const QString &text, qsizetype width)
{
    // The whole text is encoded before the cut, so a character without a byte throws even when it
    // lies past `width`.
    return fitField(encode(text), width);
}

QByteArray joinLines(const QList<QByteArray> &lines)
{
    QByteArray content;
    qsizetype total = 0;
    // Adds up the exact final size, two bytes per line for CR LF: lines of 10 and 4 bytes need 18.
    for (const QByteArray &line : lines)
        total += line.size() + 2;
    content.reserve(total);
    for (const QByteArray &line : lines) {
        content += line;
        content += "\r\n";
    }
    return content;
}

} // namespace cp1252
