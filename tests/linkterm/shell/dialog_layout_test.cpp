/*
 * Checks the layout arithmetic of the dialog without a window: a size in pixels and a scale go in,
 * quantities in dialog units and one pixel rectangle per control id come out. The quantities are
 * pinned first, then the rectangles that depend on them, at a scale where they are easy to read.
 * The last test compares several sizes by their relations instead of fixed numbers. Units and
 * pixels are cut to whole numbers, so the expected values depend on where each cut happens.
 */
#include "linkterm/shell/dialog_layout.h"

#include <set>

#include <gtest/gtest.h>

using namespace linkterm;

namespace {

constexpr DialogScale kTwo{2.0f, 2.0f}; // every unit two pixels: rectangles are easy to read

struct QuantityCase {
    const char* name;
    int width, height;
    DialogScale scale;
    LayoutQuantities expected;
};

} // namespace

TEST(DialogLayout, QuantitiesOfOnePass) {
    // At exactly 1.75, 957 / 1.75 = 546.9 would be cut to 546; the measured scale has to be
    // slightly smaller for W to reach the template's 547.
    const DialogScale measured = MeasureDialogScale(957, 652); // 宋体 10 pt: 7 x 14 base units
    // In the first row 1094 / 2 gives W = 547, and H = 203 splits into R = 7 * 203 / 10 = 142 and
    // S = 3 * 203 / 10 = 60, so R + S can fall short of H. A size below the minimum gives the same
    // quantities as 915 x 300, where H = 1 leaves R and S at 0.
    const QuantityCase cases[] = {
        {"template size", 1094, 746, kTwo, {547, 203, 266, 142, 60}},
        {"template size, measured scale", 957, 652, measured, {547, 203, 266, 142, 60}},
        {"maximised on 1920 x 1080", 1920, 1017, {1.75f, 1.75f}, {1097, 411, 541, 287, 123}},
        {"below the minimum", 600, 200, {1.75f, 1.75f}, {522, 1, 253, 0, 0}},
        {"at the minimum", 915, 300, {1.75f, 1.75f}, {522, 1, 253, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutQuantities q = ComputeLayoutQuantities(c.width, c.height, c.scale);
        EXPECT_EQ(q.W, c.expected.W);
        EXPECT_EQ(q.H, c.expected.H);
        EXPECT_EQ(q.G, c.expected.G);
        EXPECT_EQ(q.R, c.expected.R);
        EXPECT_EQ(q.S, c.expected.S);
    }
}

TEST(DialogLayout, RectanglesAtTheTemplateSize) {
    // The status row keeps fractions until the pixel: 0.34 * 490 = 166.6 units become 333 pixels,
    // not 2 * 166. For the logo W / 2 is cut first: 2 * (273 - 16) = 514.
    const auto layout = ComputeDialogLayout(1094, 746, kTwo);
    struct Expected {
        int id;
        PixelRect rect;
    };
    // Units times two: columns 266 wide, network column at 276, receive areas 142 and send
    // areas 60 high, network settings at 312.
    const Expected rows[] = {
        {1151, {8, 8, 458, 114}},
        {1152, {624, 8, 458, 114}},
        {1007, {76, 28, 302, 24}},
        {1121, {696, 28, 302, 24}},
        {1193, {982, 60, 16, 20}},
        {1010, {1006, 74, 66, 40}},
        {1175, {8, 158, 532, 362}},
        {1011, {8, 194, 532, 284}},
        {1057, {12, 490, 86, 20}},
        {1147, {434, 172, 98, 20}},
        {1176, {552, 158, 532, 362}},
        {1018, {552, 194, 532, 284}},
        {1043, {982, 490, 88, 24}},
        {1177, {8, 520, 532, 198}},
        {1006, {8, 556, 532, 120}},
        {1023, {438, 688, 88, 24}},
        {1036, {340, 688, 88, 24}},
        {1051, {230, 684, 56, 24}},
        {1077, {74, 726, 86, 20}},
        {1071, {386, 724, 48, 22}},
        {1178, {552, 520, 532, 198}},
        {1019, {552, 556, 532, 120}},
        {1052, {898, 534, 66, 20}},
        {1053, {646, 688, 80, 20}},
        {1169, {734, 688, 38, 16}},
        {1070, {930, 724, 48, 22}},
        // Status row: h = 490; 0.36 h, 0.34 h and 0.3 h wide, from unit 4 to unit W - 49.
        {1174, {8, 130, 352, 30}},
        {1143, {364, 130, 333, 30}},
        {1173, {702, 130, 294, 30}},
        {1180, {1002, 136, 84, 20}},
        // The logo keeps its 56 x 30 pixels at (W / 2 - 16, 25).
        {1191, {514, 50, 56, 30}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(PlacementOf(layout, r.id), r.rect);
    }
    const PixelRect netStatus = PlacementOf(layout, 1173);
    EXPECT_EQ(netStatus.x + netStatus.width, 2 * (547 - 49));
}

TEST(DialogLayout, EveryControlIsPlacedOnce) {
    const auto layout = ComputeDialogLayout(1094, 746, kTwo);
    std::set<int> ids;
    for (const Placement& p : layout)
        ids.insert(p.id);
    // Both counts are needed: the first alone would pass with one control placed twice and another
    // left out.
    EXPECT_EQ(layout.size(), 80u);
    EXPECT_EQ(ids.size(), 80u);
}

TEST(DialogLayout, ResizingKeepsTheCornersTheColumnsAndTheSplit) {
    const DialogScale s{1.75f, 1.75f};
    // Cuts toward zero as the layout does, so edges compare exactly: at width 1920, 1.75 * (1097 -
    // 235) = 1508.5 becomes 1508.
    const auto px = [](float scale, double units) { return static_cast<int>(scale * units); };
    const struct {
        int width, height;
    } sizes[] = {{957, 652}, {1920, 1017}, {1200, 700}, {2560, 1400}, {600, 200}};
    const auto start = ComputeDialogLayout(957, 652, s);
    // 600 x 200 goes through the same checks: the receive and send areas are then 0 high, yet
    // corners and columns still keep their rules.
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const auto layout = ComputeDialogLayout(size.width, size.height, s);
        const LayoutQuantities q = ComputeLayoutQuantities(size.width, size.height, s);
        // Settings groups: same size, top-left and top-right corners.
        EXPECT_EQ(PlacementOf(layout, 1151), PlacementOf(start, 1151));
        const PixelRect net = PlacementOf(layout, 1152);
        EXPECT_EQ(net.width, PlacementOf(start, 1152).width);
        EXPECT_EQ(net.x, px(s.x, q.W - 235));
        EXPECT_EQ(net.y, PlacementOf(start, 1152).y);
        // Two columns of equal width, receive above send in 7 : 3.
        const PixelRect serialRecv = PlacementOf(layout, 1011), netRecv = PlacementOf(layout, 1018);
        const PixelRect serialSend = PlacementOf(layout, 1006), netSend = PlacementOf(layout, 1019);
        EXPECT_EQ(serialRecv.width, netRecv.width);
        EXPECT_EQ(serialSend.width, netSend.width);
        EXPECT_EQ(serialRecv.width, px(s.x, q.G));
        EXPECT_EQ(q.R, 7 * q.H / 10);
        EXPECT_EQ(q.S, 3 * q.H / 10);
        EXPECT_EQ(serialRecv.height, px(s.y, q.R));
        EXPECT_EQ(serialSend.height, px(s.y, q.S));
        EXPECT_LE(serialRecv.x + serialRecv.width, netRecv.x);
        // The radio button stays 4 units from the right of the layout width.
        EXPECT_EQ(PlacementOf(layout, 1180).x, px(s.x, q.W - 46));
    }
}
