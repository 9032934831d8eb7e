#pragma once
// The windows are laid out in twips; 15 twips make one pixel at 96 dpi. Qt places widgets in
// device-independent pixels and applies the screen's scale factor itself, so a twip value is
// turned into such pixels once, here, and scales with the screen like everything else.

#include <QRect>

namespace thermocfg {

inline constexpr int kTwipsPerPixel = 15;

constexpr int Px(int twips) {
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

inline QRect TwipsRect(int x, int y, int width, int height) {
    return QRect(Px(x), Px(y), Px(width), Px(height));
}

} // namespace thermocfg
