#pragma once
// The terminal's own pictures, drawn at start: the window icon 118 and the 56 x 30 bitmap 114
// shown in the main dialog and in the About dialog.

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace linkterm {

QIcon WindowIcon(); // icon 118
// The picture of icon 118 at any square size, on a transparent ground (the desktop icons of
// the installed program are rendered from it).
QImage IconPicture(int size);
// The same picture painted on any device (an SVG file, for the scalable icon).
void PaintIconPicture(QPainter& p, int size);
QPixmap LogoBitmap(); // bitmap 114, 56 x 30 pixels

} // namespace linkterm
