#pragma once
// Where a receive area at its limit lets its oldest data go: at the start of a whole line, so
// that the first line it keeps is whole and the conversions of what it keeps stay byte-exact.

#include "linkterm/datapath/text_encoding.h"

#include <QByteArray>

#include <functional>

namespace linkterm {

// A trim of a full area leaves this much of its limit free, so that the area is not trimmed
// again for every chunk that follows.
inline constexpr qsizetype TrimSlackOf(qsizetype limit) {
    return limit / 16;
}

// The number of leading bytes of text to let go, at least atLeast (all of it when atLeast
// reaches its size). Text: the start of the first line at or after atLeast; hexadecimal text:
// right after the first pair "0A" at or after it. A line too long for that (the next line starts
// more than 64 KiB later) is cut inside, at a character (text) or pair (hexadecimal) boundary.
// startAtOrAfter gives the first character start at or after an offset in the text's encoding;
// without it the text is read as UTF-8.
using CharacterStartFn = std::function<qsizetype(qsizetype)>;
qsizetype TrimCut(const QByteArray& text, qsizetype atLeast, bool hex,
                  const CharacterStartFn& startAtOrAfter = {});

// Where the first whole line of received bytes starts (after the first LF), or, when none ends
// within 64 KiB, the first character boundary that can be told without knowing what came
// before (in GB18030: after a byte below 0x30, which no character continues with).
qsizetype FirstLineStart(const QByteArray& bytes, TextEncoding encoding = TextEncoding::Utf8);

} // namespace linkterm
