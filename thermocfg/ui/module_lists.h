#pragma once
// The items of the module's lists (each item's position is the module's code) and the guard of
// the module baud-rate list.

#include <QStringList>

namespace thermocfg {

inline QStringList ChannelItems() {
    return {QStringLiteral("CH1"), QStringLiteral("CH2"), QStringLiteral("CH3"),
            QStringLiteral("CH4")};
}
inline QStringList SensorTypeItems() {
    return {QStringLiteral("PT100"), QStringLiteral("PT1000"),  QStringLiteral("K"),
            QStringLiteral("J"),     QStringLiteral("R"),       QStringLiteral("S"),
            QStringLiteral("T"),     QStringLiteral("E"),       QStringLiteral("B"),
            QStringLiteral("N"),     QStringLiteral("+-100mV"), QStringLiteral("RES"),
            QStringLiteral("NTC")};
}
inline QStringList BtItems() {
    return {QStringLiteral("不支持"), QStringLiteral("不支持"), QStringLiteral("1200"),
            QStringLiteral("2400"),   QStringLiteral("4800"),   QStringLiteral("9600"),
            QStringLiteral("19200"),  QStringLiteral("38400"),  QStringLiteral("43000"),
            QStringLiteral("56000"),  QStringLiteral("57600"),  QStringLiteral("115200")};
}
inline QStringList UsartPsItems() {
    return {QStringLiteral("NONE"), QStringLiteral("ODD"), QStringLiteral("EVEN")};
}
inline QStringList UsartStopItems() {
    return {QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("2.0")};
}
inline QStringList ChannelEnableItems() {
    return {QStringLiteral("关闭"), QStringLiteral("开启")};
}

// The module baud-rate list never rests on "43000" (index 8): it moves to "9600" (index 5).
inline int GuardBtIndex(int index) {
    return index == 8 ? 5 : index;
}

} // namespace thermocfg
