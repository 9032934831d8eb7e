// The conversions of a text area between text and hexadecimal on arbitrary content: no crash,
// no sanitizer report, and no byte changed. The first input byte says whether the area starts
// as text or as hexadecimal text.
//
// Text: to hexadecimal and back gives the same text, with zero bytes shown as 0x07 and marked;
// a second trip to hexadecimal gives the same hexadecimal text as the first.
// Hexadecimal text (anything typed): to text, hexadecimal and text again gives the same text,
// and every mark points at a 0x07.

#include "fuzz/require.h"
#include "linkterm/datapath/hex_text.h"

#include <cstddef>
#include <cstdint>

using fuzzing::Require;

namespace {

class Area : public linkterm::AreaText {
public:
    qsizetype length() const override { return text_.size(); }
    QByteArray bytes() const override { return text_; }
    void clear() override { text_.clear(); }
    void append(const QByteArray& b) override {
        text_.append(b.left(std::max<qsizetype>(0, limit_ - text_.size())));
    }
    void setTextLimit(qsizetype l) override { limit_ = l; }
    qsizetype textLimit() const override { return limit_; }

private:
    QByteArray text_;
    qsizetype limit_ = linkterm::kPlainTextLimit;
};

void RequireMarksOnBell(const QByteArray& text, const linkterm::ZeroMarkList& marks) {
    for (std::uint32_t p : marks.positions())
        Require(p < static_cast<std::uint32_t>(text.size()) && text[p] == '\x07');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool startsAsHex = data[0] & 1;
    const QByteArray content(reinterpret_cast<const char*>(data + 1),
                             static_cast<qsizetype>(size - 1));
    Area area;
    linkterm::ZeroMarkList marks;
    using linkterm::AreaDirection;

    if (!startsAsHex) {
        area.append(content);
        linkterm::ConvertArea(area, marks, AreaDirection::ToHex);
        const QByteArray hex = area.bytes();
        Require(hex.size() == content.size() * 3);
        linkterm::ConvertArea(area, marks, AreaDirection::ToText);
        QByteArray expected = content;
        expected.replace('\0', '\x07');
        Require(area.bytes() == expected);
        RequireMarksOnBell(area.bytes(), marks);
        linkterm::ConvertArea(area, marks, AreaDirection::ToHex);
        Require(area.bytes() == hex);
        return 0;
    }

    area.setTextLimit(linkterm::kHexTextLimit);
    area.append(content);
    linkterm::ConvertArea(area, marks, AreaDirection::ToText);
    const QByteArray text = area.bytes();
    Require(text.indexOf('\0') < 0);
    RequireMarksOnBell(text, marks);
    linkterm::ConvertArea(area, marks, AreaDirection::ToHex);
    linkterm::ConvertArea(area, marks, AreaDirection::ToText);
    Require(area.bytes() == text);
    RequireMarksOnBell(area.bytes(), marks);
    return 0;
}
