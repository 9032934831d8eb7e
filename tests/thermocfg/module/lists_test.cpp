/*
 * Checks the lists whose item position is translated to or used as a module code. Sensor type
 * codes have gaps, so they go through a pair of mapping functions that must be each other's
 * inverse. In the other lists the index itself is the code, which makes the order of the items
 * part of the protocol.
 */
#include "thermocfg/module/lists.h"

#include <gtest/gtest.h>

namespace {

using thermocfg::kNoSelection;

TEST(SensorTypes, ListIndexAndTypeCodeMapBothWays) {
    struct Row {
        const char* item;
        std::int32_t code;
    };
    const Row table[] = {{"PT100", 0x00}, {"PT1000", 0x01}, {"K", 0x10},       {"J", 0x11},
                         {"R", 0x12},     {"S", 0x13},      {"T", 0x14},       {"E", 0x15},
                         {"B", 0x16},     {"N", 0x17},      {"+-100mV", 0x23}, {"RES", 0x1E},
                         {"NTC", 0x1F}};
    const QStringList items = thermocfg::SensorTypeItems();
    ASSERT_EQ(items.size(), 13);
    for (int index = 0; index < 13; ++index) {
        EXPECT_EQ(items[index], QString::fromLatin1(table[index].item));
        // -99 is neither a listed code nor an index, so a mapping that leaves its output untouched
        // fails here.
        std::int32_t code = -99;
        thermocfg::ListIndex_to_type(index, code);
        EXPECT_EQ(code, table[index].code) << table[index].item;
        std::int32_t back = -99;
        thermocfg::type_to_ListIndex(table[index].code, back);
        EXPECT_EQ(back, index) << table[index].item;
    }
}

// The two directions fail differently: an unknown index keeps the caller's code, while an unknown
// code overwrites the caller's index with kNoSelection. The codes tried include neighbours of
// valid ones, such as 0x22 and 0x24 around 0x23.
TEST(SensorTypes, UnknownIndexLeavesCodeAloneUnknownCodeGivesNoSelection) {
    for (std::int32_t index : {-1, 13, 100}) {
        std::int32_t code = 0x42;
        thermocfg::ListIndex_to_type(index, code);
        EXPECT_EQ(code, 0x42) << index;
    }
    for (std::int32_t code : {0x02, 0x18, 0x20, 0x22, 0x24, 0xFF, -1}) {
        std::int32_t index = 7;
        thermocfg::type_to_ListIndex(code, index);
        EXPECT_EQ(index, kNoSelection) << code;
    }
}

TEST(ModuleBaudList, CodesAreIndicesAndTheGuardTurns43000Into9600) {
    const QStringList items = thermocfg::ModuleBaudItems();
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[0], QStringLiteral("不支持"));
    EXPECT_EQ(items[1], QStringLiteral("不支持"));
    EXPECT_EQ(items[5], QStringLiteral("9600"));
    EXPECT_EQ(items[8], QStringLiteral("43000"));
    EXPECT_EQ(items[11], QStringLiteral("115200"));
    EXPECT_EQ(thermocfg::GuardModuleBaudIndex(8), 5);
    // Every other index passes through unchanged, even -1 and 12, which lie outside the twelve
    // items.
    for (int index : {-1, 0, 1, 5, 7, 9, 11, 12})
        EXPECT_EQ(thermocfg::GuardModuleBaudIndex(index), index);
}

TEST(OtherLists, ItemIndexIsTheModuleCode) {
    EXPECT_EQ(thermocfg::ParityItems(), (QStringList{"NONE", "ODD", "EVEN"}));
    EXPECT_EQ(thermocfg::StopBitItems(), (QStringList{"1.0", "1.5", "2.0"}));
    EXPECT_EQ(thermocfg::ChannelEnableItems(),
              (QStringList{QStringLiteral("关闭"), QStringLiteral("开启")}));
    EXPECT_EQ(thermocfg::ChannelItems(), (QStringList{"CH1", "CH2", "CH3", "CH4"}));
}

} // namespace
