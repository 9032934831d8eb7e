/*
 * Finds where text may be cut at its front. Both functions prefer the place after a line feed
 * within about 64 KiB and otherwise fall back on a pair or character boundary.
 */
#include "linkterm/datapath/area_trim.h"

#include <algorithm>

namespace linkterm {

namespace {

constexpr qsizetype kLongestLineDrop = 64 * 1024;

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

qsizetype TrimCut(const QByteArray& text, qsizetype atLeast, bool hex,
                  const CharacterStartFn& startAtOrAfter) {
    const qsizetype size = text.size();
    if (atLeast <= 0)
        return 0;
    if (atLeast >= size)
        return size;
    const qsizetype bound = std::min(size, atLeast + kLongestLineDrop);
    if (hex) {
        // Pairs are "%02X ", so a match of "0A " always starts at a pair.
        const qsizetype pairAt = (atLeast + 2) / 3 * 3;
        // For atLeast 7, pairAt is 9 and the search starts at 6: a line feed pair there ends at 9,
        // which already drops enough.
        const qsizetype found = text.indexOf("0A ", std::max<qsizetype>(0, pairAt - 3));
        if (found >= 0 && found + 3 <= bound)
            return found + 3;
        return std::min(pairAt, size);
    }
    // Starting one byte early lets a line feed at atLeast - 1 give a cut of exactly atLeast.
    const qsizetype found = text.indexOf('\n', atLeast - 1);
    if (found >= 0 && found + 1 <= bound)
        return found + 1;
    if (startAtOrAfter)
        return std::min(size, startAtOrAfter(atLeast));
    qsizetype cut = atLeast;
    // A UTF-8 character has at most three continuation bytes.
    for (int i = 0; i < 3 && cut < size && isContinuationByte(text[cut]); ++i)
        ++cut;
    return cut;
}

qsizetype FirstLineStart(const QByteArray& bytes, TextEncoding encoding) {
    const qsizetype lf = bytes.indexOf('\n');
    if (lf >= 0 && lf < kLongestLineDrop)
        return lf + 1;
    if (encoding == TextEncoding::Gb18030) {
        const qsizetype end = std::min<qsizetype>(bytes.size(), kLongestLineDrop);
        // No byte of a multi-byte GB18030 character is below 0x30, so such a byte is a whole
        // character and the next one starts another.
        for (qsizetype i = 0; i < end; ++i)
            if (static_cast<unsigned char>(bytes[i]) < 0x30)
                return i + 1;
        return 0;
    }
    qsizetype at = 0;
    while (at < std::min<qsizetype>(3, bytes.size()) && isContinuationByte(bytes[at]))
        ++at;
    return at;
}

} // namespace linkterm
