/*
 * Converts between text and the bytes of a send area, where a zero byte is held as 0x07 plus a
 * mark at its offset. TextToAreaBytes encodes text and reports those offsets; AreaBytesToText
 * reverses it for a byte range, and DisplayTextOf builds the visible form with a map back to byte
 * offsets. Both readers walk the bytes glyph by glyph through AreaGlyphAt and ask markedZero, so
 * they agree on what each byte belongs to.
 */
#include "linkterm/datapath/send_area_codec.h"

#include "linkterm/datapath/byte_lines.h"

#include <algorithm>

namespace linkterm {

namespace {

// An unmarked 0x07 is a real bell character, so both the value and the mark must match. With marks
// null no byte counts as a zero.
bool markedZero(const QByteArray& bytes, qsizetype pos, const ZeroMarkList* marks) {
    return bytes[pos] == '\x07' && marks && marks->isMarked(static_cast<std::uint32_t>(pos));
}

} // namespace

Glyph AreaGlyphAt(const QByteArray& bytes, qsizetype pos, TextEncoding encoding) {
    Glyph g;
    if (decodeGlyph(bytes.constData(), bytes.size(), pos, g, encoding))
        return g;
    if (bytes[pos] == '\r')
        return Glyph{Glyph::Kind::Mark, 0x240D, 1, 2};
    // Takes one byte only, so the caller's loop moves on and tries the next byte afresh.
    return Glyph{Glyph::Kind::Mark, 0xFFFD, 1, 2};
}

AreaBytes TextToAreaBytes(QStringView text, TextEncoding encoding) {
    AreaBytes out;
    out.bytes.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    // Encodes the ordinary characters gathered since runStart in one call. It does not move
    // runStart; each caller sets it past the character it handled itself.
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            out.bytes.append(encodeText(text.mid(runStart, end - runStart), encoding));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QChar(0)) {
            flush(i);
            // The offset is taken after the flush and before the append, so it is that of the 0x07
            // itself: "a", U+0000, "b" gives 61 07 62 and zeros {1}.
            out.zeros.push_back(out.bytes.size());
            out.bytes.append('\x07');
            runStart = i + 1;
        } else if (c == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            // Only an LF without a CR before it gets here; the LF of a CR LF stays in the run and
            // is encoded as it stands.
            flush(i);
            out.bytes.append("\r\n");
            runStart = i + 1;
        } else if (c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            // A half of a pair stands for no character: the replacement character, never "?".
            flush(i);
            out.bytes.append(encodeText(u"\uFFFD", encoding));
            runStart = i + 1;
        }
    }
    flush(n);
    return out;
}

QString AreaBytesToText(const QByteArray& bytes, qsizetype from, qsizetype to,
                        const ZeroMarkList* marks, TextEncoding encoding) {
    from = std::clamp<qsizetype>(from, 0, bytes.size());
    // The lower bound is from, so a reversed range gives empty text.
    to = std::clamp<qsizetype>(to, from, bytes.size());
    QString out;
    out.reserve(to - from);
    qsizetype pos = from;
    while (pos < to) {
        if (markedZero(bytes, pos, marks)) {
            out.append(QChar(0));
            ++pos;
            continue;
        }
        if (bytes[pos] == '\r' && pos + 1 < to && bytes[pos + 1] == '\n') {
            out.append(u'\n');
            pos += 2;
            continue;
        }
        const Glyph g = AreaGlyphAt(bytes, pos, encoding);
        // The range may end inside a glyph: with a 3-byte character and to after its second byte,
        // len is 2, and those two bytes go to decodeText below.
        const qsizetype len = std::min<qsizetype>(g.bytes, to - pos);
        if (g.kind == Glyph::Kind::Mark && g.codePoint == 0xFFFD) {
            out.append(QChar(0xFFFD));
        } else if (g.kind == Glyph::Kind::Char && len == g.bytes) {
            if (QChar::requiresSurrogates(g.codePoint)) {
                out.append(QChar(QChar::highSurrogate(g.codePoint)));
                out.append(QChar(QChar::lowSurrogate(g.codePoint)));
            } else {
                out.append(QChar(static_cast<char16_t>(g.codePoint)));
            }
        } else {
            out.append(decodeText(bytes.mid(pos, len), encoding));
        }
        pos += len;
    }
    return out;
}

qsizetype AreaDisplayText::unitOf(qsizetype byteOffset) const {
    // Offsets never decrease, as the search needs. For "a", a 3-byte character and "b" they are 0,
    // 1, 4, 5: byte 2 gives unit 2, and byte 99 gives 4, cut to the text length 3.
    const auto it = std::lower_bound(unitOffsets.begin(), unitOffsets.end(), byteOffset);
    return std::min<qsizetype>(it - unitOffsets.begin(), text.size());
}

AreaDisplayText DisplayTextOf(const QByteArray& bytes, const ZeroMarkList* marks,
                              TextEncoding encoding) {
    AreaDisplayText out;
    out.text.reserve(bytes.size());
    out.unitOffsets.reserve(bytes.size() + 1);
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const Glyph g = AreaGlyphAt(bytes, pos, encoding);
        char32_t cp = g.codePoint;
        if (markedZero(bytes, pos, marks))
            cp = 0x2400;
        else if (g.kind == Glyph::Kind::Break)
            cp = u'\n';
        else if (g.kind == Glyph::Kind::Hidden)
            cp = u'\r';
        else if (g.kind == Glyph::Kind::Mark && cp < 0x2400)
            cp = 0xFFFD; // a C1 control character: no picture of its own
        const QString piece = QString::fromUcs4(&cp, 1);
        // A character above U+FFFF takes two UTF-16 units, and both get the same byte offset,
        // which keeps one entry per unit.
        for (qsizetype i = 0; i < piece.size(); ++i)
            out.unitOffsets.push_back(pos);
        out.text.append(piece);
        pos += g.bytes;
    }
    out.unitOffsets.push_back(bytes.size());
    return out;
}

} // namespace linkterm
