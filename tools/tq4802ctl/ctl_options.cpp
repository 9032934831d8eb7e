/*
 * Reads the arguments in one pass into a CtlOptions, then checks the whole against the table of
 * commands. Options may come before the command, so whether they fit it is judged afterwards, from
 * the names collected in given. ValueOptions() and FlagOptions() decide whether an option takes a
 * value, Commands() what a command accepts. A new option needs an entry in one of the two sets, a
 * branch that stores it, and a place in the global set or in a command's rule. The first error
 * ends the parse.
 */
#include "tools/tq4802ctl/ctl_options.h"

#include "thermocfg/link/comm.h"

#include <map>
#include <set>

namespace tq4802ctl {

namespace {

// Applied after the pass. options leaves out the global ones, which go with any command.
struct CommandRule {
    int minArguments;
    int maxArguments;          // -1: any number
    std::set<QString> options; // command-specific options it takes
};

// Returned by reference to one static map, because the find() and end() that ParseCommandLine
// compares must belong to the same map.
const std::map<QString, CommandRule>& Commands() {
    static const std::map<QString, CommandRule> commands{
        {QStringLiteral("read"), {0, -1, {}}},
        {QStringLiteral("write"), {1, -1, {QStringLiteral("--broadcast")}}},
        {QStringLiteral("dump"), {1, 1, {}}},
        {QStringLiteral("load"),
         {1, 1, {QStringLiteral("--broadcast"), QStringLiteral("--dry-run")}}},
        {QStringLiteral("scan"), {0, 0, {QStringLiteral("--all")}}},
        {QStringLiteral("watch"),
         {0,
          0,
          {QStringLiteral("--interval"), QStringLiteral("--csv"), QStringLiteral("--count")}}},
        {QStringLiteral("reset"), {0, 0, {QStringLiteral("--broadcast")}}},
        {QStringLiteral("restart"), {0, 0, {QStringLiteral("--broadcast")}}},
    };
    return commands;
}

// Without an "=", an option of this set takes the following argument as its value. FlagOptions()
// is asked first, so a name in both sets would count as a flag.
const std::set<QString>& ValueOptions() {
    static const std::set<QString> options{
        QStringLiteral("--port"), QStringLiteral("--baud"),    QStringLiteral("--station"),
        QStringLiteral("--line"), QStringLiteral("--timeout"), QStringLiteral("--interval"),
        QStringLiteral("--count")};
    return options;
}

const std::set<QString>& FlagOptions() {
    static const std::set<QString> options{
        QStringLiteral("--json"), QStringLiteral("--broadcast"), QStringLiteral("--dry-run"),
        QStringLiteral("--csv"),  QStringLiteral("--all"),       QStringLiteral("--help"),
        QStringLiteral("-h"),     QStringLiteral("--version")};
    return options;
}

// Both bounds are included. Text that is not a decimal number, or does not fit an int, clears ok
// and gives nullopt.
std::optional<int> WholeNumber(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

Bilingual BadValue(const QString& option, const QString& value, const QString& expected) {
    return Bilingual{QStringLiteral("%1 \"%2\": %3 expected"), QStringLiteral("%1 \"%2\": 应为 %3")}
        .arg(option)
        .arg(value)
        .arg(expected);
}

} // namespace

std::variant<CtlOptions, Bilingual> ParseCommandLine(const QStringList& arguments) {
    CtlOptions o;
    std::set<QString> given;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString arg = arguments[i];
        // A lone "-" is an argument (the file name for a standard stream), and so is everything
        // after "--", which lets an argument start with a minus. The first such word is the
        // command, the rest are its arguments.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            if (o.command.isEmpty())
                o.command = arg;
            else
                o.arguments << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString value;
        bool inlineValue = false;
        // "--baud=9600" becomes --baud with the value 9600; the first "=" splits, so the value may
        // contain others. inlineValue records the form because "--port=" has an empty value and
        // must not take the next argument instead. "-h=1" is not split and ends as an unknown
        // option.
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0 && arg.startsWith("--")) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            inlineValue = true;
        }
        if (FlagOptions().count(arg)) {
            if (inlineValue)
                return Bilingual{QStringLiteral("%1 takes no value"), QStringLiteral("%1 不带参数")}
                    .arg(arg);
            given.insert(arg);
            if (arg == QLatin1String("--json"))
                o.json = true;
            else if (arg == QLatin1String("--broadcast"))
                o.broadcast = true;
            else if (arg == QLatin1String("--dry-run"))
                o.dryRun = true;
            else if (arg == QLatin1String("--csv"))
                o.csv = true;
            else if (arg == QLatin1String("--all"))
                o.all = true;
            else if (arg == QLatin1String("--version"))
                o.version = true;
            else
                o.help = true;
            continue;
        }
        if (!ValueOptions().count(arg))
            return Bilingual{QStringLiteral("unknown option %1"), QStringLiteral("未知选项 %1")}
                .arg(arg);
        if (!inlineValue) {
            if (i + 1 >= arguments.size())
                return Bilingual{QStringLiteral("%1 needs a value"), QStringLiteral("%1 需要参数")}
                    .arg(arg);
            // The next argument is the value whatever it starts with; ++i keeps the loop from
            // reading it again.
            value = arguments[++i];
        }
        given.insert(arg);
        if (arg == QLatin1String("--port")) {
            o.port = value;
            o.ports << value;
        } else if (arg == QLatin1String("--baud")) {
            const auto rate = WholeNumber(value, 1, 4000000);
            if (!rate || thermocfg::cComm::BaudCodeOf(*rate) < 0)
                return BadValue(arg, value,
                                QStringLiteral("300, 600, 1200, 2400, 4800, 9600, 19200, 38400, "
                                               "57600 or 115200"));
            o.baudrate = rate;
        } else if (arg == QLatin1String("--station")) {
            const auto station = WholeNumber(value, 0, 247);
            if (!station)
                return BadValue(arg, value, QStringLiteral("0..247"));
            o.station = *station;
            o.stations.push_back(*station);
        } else if (arg == QLatin1String("--line")) {
            const QString line = value.toUpper();
            static const QStringList lines{QStringLiteral("8N1"), QStringLiteral("8O1"),
                                           QStringLiteral("8E1"), QStringLiteral("8N2"),
                                           QStringLiteral("8O2"), QStringLiteral("8E2")};
            const qsizetype index = lines.indexOf(line);
            if (index < 0)
                return BadValue(arg, value, QStringLiteral("8N1, 8O1, 8E1, 8N2, 8O2 or 8E2"));
            // The order of the list carries the meaning: three parities with one stop bit, then
            // the same three with two. 8O2 has index 4, so 4 % 3 = 1 (odd) and 4 / 3 = 1 (two stop
            // bits).
            o.parityIndex = static_cast<int>(index % 3);
            o.stopBitIndex = static_cast<int>(index / 3);
        } else if (arg == QLatin1String("--timeout")) {
            const auto ms = WholeNumber(value, 10, 600000);
            if (!ms)
                return BadValue(arg, value, QStringLiteral("10..600000 ms"));
            o.answerTimeMs = ms;
        } else if (arg == QLatin1String("--interval")) {
            const auto ms = WholeNumber(value, 1, 86400000);
            if (!ms)
                return BadValue(arg, value, QStringLiteral("1..86400000 ms"));
            o.intervalMs = *ms;
        } else if (arg == QLatin1String("--count")) {
            const auto count = WholeNumber(value, 1, 2147483647);
            if (!count)
                return BadValue(arg, value, QStringLiteral("a count of 1 or more"));
            o.count = count;
        }
    }
    // Comes before the checks on the command, so --help works without one. A bad option still
    // wins, since the pass above has returned by then.
    if (o.help || o.version)
        return o;
    if (o.command.isEmpty())
        return Bilingual{QStringLiteral("no command given"), QStringLiteral("没有给出命令")};
    const auto rule = Commands().find(o.command);
    if (rule == Commands().end())
        return Bilingual{QStringLiteral("unknown command \"%1\""),
                         QStringLiteral("未知命令 \"%1\"")}
            .arg(o.command);
    const int count = static_cast<int>(o.arguments.size());
    if (count < rule->second.minArguments ||
        (rule->second.maxArguments >= 0 && count > rule->second.maxArguments))
        return Bilingual{QStringLiteral("wrong number of arguments for %1"),
                         QStringLiteral("%1 的参数个数不对")}
            .arg(o.command);
    static const std::set<QString> global{QStringLiteral("--port"),    QStringLiteral("--baud"),
                                          QStringLiteral("--station"), QStringLiteral("--line"),
                                          QStringLiteral("--timeout"), QStringLiteral("--json")};
    // "read --csv" is refused here: --csv is neither global nor in the rule of read. The set is
    // sorted, so of several misplaced options the first by name is reported, not the first typed.
    for (const QString& option : given)
        if (!global.count(option) && !rule->second.options.count(option))
            return Bilingual{QStringLiteral("%1 does not go with %2"),
                             QStringLiteral("%1 不能与 %2 一起使用")}
                .arg(option)
                .arg(o.command);
    if (o.command == QLatin1String("watch") && o.csv && o.json)
        return Bilingual{QStringLiteral("--csv and --json exclude each other"),
                         QStringLiteral("--csv 与 --json 不能同时使用")};
    return o;
}

// Built from the sets the parser itself uses, so the list cannot drift from what is accepted.
QStringList OptionNames() {
    QStringList names;
    for (const QString& option : ValueOptions())
        names << option;
    for (const QString& option : FlagOptions())
        names << option;
    return names;
}

} // namespace tq4802ctl
