#include "linkterm/datapath/text_encoding.h"

#include "platform/charset_conversion.h"

#include <array>
#include <mutex>

namespace linkterm {

namespace {

constexpr int kLeadCount = 0xFE - 0x81 + 1;  // lead bytes 81..FE
constexpr int kTrailCount = 0xFE - 0x40 + 1; // trail bytes 40..FE (7F is never a trail)

// The character of one GB18030 sequence, asked of the C library; 0 when it has none.
char32_t askLibrary(const char* sequence, int length) {
    QByteArray utf32;
    if (!platform::convertCharset("GB18030", "UTF-32LE", QByteArray(sequence, length), utf32) ||
        utf32.size() != 4)
        return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(utf32.constData());
    return static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) | (u[3] << 24));
}

// The two-byte characters, one row per lead byte, filled from the C library the first time a
// row is needed, so that showing GB18030 text costs a table look-up per character.
struct TwoByteRow {
    std::once_flag filled;
    std::array<char32_t, kTrailCount> chars{};
};

char32_t twoByteChar(unsigned char lead, unsigned char trail) {
    static std::array<TwoByteRow, kLeadCount> rows;
    TwoByteRow& row = rows[lead - 0x81];
    std::call_once(row.filled, [&row, lead] {
        for (int t = 0x40; t <= 0xFE; ++t) {
            if (t == 0x7F)
                continue;
            const char seq[2] = {static_cast<char>(lead), static_cast<char>(t)};
            row.chars[t - 0x40] = askLibrary(seq, 2);
        }
    });
    return row.chars[trail - 0x40];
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

QByteArray encodeText(const QString& text, TextEncoding encoding) {
    const QByteArray utf8 = text.toUtf8(); // lone surrogates become U+FFFD here
    if (encoding == TextEncoding::Utf8)
        return utf8;
    QByteArray out;
    if (platform::convertCharset("UTF-8", "GB18030", utf8, out))
        return out;
    // The C library lacks the set: keep the text's bytes rather than lose them.
    return utf8;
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
    s.codePoint = askLibrary(data + pos, 4);
    if (s.codePoint != 0) {
        s.state = SequenceState::Complete;
        s.bytes = 4;
    }
    return s;
}

} // namespace linkterm
