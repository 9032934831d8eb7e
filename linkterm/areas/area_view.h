#pragma once
// What the receive and send areas share in how they stand on screen and how assistive
// technologies read them: the fixed-pitch cell they lay their glyphs out in, their scroll bars
// and background, and the clamping of the ranges the accessibility text interface asks for.

#include <QString>

class QAbstractScrollArea;

namespace linkterm {

// The size of one glyph cell of the area's fixed-pitch font.
struct AreaCell {
    int width = 8;
    int height = 16;
};

// Gives the area the system's fixed-pitch font, a vertical scroll bar always and no horizontal
// one (rows wrap), keyboard focus and the base colour as background; returns its cell.
AreaCell SetUpAreaView(QAbstractScrollArea* area);

// The units [start, end) of the shown text, with both ends clamped to it (an empty string when
// the range lies outside), as the accessibility text interface hands out ranges.
QString ShownTextRange(const QString& shown, int start, int end);

} // namespace linkterm
