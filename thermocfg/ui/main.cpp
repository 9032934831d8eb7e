// thermocfg: the TQ4802 configuration tool. Starts with the splash; the program ends when its
// last window closes.

#include "thermocfg/ui/program_identity.h"
#include "thermocfg/ui/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(thermocfg::kAppName);
    // Ties the window to its desktop entry (its name and icon in the desktop's task list).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.thermocfg"));
    thermocfg::StartUp();
    return QApplication::exec();
}
