/*
 * Supplies the help text and detects the request for it from plain arguments, without needing a Qt
 * application object.
 */
#include "thermocfg/ui/usage.h"

#include <cstring>

namespace thermocfg {

QString UsageText() {
    return QStringLiteral(
        "Usage: thermocfg [Qt options]\n"
        "The configuration tool of the TQ4802 temperature transmitter (TQ4802 调试软件): a window\n"
        "that opens the module's serial port and reads or writes its settings one at a time.\n"
        "Its menu 工具 reads every value at once (全部读取), polls the live values as a table,\n"
        "a curve and a CSV record (实时监测), and finds the module's port and rate (查找模块).\n"
        "\n"
        "Options:\n"
        "  -h, --help      print this help and end\n"
        "Qt's own options (for example -platform xcb, -style Fusion) go to the toolkit.\n"
        "\n"
        "Files: $XDG_CONFIG_HOME/tq4802kit/thermocfg.ini (remembered port and rate),\n"
        "       $XDG_CONFIG_HOME/tq4802kit/serial-ports.conf (the serial device map).\n"
        "See thermocfg(1); tq4802ctl(1) reaches the module from the command line.\n");
}

// The scan starts after the program name and compares whole arguments, so "--help=x" does not
// match. It knows nothing of options that take a value, so an "-h" standing after "-style" counts
// as well.
bool AsksForUsage(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

} // namespace thermocfg
