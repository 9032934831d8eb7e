/*
 * Computes where each control of the main dialog goes, without touching a widget. The client size
 * and the pixels per unit give a few quantities in units, chiefly the block width and the two area
 * heights; the Place functions position controls from these, and Placer converts to pixels and
 * collects the results. The scale is passed apart from the client size: keeping one scale while
 * the client grows is what gives the blocks more units, whereas measuring it anew each time would
 * only stretch the template.
 */
#include "linkterm/shell/dialog_layout.h"

#include <algorithm>

namespace linkterm {

namespace {

// A drop-down list's template height includes its open list; on screen the closed box is as
// high as an edit.
constexpr int kClosedListHeight = 12;

// Converts units to pixels: the scale times the quantity, truncated toward zero. Fractions of
// a quantity are carried into the product.
class Placer {
public:
    Placer(DialogScale scale, std::vector<Placement>& out) : scale_(scale), out_(out) {}

    // Position and size are truncated separately, so a right edge may fall a pixel short of the
    // converted sum: at scale 1.75, x = 7 and width 25 give 12 + 43 = 55, while 32 units give 56.
    void place(int id, double x, double y, double width, double height) {
        out_.push_back(
            {id, {px(scale_.x, x), px(scale_.y, y), px(scale_.x, width), px(scale_.y, height)}});
    }
    // For a control whose size must not follow the scale; only its position is in units.
    void placePixels(int id, double x, double y, int widthPx, int heightPx) {
        out_.push_back({id, {px(scale_.x, x), px(scale_.y, y), widthPx, heightPx}});
    }

private:
    // The tiny nudge keeps exact products (0.7 x 490 x 2 = 686) from truncating one pixel short
    // because 0.7 has no exact binary form.
    static int px(float scale, double units) {
        // Widened to double before multiplying, so the product is not rounded to float precision
        // ahead of the truncation.
        const double product = double{scale} * units;
        return static_cast<int>(product + (product < 0 ? -1e-6 : 1e-6));
    }
    DialogScale scale_;
    std::vector<Placement>& out_;
};

struct BlockIds {
    int frame, label, area, stop, save, hex, clear;
};
// The constants below fill these structs by position, so reordering a field without reordering
// both initializers would send controls to the wrong places.
struct SendIds {
    int frame, area, file, hex, label, newLine, clear, send, repeat, interval, intervalEdit, ms,
        sentLabel, sentCounter, recvLabel, recvCounter, reset;
    int hexWidth, repeatWidth, intervalWidth; // the two channels' templates differ here
};

constexpr BlockIds kSerialReceive{1175, 1146, 1011, 1057, 1147, 1056, 1039};
constexpr BlockIds kNetReceive{1176, 1149, 1018, 1061, 1145, 1060, 1043};
constexpr SendIds kSerialSend{1177, 1006, 1138, 1065, 1148, 1139, 1036, 1023, 1067, 1153,
                              1051, 1154, 1155, 1077, 1156, 1074, 1071, 36,   38,   16};
constexpr SendIds kNetSend{1178, 1019, 1041, 1052, 1150, 1120, 1068, 1024, 1053, 1169,
                           1069, 1170, 1167, 1076, 1168, 1075, 1070, 33,   40,   19};

void PlaceStatusRow(Placer& p, int x, int y, int W) {
    // The 49 units are the two 2-unit gaps between the statics, 3 units before the radio button
    // and its width of 42. With W = 457 and x = 4, h is 400: the statics are 144, 136 and 120
    // wide, start at 4, 150 and 288 and end at 408, and the button starts at 411.
    const double h = W - 2.0 * x - 49;
    p.place(1174, x, y, 0.36 * h, 15);
    p.place(1143, x + 0.36 * h + 2, y, 0.34 * h, 15);
    p.place(1173, x + 0.7 * h + 4, y, 0.3 * h, 15);
    p.place(1180, W - x - 42, y + 3, 42, 10);
}

void PlaceSerialSettings(Placer& p, int x, int y) {
    p.place(1151, x, y, 229, 57);
    p.place(1161, x + 7, y + 12, 25, 8);
    p.place(1159, x + 7, y + 28, 25, 8);
    p.place(1160, x + 97, y + 28, 25, 8);
    p.place(1157, x + 7, y + 44, 25, 8);
    p.place(1158, x + 97, y + 44, 25, 8);
    p.place(1007, x + 34, y + 10, 151, kClosedListHeight);
    p.place(1014, x + 34, y + 25, 59, kClosedListHeight);
    p.place(1015, x + 34, y + 41, 59, kClosedListHeight);
    p.place(1005, x + 126, y + 25, 59, kClosedListHeight);
    p.place(1016, x + 126, y + 41, 59, kClosedListHeight);
    p.place(1009, x + 189, y + 33, 33, 20);
    p.place(1008, x + 189, y + 11, 33, 20);
}

void PlaceNetSettings(Placer& p, int x, int y) {
    p.place(1152, x, y, 229, 57);
    p.place(1162, x + 11, y + 12, 22, 8);
    p.place(1163, x + 2, y + 28, 31, 8);
    p.place(1164, x + 108, y + 28, 30, 8);
    p.place(1165, x + 10, y + 44, 23, 8);
    p.place(1166, x + 108, y + 44, 30, 8);
    p.place(1121, x + 36, y + 10, 151, kClosedListHeight);
    p.place(1017, x + 36, y + 25, 69, kClosedListHeight);
    p.place(1013, x + 36, y + 41, 69, 12);
    p.place(1125, x + 140, y + 25, 37, 12);
    p.place(1193, x + 179, y + 26, 8, 10);
    p.place(1012, x + 140, y + 41, 47, 12);
    p.place(1127, x + 191, y + 10, 33, 20);
    p.place(1010, x + 191, y + 33, 33, 20);
}

// Here d is the height of the text area alone; the frame adds 18 units above it and 21 below. Some
// controls hang on the left edge and others on x + w, so only the space between them grows.
void PlaceReceiveBlock(Placer& p, const BlockIds& ids, int x, int y, int w, int d) {
    p.place(ids.frame, x, y, w, d + 39);
    p.place(ids.label, x + 4, y + 7, 40, 8);
    p.place(ids.area, x, y + 18, w, d);
    p.place(ids.stop, x + 2, y + d + 24, 43, 10);
    p.place(ids.save, x + w - 53, y + 7, 49, 10);
    p.place(ids.hex, x + w - 93, y + 7, 36, 10);
    p.place(ids.clear, x + w - 51, y + d + 24, 44, 12);
}

// The row under the area mixes both anchors: the left group ends at x + 151 and the clear button
// starts at x + w - 100, so they stay apart from w = 251 upwards. The counters start at d + 42,
// below the frame's bottom edge at d + 39.
void PlaceSendBlock(Placer& p, const SendIds& ids, int x, int y, int w, int d) {
    p.place(ids.frame, x, y, w, d + 39);
    p.place(ids.area, x, y + 18, w, d);
    p.place(ids.file, x + w - 53, y + 7, 42, 10);
    p.place(ids.hex, x + w - 93, y + 7, ids.hexWidth, 10);
    p.place(ids.label, x + 4, y + 7, 40, 8);
    p.place(ids.newLine, x + 2, y + d + 24, 43, 10);
    p.place(ids.clear, x + w - 100, y + d + 24, 44, 12);
    p.place(ids.send, x + w - 51, y + d + 24, 44, 12);
    p.place(ids.repeat, x + 47, y + d + 24, ids.repeatWidth, 10);
    // The wider of the two captions, 19 units, ends at x + 110, one unit before the edit field.
    p.place(ids.interval, x + 91, y + d + 24, ids.intervalWidth, 8);
    p.place(ids.intervalEdit, x + 111, y + d + 22, 28, 12);
    p.place(ids.ms, x + 141, y + d + 24, 10, 10);
    p.place(ids.sentLabel, x + 13, y + d + 44, 23, 9);
    p.place(ids.sentCounter, x + 33, y + d + 43, 43, 10);
    p.place(ids.recvLabel, x + 107, y + d + 44, 23, 9);
    p.place(ids.recvCounter, x + 129, y + d + 43, 43, 10);
    p.place(ids.reset, x + 189, y + d + 42, 24, 11);
}

void PlaceLogo(Placer& p, int x, int y) {
    p.placePixels(kLogoControl, x, y, kLogoWidthPx, kLogoHeightPx);
}

} // namespace

// Both results are later used as divisors, so the client size passed here must not be zero.
DialogScale MeasureDialogScale(int clientWidthPx, int clientHeightPx) {
    return {static_cast<float>(clientWidthPx / double{kTemplateWidthUnits}),
            static_cast<float>(clientHeightPx / double{kTemplateHeightUnits})};
}

LayoutQuantities ComputeLayoutQuantities(int clientWidthPx, int clientHeightPx, DialogScale scale) {
    LayoutQuantities q;
    // The scale is a rounded quotient: a client of exactly n units' width divides back to a hair
    // below n, which must still count as n.
    constexpr double kRounding = 1e-4;
    // A client below the minimum is laid out as if it had the minimum size, so controls run past
    // its edge instead of collapsing onto each other.
    q.W =
        static_cast<int>(std::max(clientWidthPx, kMinLayoutWidthPx) / double{scale.x} + kRounding);
    q.H = static_cast<int>(std::max(clientHeightPx, kMinLayoutHeightPx) / double{scale.y} +
                           kRounding) -
          170;
    // Two columns share what the margins and the 6-unit gap leave: W = 517 gives G = 251, with
    // columns from 4 to 255 and from 261 to 512.
    q.G = (q.W - 15) / 2;
    // 0.7 H and 0.3 H truncated, in exact integer arithmetic.
    q.R = 7 * q.H / 10;
    // Truncating both shares can leave a unit unused: H = 455 gives R = 318 and S = 136.
    q.S = 3 * q.H / 10;
    return q;
}

std::vector<Placement> ComputeDialogLayout(int clientWidthPx, int clientHeightPx,
                                           DialogScale scale) {
    const LayoutQuantities q = ComputeLayoutQuantities(clientWidthPx, clientHeightPx, scale);
    std::vector<Placement> out;
    // Matches the calls below: 4 + 13 + 14 settings and status controls, 2 x 7 receive, 2 x 17
    // send and the logo.
    out.reserve(80);
    Placer p(scale, out);
    PlaceStatusRow(p, 4, 65, q.W);
    PlaceSerialSettings(p, 4, 4);
    PlaceReceiveBlock(p, kSerialReceive, 4, 79, q.G, q.R);
    // A receive block starts at 79 and is R + 39 high, so the send block at R + 118 begins exactly
    // where it ends.
    PlaceSendBlock(p, kSerialSend, 4, q.R + 118, q.G, q.S);
    // The frame is 229 units wide, so its right edge stays 6 units from W; the two settings frames
    // would touch at W = 468.
    PlaceNetSettings(p, q.W - 235, 4);
    PlaceReceiveBlock(p, kNetReceive, q.G + 10, 79, q.G, q.R);
    PlaceSendBlock(p, kNetSend, q.G + 10, q.R + 118, q.G, q.S);
    PlaceLogo(p, q.W / 2 - 16, 25);
    return out;
}

PixelRect PlacementOf(const std::vector<Placement>& layout, int id) {
    for (const Placement& pl : layout)
        if (pl.id == id)
            return pl.rect;
    // An unknown number gives a default rectangle, not an error.
    return {};
}

} // namespace linkterm
