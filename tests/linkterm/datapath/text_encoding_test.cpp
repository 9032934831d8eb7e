/*
 * Checks both directions between bytes and text, and the choice of encoding. The decoder is given
 * a buffer and an offset and reports whether a whole character, a cut one or a bad one stands
 * there. The encoder turns typed text into GB18030 or UTF-8 bytes. The lookups map a stored name
 * or a locale charset to one of these two encodings.
 */
#include "linkterm/datapath/text_encoding.h"

#include <gtest/gtest.h>

namespace linkterm {
namespace {

// For states other than Complete, the code point and length are placeholders that the loop does
// not compare.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    SequenceState state;
    char32_t codePoint;
    int length;
};

TEST(Gb18030Decode, SequencesOfOneTwoAndFourBytes) {
    // Incomplete means that more bytes could still finish the character, as with 95 32 82. Invalid
    // means that the bytes present already rule it out: in 81 30 81 41 the fourth byte would have
    // to be a digit from 30 to 39. Two bytes 95 32 are Incomplete rather than Invalid because a
    // digit in second place announces the four-byte form.
    const DecodeCase cases[] = {
        {"温", QByteArray("\xCE\xC2", 2), SequenceState::Complete, U'温', 2},
        {"度", QByteArray("\xB6\xC8", 2), SequenceState::Complete, U'度', 2},
        {"你", QByteArray("\xC4\xE3", 2), SequenceState::Complete, U'你', 2},
        {"euro", QByteArray("\xA2\xE3", 2), SequenceState::Complete, U'€', 2},
        {"U+20000", QByteArray("\x95\x32\x82\x36", 4), SequenceState::Complete, 0x20000, 4},
        {"U+00B8 in four bytes", QByteArray("\x81\x30\x86\x30", 4), SequenceState::Complete, 0x00B8,
         4},
        {"lead at the end", QByteArray("\xCE", 1), SequenceState::Incomplete, 0, 1},
        {"four-byte cut after two", QByteArray("\x95\x32", 2), SequenceState::Incomplete, 0, 1},
        {"four-byte cut after three", QByteArray("\x95\x32\x82", 3), SequenceState::Incomplete, 0,
         1},
        {"0x80 alone", QByteArray("\x80\x41", 2), SequenceState::Invalid, 0, 1},
        {"0xFF alone", QByteArray("\xFF\x41", 2), SequenceState::Invalid, 0, 1},
        {"lead then space", QByteArray("\xCE\x20", 2), SequenceState::Invalid, 0, 1},
        {"lead then 7F", QByteArray("\xCE\x7F", 2), SequenceState::Invalid, 0, 1},
        {"digit then no lead", QByteArray("\x81\x30\x20\x30", 4), SequenceState::Invalid, 0, 1},
        {"lead digit lead no digit", QByteArray("\x81\x30\x81\x41", 4), SequenceState::Invalid, 0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Gb18030Sequence s = decodeGb18030(c.bytes.constData(), c.bytes.size(), 0);
        EXPECT_EQ(s.state, c.state);
        if (c.state == SequenceState::Complete) {
            EXPECT_EQ(s.codePoint, c.codePoint);
            EXPECT_EQ(s.bytes, c.length);
        }
    }
}

TEST(TextEncoding, TypedTextBecomesTheBytesOfTheChosenEncoding) {
    EXPECT_EQ(encodeText(QStringLiteral("你好"), TextEncoding::Gb18030),
              QByteArray("\xC4\xE3\xBA\xC3"));
    EXPECT_EQ(encodeText(QStringLiteral("你好"), TextEncoding::Utf8),
              QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD"));
    // Characters outside GBK still have bytes in GB18030: nothing becomes "?".
    EXPECT_EQ(encodeText(QString::fromUcs4(U"\U00020000a\u00b8", 3), TextEncoding::Gb18030),
              QByteArray("\x95\x32\x82\x36"
                         "a"
                         "\x81\x30\x86\x30"));
    EXPECT_EQ(encodeText(QStringLiteral("A\r\nB"), TextEncoding::Gb18030), QByteArray("A\r\nB"));
    // A private-use character that the C library cannot write keeps its UTF-8 bytes; the rest
    // of the text stays GB18030.
    EXPECT_EQ(encodeText(QString::fromUtf8("\uE78D你"), TextEncoding::Gb18030),
              QByteArray("\xEE\x9E\x8D\xC4\xE3"));
}

TEST(TextEncoding, NamesAndLocaleCharsets) {
    EXPECT_EQ(encodingFromName(QStringLiteral("GB18030")), TextEncoding::Gb18030);
    EXPECT_EQ(encodingFromName(QStringLiteral("UTF-8")), TextEncoding::Utf8);
    // An unknown name gives no value, so the caller can tell it from a valid choice. The charset
    // lookup below instead falls back to UTF-8 and always has an answer.
    EXPECT_EQ(encodingFromName(QStringLiteral("Latin-1")), std::nullopt);
    // The older GBK and GB2312 names select GB18030, which extends both, and the lower-case entry
    // shows that case does not matter.
    for (const char* charset : {"GB18030", "GBK", "gb2312"})
        EXPECT_EQ(encodingOfCharset(charset), TextEncoding::Gb18030) << charset;
    for (const char* charset : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-1", ""})
        EXPECT_EQ(encodingOfCharset(charset), TextEncoding::Utf8) << charset;
}

} // namespace
} // namespace linkterm
