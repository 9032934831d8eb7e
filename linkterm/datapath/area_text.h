#pragma once
// What the receive display and the conversions need of a text area: a byte string with a
// text limit. An append takes no more than the limit; the receive display makes room before it
// appends by letting the oldest whole lines go (dropFront), as a terminal's scroll-back does,
// and the area then shows at its top that older data was dropped.

#include "linkterm/datapath/byte_lines.h"
#include "linkterm/datapath/text_encoding.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace linkterm {

inline constexpr qsizetype kPlainTextLimit = 1048576;
inline constexpr qsizetype kHexTextLimit = 3145728;

class AreaText {
public:
    virtual ~AreaText() = default;
    virtual qsizetype length() const = 0;
    virtual QByteArray bytes() const = 0;
    virtual void clear() = 0;
    // Appends at the end (what fits under the limit) and brings the end into view.
    virtual void append(const QByteArray& bytes) = 0;
    virtual void setTextLimit(qsizetype limit) = 0;
    virtual qsizetype textLimit() const = 0;
    // The text is now hexadecimal pairs (or no longer): a view may keep pairs whole on a row.
    virtual void setHexLayout(bool) {}

    // Lets the first count bytes go (count lies at a character boundary) and notes that older
    // data was dropped.
    virtual void dropFront(qsizetype count) {
        const QByteArray rest = bytes().mid(count);
        clear();
        append(rest);
        setDroppedOlder(true);
    }
    // The encoding the area reads its bytes in.
    virtual TextEncoding textEncoding() const { return TextEncoding::Utf8; }
    // The first character start at or after offset, where a trim may cut.
    virtual qsizetype characterStartAtOrAfter(qsizetype offset) const {
        return GlyphStartAtOrAfter(bytes(), 0, offset, textEncoding());
    }
    // What is appended between the two calls is data the terminal sent (显示发送): the area
    // shows it in a colour of its own.
    virtual void beginSent() {}
    virtual void endSent() {}
    // The bytes appended from now on were read at msOfDay (milliseconds since midnight); an area
    // that shows time stamps stamps each line they start with it.
    virtual void setArrivalTime(std::uint32_t) {}
    // A frame ended (分帧): what comes next starts a new display line; no byte is added.
    virtual void breakLine() {}
    // What a conversion between text and hexadecimal carries over besides the bytes: where
    // frames start and the lines' time stamps, at the offset of the data byte they stand at.
    struct LineMark {
        qsizetype dataOffset = 0;
        bool frame = false;
        bool stamped = false;
        std::uint32_t msOfDay = 0;
        bool sent = false;
    };
    // hex: whether the area holds hexadecimal text now (three characters a byte).
    virtual std::vector<LineMark> lineMarks(bool) const { return {}; }
    // After the converted bytes are in: puts the marks back (in hexadecimal a stamped line
    // starts a frame of its own).
    virtual void restoreLineMarks(const std::vector<LineMark>&, bool) {}
    // Whether older data was dropped since the area was last emptied (clear() forgets it).
    virtual bool droppedOlder() const { return false; }
    virtual void setDroppedOlder(bool) {}
};

} // namespace linkterm
