#pragma once
// Placement of the main dialog's 80 controls for a client area, worked out in layout units (the
// dialog template's units) and turned into pixels with the two scale factors measured at start.
// Pure arithmetic: no widgets.

#include <vector>

namespace linkterm {

// Pixels per layout unit, measured once from the freshly created dialog.
struct DialogScale {
    float x = 1.0f;
    float y = 1.0f;
};

inline constexpr int kTemplateWidthUnits = 547;
inline constexpr int kTemplateHeightUnits = 373;
inline constexpr int kMinLayoutWidthPx = 915;
inline constexpr int kMinLayoutHeightPx = 300;
inline constexpr int kLogoWidthPx = 56;
inline constexpr int kLogoHeightPx = 30;
inline constexpr int kLogoControl = 1191;

DialogScale MeasureDialogScale(int clientWidthPx, int clientHeightPx);

// The quantities of one layout pass, in units.
struct LayoutQuantities {
    int W = 0; // layout width
    int H = 0; // layout height less the fixed rows
    int G = 0; // width of each column
    int R = 0; // height of the receive areas
    int S = 0; // height of the send areas
};

LayoutQuantities ComputeLayoutQuantities(int clientWidthPx, int clientHeightPx, DialogScale scale);

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct Placement {
    int id = 0;
    PixelRect rect;
};

// Every control's rectangle in client pixels, in placement order (status row, serial settings,
// serial blocks, network settings, network blocks, logo).
std::vector<Placement> ComputeDialogLayout(int clientWidthPx, int clientHeightPx,
                                           DialogScale scale);

// The rectangle of one control in a computed layout; a zero rectangle when it is not there.
PixelRect PlacementOf(const std::vector<Placement>& layout, int id);

} // namespace linkterm
