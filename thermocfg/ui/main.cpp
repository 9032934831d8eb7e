// thermocfg: the TQ4802 configuration tool. Starts with the splash; the program ends when its
// last window closes.

#include "thermocfg/ui/program_identity.h"
#include "thermocfg/ui/startup.h"
#include "thermocfg/ui/usage.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (thermocfg::AsksForUsage(argc, argv)) {
        std::fputs(thermocfg::UsageText().toUtf8().constData(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(thermocfg::kAppName);
    // Ties the window to its desktop entry (its name and icon in the desktop's task list).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.thermocfg"));
    thermocfg::StartUp();
    return QApplication::exec();
}
