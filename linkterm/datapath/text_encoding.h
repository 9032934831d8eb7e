#pragma once
// The text encoding in which the terminal shows received bytes and turns typed text into bytes:
// UTF-8, or GB18030 (which includes GBK and GB2312) for devices that speak it. The areas always
// hold bytes; the encoding only decides what characters they stand for.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace linkterm {

enum class TextEncoding { Utf8, Gb18030 };

// The name shown in the menu and kept in the settings: "UTF-8" or "GB18030".
QString encodingName(TextEncoding encoding);
std::optional<TextEncoding> encodingFromName(const QString& name);

// GB18030 under a locale whose character set is GB18030, GBK or GB2312; UTF-8 otherwise.
TextEncoding encodingOfCharset(const QByteArray& charset);

// The bytes of text in the encoding. Both encodings cover all of Unicode, so no character is
// replaced by "?"; a lone surrogate (which is no character) becomes U+FFFD first. A character
// that the C library cannot put into GB18030 (a few private-use code points) keeps its UTF-8
// bytes.
QByteArray encodeText(QStringView text, TextEncoding encoding);

// The characters that bytes stand for in the encoding, for the clipboard and the dialog's text
// calls: control characters as themselves, each byte that starts no character (or an
// unfinished sequence at the end) as U+FFFD.
QString decodeText(const QByteArray& bytes, TextEncoding encoding);

// What the GB18030 sequence at pos stands for.
enum class SequenceState { Complete, Incomplete, Invalid };
struct Gb18030Sequence {
    SequenceState state = SequenceState::Invalid;
    char32_t codePoint = 0;
    int bytes = 1;
};
// pos must point at a byte of 0x80 or more. Incomplete: the data ends inside a sequence that
// the next chunk may complete. Invalid: the first byte starts no character (bytes is 1).
Gb18030Sequence decodeGb18030(const char* data, qsizetype size, qsizetype pos);

} // namespace linkterm
