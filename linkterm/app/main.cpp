#include "linkterm/app/register_all_parts.h"
#include "linkterm/shell/main_dialog.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstring>

namespace {

// --help (or -h) prints this before any window is made, so it works without a display.
const char kUsage[] =
    "Usage: linkterm [Qt options]\n"
    "The serial and TCP/UDP debugging terminal (串口与TCP/UDP调试): one window with a serial\n"
    "side and a network side (TCP server, TCP client or UDP endpoint), each with its receive\n"
    "and send areas, capture to a file and file sending, and a ping tool.\n"
    "\n"
    "Options:\n"
    "  -h, --help      print this help and end\n"
    "Qt's own options (for example -platform xcb, -style Fusion) go to the toolkit.\n"
    "\n"
    "Serial ports are named COM1, COM2, ... by the serial device map\n"
    "$XDG_CONFIG_HOME/tq4802kit/serial-ports.conf. See linkterm(1).\n";

bool asksForUsage(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (asksForUsage(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("linkterm"));
    // Ties the window to its desktop entry (its name and icon in the desktop's task list).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.linkterm"));
    // The standard buttons of boxes and dialogs in Chinese, like every other text of the window.
    QTranslator standardTexts;
    if (standardTexts.load(QStringLiteral("qt_zh_CN"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&standardTexts);
    linkterm::RegisterAllParts();
    return linkterm::RunMainDialog();
}
