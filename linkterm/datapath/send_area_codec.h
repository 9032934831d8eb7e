#pragma once
// The one mapping between the bytes a send area holds and text: what typed, pasted or set text
// becomes (TextToAreaBytes), and what the bytes read as for the clipboard, the dialog's text
// calls and assistive technologies. Zero bytes are held as a marked 0x07, as the receive areas
// hold them.

#include "linkterm/datapath/byte_lines.h"
#include "linkterm/datapath/text_encoding.h"
#include "linkterm/datapath/zero_marks.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace linkterm {

struct AreaBytes {
    QByteArray bytes;
    std::vector<qsizetype> zeros; // offsets into bytes of the 0x07 bytes that stand for 0x00
};

// Text as a send area takes it: each character in the encoding; a line break (LF, or CR LF)
// as the area's CR LF; a lone CR stays a CR; U+0000 as a marked 0x07.
AreaBytes TextToAreaBytes(QStringView text, TextEncoding encoding = TextEncoding::Utf8);

// The bytes [from, to) of an area as text: CR LF as LF, a marked 0x07 as U+0000, bytes that
// are not valid in the encoding as U+FFFD. marks may be nullptr.
QString AreaBytesToText(const QByteArray& bytes, qsizetype from, qsizetype to,
                        const ZeroMarkList* marks, TextEncoding encoding = TextEncoding::Utf8);

// The glyph at pos of a complete text (nothing more will be appended): an unfinished sequence at
// the end is one invalid byte, a CR at the end a lone CR.
Glyph AreaGlyphAt(const QByteArray& bytes, qsizetype pos,
                  TextEncoding encoding = TextEncoding::Utf8);

// The text as it is shown, for assistive technologies: characters as themselves, control
// characters as their control pictures (a marked zero as U+2400), invalid bytes as U+FFFD,
// CR LF as "\r\n". unitOffsets[i] is the byte offset where the i-th UTF-16 unit's glyph starts;
// it has one more entry than text, the length of the bytes.
struct AreaDisplayText {
    QString text;
    std::vector<qsizetype> unitOffsets;
    // The UTF-16 offset of the glyph that starts at or after a byte offset.
    qsizetype unitOf(qsizetype byteOffset) const;
};
AreaDisplayText DisplayTextOf(const QByteArray& bytes, const ZeroMarkList* marks,
                              TextEncoding encoding = TextEncoding::Utf8);

} // namespace linkterm
