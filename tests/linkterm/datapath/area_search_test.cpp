/*
 * Checks the two halves of a search in a receive area: turning the typed query into the bytes to
 * look for, and finding those bytes from a given position in either direction.
 */
#include "linkterm/datapath/area_search.h"

#include <gtest/gtest.h>

namespace linkterm {
namespace {

TEST(SearchNeedle, TextInTheAreasEncodingAndPairsInHexadecimal) {
    EXPECT_EQ(SearchNeedle(QString::fromUtf8("温度"), false, TextEncoding::Utf8),
              "\xE6\xB8\xA9\xE5\xBA\xA6");
    EXPECT_EQ(SearchNeedle(QString::fromUtf8("温度"), false, TextEncoding::Gb18030),
              "\xCE\xC2\xB6\xC8");
    // Spacing is free and a lone digit is padded, so all four spellings become the area's own
    // form, "01 03".
    for (const char* query : {"01 03", "0103", "1 3", " 01  03 "})
        EXPECT_EQ(SearchNeedle(QString::fromLatin1(query), true, TextEncoding::Utf8), "01 03")
            << query;
    EXPECT_EQ(SearchNeedle("0a", true, TextEncoding::Utf8), "0A");
    EXPECT_TRUE(SearchNeedle("01 0G", true, TextEncoding::Utf8).isEmpty());
    EXPECT_TRUE(SearchNeedle("", true, TextEncoding::Utf8).isEmpty());
}

TEST(FindInArea, FindsForwardAndBackwardAndWrapsAround) {
    const QByteArray text = "ok 1\nfail\nok 2\n";
    struct Case {
        qsizetype from;
        bool forward;
        qsizetype found;
    };
    // The matches stand at 0 and 10. Forward includes the start itself, backward excludes it: from
    // 10 backward gives 0, and from 0 it wraps to 10.
    for (const Case c : {Case{0, true, 0}, Case{1, true, 10}, Case{11, true, 0},
                         Case{15, false, 10}, Case{10, false, 0}, Case{0, false, 10}}) {
        EXPECT_EQ(FindInArea(text, "ok", c.from, c.forward, false), c.found)
            << c.from << (c.forward ? " forward" : " backward");
    }
    EXPECT_EQ(FindInArea(text, "none", 0, true, false), -1);
    EXPECT_EQ(FindInArea(text, "", 0, true, false), -1);
    // Hexadecimal text: a match starts at a pair.
    const QByteArray hex = "10 01 03 00 01 03 ";
    // Pairs start at multiples of 3, here matching at 3 and 12.
    EXPECT_EQ(FindInArea(hex, "01 03", 0, true, true), 3);
    EXPECT_EQ(FindInArea(hex, "01 03", 4, true, true), 12);
    EXPECT_EQ(FindInArea(hex, "0 0", 0, true, true), -1); // "10 01" holds it, off the pairs
}

} // namespace
} // namespace linkterm
