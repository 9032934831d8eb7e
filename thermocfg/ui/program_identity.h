#pragma once
// Who the configuration tool says it is: its settings name, its title, the maker's name and web
// address, and the captions built from them.

#include <QString>

namespace thermocfg {

// The settings store's application name (the executable's file name).
inline const QString kAppName = QStringLiteral("thermocfg");
// Caption of the check and port message boxes.
inline const QString kProgramTitle = QStringLiteral("thermocfg");
inline const QString kMakerName = QStringLiteral("示例测控技术有限公司");
inline const QString kMakerAddress = QStringLiteral("http://www.example.com");
inline const QString kVersionText = QStringLiteral("V1.0");

// "TQ4802 调试软件", the maker's address in capitals without its scheme, and the version.
inline QString MainWindowCaption() {
    QString address = kMakerAddress;
    address.remove(QStringLiteral("http://"));
    return QStringLiteral("TQ4802 调试软件 ") + address.toUpper() + QLatin1Char(' ') + kVersionText;
}

// The splash's product line.
inline QString SplashProductLine() {
    return QStringLiteral("TQ4802 温度变送模块调试软件 ") + kMakerName + QLatin1Char(' ') +
           kVersionText;
}

} // namespace thermocfg
