// tq4802ctl: the TQ4802 module from the command line, for scripts, production lines and logging.

#include "tools/tq4802ctl/commands.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the scan runs on the event loop's timers
    QCoreApplication::setApplicationName(QStringLiteral("tq4802ctl"));
    const int exitCode = tq4802ctl::RunTool(QCoreApplication::arguments().mid(1));
    return tq4802ctl::CheckedExitCode(exitCode, tq4802ctl::LanguageOf(QLocale::system()));
}
