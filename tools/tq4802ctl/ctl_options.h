#pragma once
// The command line of tq4802ctl: global options, the command and its arguments. Options may
// stand before or after the command; "--" ends them. Pure: a usage error is a message, the
// caller prints it and exits with kExitUsage.

#include "tools/tq4802ctl/ctl_text.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace tq4802ctl {

struct CtlOptions {
    std::optional<QString> port;     // --port COMn|DEVICE|modbus-tcp://HOST[:PORT] (the last one)
    QStringList ports;               // every --port, in order (several: several modules)
    std::optional<int> baudrate;     // --baud RATE (the PC's rate)
    int station = 1;                 // --station N, 0..247 (0 = broadcast; the last one)
    std::vector<int> stations;       // every --station, in order
    int stopBitIndex = 0;            // --line: 0 one stop bit, 1 two
    int parityIndex = 0;             // --line: 0 none, 1 odd, 2 even
    std::optional<int> answerTimeMs; // --timeout MS
    bool json = false;
    bool broadcast = false;
    bool dryRun = false;      // load
    int intervalMs = 1000;    // watch
    bool csv = false;         // watch
    std::optional<int> count; // watch: lines before it ends by itself
    bool all = false;         // scan: go on after the first answer
    bool help = false;
    bool version = false;
    QString command;
    QStringList arguments;
};

std::variant<CtlOptions, Bilingual> ParseCommandLine(const QStringList& arguments);

// The text of --help.
QString UsageText(Language language);

// Every option the command line takes (with a value or as a flag), for checking the help.
QStringList OptionNames();

} // namespace tq4802ctl
