#pragma once
// The splash's picture: the TQ4802 module and the product line, drawn by the program itself.

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace thermocfg {

inline constexpr int kSplashPictureWidth = 800;
inline constexpr int kSplashPictureHeight = 641;

QPixmap DrawSplashPicture();
// The module of the splash alone, centred on a transparent square of size pixels: the
// program's desktop icon.
QImage DrawModuleIcon(int size);
// The same module painted on any device (an SVG file, for the scalable icon).
void PaintModuleIcon(QPainter& p, int size);

} // namespace thermocfg
