#pragma once
// The display step of a receive path: one received chunk appended to a receive area, as
// hexadecimal text in batches or as text with its zero bytes marked.

#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/zero_marks.h"

namespace linkterm {

// Hexadecimal: "%02X " pairs in batches of at most 4098 characters, continuing the line.
// Text: an empty area starts a new mark list; each zero byte becomes 0x07 and its position is
// marked; the chunk goes in as one append.
// When the chunk would take the area past its limit, the area first lets its oldest whole lines
// go (TrimCut), leaving a sixteenth of the limit free after the chunk, and the marks move with
// the text; a chunk larger than that shows only its newest lines. The counters are not touched.
void ShowReceivedIn(AreaText& area, ZeroMarkList& marks, bool hex, const char* bytes,
                    qsizetype count);

// How many received bytes the area keeps after a trim: what arrives beyond that before it is
// shown would be let go again at once.
qsizetype ReceivedBytesKept(const AreaText& area, bool hex);

// Newer data that fills the area by itself follows: the area lets go of everything it holds
// (and notes it), and the marks go with it.
void DropAllShown(AreaText& area, ZeroMarkList& marks);

} // namespace linkterm
