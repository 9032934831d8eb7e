#pragma once
// The build step that writes a program's desktop icon into a hicolor theme tree:
// OUTDIR/<N>x<N>/apps/NAME.png for every size N given, and OUTDIR/scalable/apps/NAME.svg for
// "svg" where Qt's SVG module is there.
//
//   PROGRAM OUTDIR NAME 48 128 256 svg

#include <functional>

class QPainter;

namespace icon_render {

// Draws the icon into a square of size pixels.
using PaintIcon = std::function<void(QPainter&, int size)>;

// The whole step: parses the arguments, writes every file. Returns the exit code (0 written,
// 1 a file could not be written, 2 wrong arguments).
int RenderIcons(int argc, char** argv, const char* program, const PaintIcon& paint);

} // namespace icon_render
