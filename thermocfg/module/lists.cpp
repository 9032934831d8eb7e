/*
 * Supplies the texts of the window's choice lists and translates list positions to and from module
 * codes. The sensor types have codes unrelated to their positions, so one table feeds the item
 * texts and both conversions and keeps them in step. For the module's baud rate, parity, stop bit
 * and channel enable lists the position itself carries the meaning, so reordering their items
 * changes what a selection stands for.
 */
#include "thermocfg/module/lists.h"

#include <array>

namespace thermocfg {

namespace {

struct SensorType {
    const char* item;
    std::int32_t code;
};

// The list order is not the code order: "+-100mV" (35) stands before "RES" (30) and "NTC" (31).
constexpr std::array<SensorType, 13> kSensorTypes{{
    {"PT100", 0x00},
    {"PT1000", 0x01},
    {"K", 0x10},
    {"J", 0x11},
    {"R", 0x12},
    {"S", 0x13},
    {"T", 0x14},
    {"E", 0x15},
    {"B", 0x16},
    {"N", 0x17},
    {"+-100mV", 0x23},
    {"RES", 0x1E},
    {"NTC", 0x1F},
}};

// Both constants are positions in ModuleBaudItems and must follow any change to that list.
constexpr int kBaud43000 = 8;
constexpr int kBaud9600 = 5;

} // namespace

QStringList SensorTypeItems() {
    QStringList items;
    for (const auto& type : kSensorTypes)
        items << QString::fromLatin1(type.item);
    return items;
}

void ListIndex_to_type(std::int32_t intype, std::int32_t& outData) {
    // Callers must preset outData, since an index of -1 passes through without a write.
    if (intype >= 0 && intype < static_cast<std::int32_t>(kSensorTypes.size()))
        outData = kSensorTypes[static_cast<std::size_t>(intype)].code;
}

void type_to_ListIndex(std::int32_t intype, std::int32_t& outData) {
    // Set first, so an unknown code cannot leave an old index behind.
    outData = kNoSelection;
    for (std::size_t i = 0; i < kSensorTypes.size(); ++i)
        if (kSensorTypes[i].code == intype)
            outData = static_cast<std::int32_t>(i);
}

// The first two entries hold codes 0 and 1, which puts "1200" at index 2; removing them would
// shift every rate.
QStringList ModuleBaudItems() {
    return {QStringLiteral("不支持"), QStringLiteral("不支持"), QStringLiteral("1200"),
            QStringLiteral("2400"),   QStringLiteral("4800"),   QStringLiteral("9600"),
            QStringLiteral("19200"),  QStringLiteral("38400"),  QStringLiteral("43000"),
            QStringLiteral("56000"),  QStringLiteral("57600"),  QStringLiteral("115200")};
}

int GuardModuleBaudIndex(int index) {
    return index == kBaud43000 ? kBaud9600 : index;
}

QStringList ParityItems() {
    return {QStringLiteral("NONE"), QStringLiteral("ODD"), QStringLiteral("EVEN")};
}

QStringList StopBitItems() {
    return {QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("2.0")};
}

QStringList ChannelEnableItems() {
    return {QStringLiteral("关闭"), QStringLiteral("开启")};
}

QStringList ChannelItems() {
    return {QStringLiteral("CH1"), QStringLiteral("CH2"), QStringLiteral("CH3"),
            QStringLiteral("CH4")};
}

// Differs from the module's list only at indices 0 and 1, where this one has real rates.
QStringList CombtItems() {
    return {QStringLiteral("300"),   QStringLiteral("600"),   QStringLiteral("1200"),
            QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
            QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("43000"),
            QStringLiteral("56000"), QStringLiteral("57600"), QStringLiteral("115200")};
}

QStringList PcStopBitItems() {
    return {QStringLiteral("1"), QStringLiteral("2")};
}

QStringList PcParityItems() {
    return {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")};
}

} // namespace thermocfg
