#pragma once
// The items of the port section's lists: the PC's own line settings. The module's lists come
// from thermocfg/module/lists.h.

#include <QStringList>

namespace thermocfg {

// PC baud rates of the port section.
inline QStringList CombtItems() {
    return {QStringLiteral("300"),   QStringLiteral("600"),   QStringLiteral("1200"),
            QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
            QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("43000"),
            QStringLiteral("56000"), QStringLiteral("57600"), QStringLiteral("115200")};
}
inline QStringList PcStopBitItems() {
    return {QStringLiteral("1"), QStringLiteral("2")};
}
inline QStringList PcParityItems() {
    return {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")};
}

} // namespace thermocfg
