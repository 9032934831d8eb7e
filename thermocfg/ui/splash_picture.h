#pragma once
// The splash's picture: the TQ4802 module and the product line, drawn by the program itself.

#include <QPixmap>

namespace thermocfg {

inline constexpr int kSplashPictureWidth = 800;
inline constexpr int kSplashPictureHeight = 641;

QPixmap DrawSplashPicture();

} // namespace thermocfg
