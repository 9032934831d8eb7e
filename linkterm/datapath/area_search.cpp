/*
 * Turns a query into the bytes to look for and finds them in an area's bytes, wrapping around
 * once. In hexadecimal display the needle is spelled as spaced pairs like the area's own text, so
 * the same byte search serves both displays.
 */
#include "linkterm/datapath/area_search.h"

#include "linkterm/datapath/hex_text.h"

namespace linkterm {

namespace {

int hexValue(QChar c) {
    // Rejects other characters before the cast, which keeps only the low byte: U+0131 would
    // otherwise pass as 0x31, the digit 1.
    return c.unicode() < 0x80 ? HexDigitValue(static_cast<char>(c.unicode())) : -1;
}

// "01 03", "0103", "1 3": the bytes 01 03. Empty when anything else is in it.
QByteArray pairsOf(const QString& query) {
    // high holds a first digit still waiting for its second, or -1. "123" gives 12 03, the lone
    // last digit being a byte of its own.
    QByteArray bytes;
    int high = -1;
    for (const QChar c : query) {
        if (c.isSpace()) {
            if (high >= 0)
                bytes.append(static_cast<char>(high));
            high = -1;
            continue;
        }
        const int v = hexValue(c);
        if (v < 0)
            return {};
        if (high < 0) {
            high = v;
        } else {
            bytes.append(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0)
        bytes.append(static_cast<char>(high));
    return bytes;
}

bool matchesAt(const QByteArray& bytes, const QByteArray& needle, qsizetype at, bool hex) {
    return (!hex || at % 3 == 0) && bytes.mid(at, needle.size()) == needle;
}

} // namespace

QByteArray SearchNeedle(const QString& query, bool hex, TextEncoding encoding) {
    if (!hex)
        return encodeText(query, encoding);
    const QByteArray bytes = pairsOf(query);
    if (bytes.isEmpty())
        return {};
    QByteArray text;
    AppendHexPairs(text, bytes.constData(), bytes.size());
    text.chop(1); // the space after the last pair need not follow
    return text;
}

qsizetype FindInArea(const QByteArray& bytes, const QByteArray& needle, qsizetype from,
                     bool forward, bool hex) {
    if (needle.isEmpty() || bytes.size() < needle.size())
        return -1;
    from = std::clamp<qsizetype>(from, 0, bytes.size());
    if (forward) {
        // The second pass starts at 0 and is skipped when the first already did.
        for (qsizetype start : {from, qsizetype(0)}) {
            for (qsizetype at = bytes.indexOf(needle, start); at >= 0;
                 at = bytes.indexOf(needle, at + 1))
                if (matchesAt(bytes, needle, at, hex))
                    return at;
            if (from == 0)
                break;
        }
        return -1;
    }
    for (qsizetype start : {from - 1, bytes.size()}) {
        // A negative start means counting from the end to lastIndexOf, so -1 must end the pass
        // instead of being handed on.
        for (qsizetype at = start < 0 ? -1 : bytes.lastIndexOf(needle, start); at >= 0;
             at = at > 0 ? bytes.lastIndexOf(needle, at - 1) : -1)
            if (matchesAt(bytes, needle, at, hex))
                return at;
    }
    return -1;
}

} // namespace linkterm
