#include "linkterm/datapath/text_encoding.h"

#include "platform/charset_conversion.h"

#include <array>
#include <memory>
#include <mutex>

namespace linkterm {

namespace {

constexpr int kLeadCount = 0xFE - 0x81 + 1;  // lead bytes 81..FE
constexpr int kTrailCount = 0xFE - 0x40 + 1; // trail bytes 40..FE (7F is never a trail)
// Four-byte sequences lead, digit, lead, digit: one row per first two bytes, holding the
// 126 * 10 sequences that share them.
constexpr int kFourByteRows = kLeadCount * 10;
constexpr int kFourByteRowSize = kLeadCount * 10;

// The character of one GB18030 sequence, asked of the C library; 0 when it has none.
char32_t askLibrary(platform::CharsetConverter& library, const char* sequence, int length) {
    QByteArray utf32;
    if (!library.convert(sequence, length, utf32) || utf32.size() != 4)
        return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(utf32.constData());
    return static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) | (u[3] << 24));
}

// The characters of GB18030 in rows that the C library fills the first time a row is needed,
// so that showing GB18030 text costs a table look-up per character.
template <int Size> struct Row {
    std::once_flag filled;
    std::array<char32_t, Size> chars{};
};

char32_t twoByteChar(unsigned char lead, unsigned char trail) {
    static std::array<Row<kTrailCount>, kLeadCount> rows;
    Row<kTrailCount>& row = rows[lead - 0x81];
    std::call_once(row.filled, [&row, lead] {
        platform::CharsetConverter library("GB18030", "UTF-32LE");
        for (int t = 0x40; t <= 0xFE; ++t) {
            if (t == 0x7F)
                continue;
            const char seq[2] = {static_cast<char>(lead), static_cast<char>(t)};
            row.chars[t - 0x40] = askLibrary(library, seq, 2);
        }
    });
    return row.chars[trail - 0x40];
}

char32_t fourByteChar(const unsigned char* s) {
    static std::array<std::once_flag, kFourByteRows> filled;
    static std::array<std::unique_ptr<std::array<char32_t, kFourByteRowSize>>, kFourByteRows> rows;
    const int index = (s[0] - 0x81) * 10 + (s[1] - 0x30);
    std::call_once(filled[index], [index, s] {
        auto row = std::make_unique<std::array<char32_t, kFourByteRowSize>>();
        platform::CharsetConverter library("GB18030", "UTF-32LE");
        char seq[4] = {static_cast<char>(s[0]), static_cast<char>(s[1]), 0, 0};
        for (int i = 0; i < kFourByteRowSize; ++i) {
            seq[2] = static_cast<char>(0x81 + i / 10);
            seq[3] = static_cast<char>(0x30 + i % 10);
            (*row)[i] = askLibrary(library, seq, 4);
        }
        rows[index] = std::move(row);
    });
    return (*rows[index])[(s[2] - 0x81) * 10 + (s[3] - 0x30)];
}

bool isLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool isDigit(unsigned char b) {
    return b >= 0x30 && b <= 0x39;
}

} // namespace

QString encodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Gb18030 ? QStringLiteral("GB18030") : QStringLiteral("UTF-8");
}

std::optional<TextEncoding> encodingFromName(const QString& name) {
    if (name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return TextEncoding::Utf8;
    if (name.compare(QLatin1String("GB18030"), Qt::CaseInsensitive) == 0)
        return TextEncoding::Gb18030;
    return std::nullopt;
}

TextEncoding encodingOfCharset(const QByteArray& charset) {
    const QByteArray c = charset.toUpper();
    if (c == "GB18030" || c == "GBK" || c == "GB2312" || c == "EUC-CN" || c == "CP936")
        return TextEncoding::Gb18030;
    return TextEncoding::Utf8;
}

QByteArray encodeText(QStringView text, TextEncoding encoding) {
    // Lone surrogates become U+FFFD here, not "?".
    QString whole;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            if (whole.isNull())
                whole = text.toString();
            whole[i] = QChar(0xFFFD);
        }
    }
    const QStringView clean = whole.isNull() ? text : QStringView(whole);
    const QByteArray utf8 = clean.toUtf8();
    if (encoding == TextEncoding::Utf8)
        return utf8;
    platform::CharsetConverter library("UTF-8", "GB18030");
    QByteArray out;
    if (!library.valid())
        return utf8; // the C library lacks the set: keep the text's bytes rather than lose them
    if (library.convert(utf8.constData(), utf8.size(), out))
        return out;
    // A character without GB18030 bytes in the C library: one character at a time, that one
    // keeping its UTF-8 bytes.
    QByteArray result;
    QByteArray piece;
    const char* d = utf8.constData();
    for (qsizetype pos = 0; pos < utf8.size();) {
        const auto b = static_cast<unsigned char>(d[pos]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (library.convert(d + pos, length, piece))
            result.append(piece);
        else
            result.append(d + pos, length);
        pos += length;
    }
    return result;
}

QString decodeText(const QByteArray& bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8)
        return QString::fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    const char* d = bytes.constData();
    for (qsizetype pos = 0; pos < bytes.size();) {
        const auto b = static_cast<unsigned char>(d[pos]);
        if (b < 0x80) {
            out.append(QChar(b));
            ++pos;
            continue;
        }
        const Gb18030Sequence s = decodeGb18030(d, bytes.size(), pos);
        if (s.state == SequenceState::Complete)
            out.append(QString::fromUcs4(&s.codePoint, 1));
        else
            out.append(QChar(0xFFFD));
        pos += s.state == SequenceState::Complete ? s.bytes : 1;
    }
    return out;
}

Gb18030Sequence decodeGb18030(const char* data, qsizetype size, qsizetype pos) {
    const auto* d = reinterpret_cast<const unsigned char*>(data);
    const unsigned char b0 = d[pos];
    Gb18030Sequence s;
    if (!isLead(b0))
        return s; // 80 and FF start no character
    if (pos + 1 >= size) {
        s.state = SequenceState::Incomplete;
        return s;
    }
    const unsigned char b1 = d[pos + 1];
    if ((b1 >= 0x40 && b1 <= 0x7E) || (b1 >= 0x80 && b1 <= 0xFE)) {
        s.codePoint = twoByteChar(b0, b1);
        if (s.codePoint != 0) {
            s.state = SequenceState::Complete;
            s.bytes = 2;
        }
        return s;
    }
    if (!isDigit(b1))
        return s;
    // Four bytes: lead, digit, lead, digit.
    for (int i = 2; i < 4; ++i) {
        if (pos + i >= size) {
            s.state = SequenceState::Incomplete;
            return s;
        }
        const unsigned char b = d[pos + i];
        if (i == 2 ? !isLead(b) : !isDigit(b))
            return s;
    }
    s.codePoint = fourByteChar(d + pos);
    if (s.codePoint != 0) {
        s.state = SequenceState::Complete;
        s.bytes = 4;
    }
    return s;
}

} // namespace linkterm
