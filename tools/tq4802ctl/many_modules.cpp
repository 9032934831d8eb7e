/*
 * Runs one command on several modules and folds the results into one exit code. ModuleTargets
 * combines ports and stations into targets; RunOnEveryModule makes the checks that need no module,
 * then starts one thread per port, which handles its modules in turn with a Session for each.
 * Output goes to a LineSink set for the thread: a Collector, printed as one line at the end, or
 * for watch a Marker that passes lines on as they come. The threads share the output streams under
 * PrintMutex, the CSV header flag and the exit codes.
 */
#include "tools/tq4802ctl/many_modules.h"

#include "platform/termination_signal.h"
#include "tools/tq4802ctl/commands.h"
#include "tools/tq4802ctl/port_choice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tq4802ctl {

namespace {

const QString kProgramPrefix = QStringLiteral("tq4802ctl: ");

QString Name(const ModuleTarget& target, Language language) {
    return Bilingual{QStringLiteral("%1 station %2"), QStringLiteral("%1 站 %2")}
        .arg(target.port.isEmpty() ? QStringLiteral("-") : target.port)
        .arg(target.station)
        .in(language);
}

// The prefix goes because the module's name takes its place. simplified() turns line breaks into
// spaces, so a message stays on one output line.
QString Plain(QString line) {
    if (line.startsWith(kProgramPrefix))
        line.remove(0, kProgramPrefix.size());
    return line.simplified();
}

// One key for the texts that name one port: COM names in any case are one port.
QString PortKey(const QString& port) {
    // "com3" and "COM3" both give "COM3"; other names keep their case. The threads are divided by
    // this key, so names with different keys are worked on at the same time.
    if (const auto number = ComNumberOfName(port))
        return QStringLiteral("COM%1").arg(*number);
    return port.trimmed();
}

// The port of the first line that several of the targets share, if any.
std::optional<QString> SharedLine(const std::vector<ModuleTarget>& targets) {
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (PortKey(targets[i].port) == PortKey(targets[j].port))
                return targets[i].port;
    return std::nullopt;
}

bool SetsStation(const std::vector<ConfigEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(), [](const ConfigEntry& entry) {
        return entry.value.quantity == Quantity::Station;
    });
}

// Standard output and error, shared by every module's thread, a whole line at a time.
std::mutex& PrintMutex() {
    static std::mutex mutex;
    return mutex;
}

// Writing and flushing happen under one lock, so lines of two threads do not mix and a failed
// write is noticed here. fflush() stands first in the condition and so runs after a short write
// too.
void Emit(std::FILE* stream, const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    const std::lock_guard lock(PrintMutex());
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    if ((std::fflush(stream) != 0 || !written) && stream == stdout)
        NoteOutputLost();
}

// Collects one module's lines, to be printed as its one line when it is done.
struct Collector : LineSink {
    // Kept apart because ModuleLine puts the errors first and JsonLine gives them a field of their
    // own.
    QStringList out;
    QStringList errors;
    void Line(bool error, const QString& line) override { (error ? errors : out) << line; }
};

// Prints a watching module's lines as they come, each marked with the module.
struct Marker : LineSink {
    // Keeps references, so the target, the options and the flag must outlive it. The header flag
    // is common to the Markers of a run, while first belongs to one module.
    Marker(const ModuleTarget& t, const CtlOptions& o, Language l, std::atomic<bool>& header)
        : target(t), options(o), language(l), csvHeaderShown(header) {}
    void Line(bool error, const QString& line) override {
        if (error) {
            // Errors are plain text even with --json or --csv, and leave first alone, so one that
            // comes before the header does not use it up.
            Emit(stderr,
                 kProgramPrefix + Name(target, language) + QStringLiteral(": ") + Plain(line));
            return;
        }
        if (options.json) {
            QJsonObject marked = QJsonDocument::fromJson(line.toUtf8()).object();
            marked.insert(QStringLiteral("port"), target.port);
            marked.insert(QStringLiteral("station"), target.station);
            Emit(stdout, QString::fromUtf8(QJsonDocument(marked).toJson(QJsonDocument::Compact)));
        } else if (options.csv) {
            // The first line of every module is the header; the run shows it once.
            if (first && csvHeaderShown.exchange(true)) {
                // exchange() tests and sets in one step, so just one module finds the flag false
                // and shows its header; the others drop theirs here.
                first = false;
                return;
            }
            const QString columns =
                first ? QStringLiteral("port,station")
                      : QStringLiteral("%1,%2").arg(target.port).arg(target.station);
            first = false;
            Emit(stdout, columns + QLatin1Char(',') + line);
        } else {
            Emit(stdout, Name(target, language) + QStringLiteral(": ") + line);
        }
    }
    const ModuleTarget& target;
    const CtlOptions& options;
    Language language;
    std::atomic<bool>& csvHeaderShown;
    bool first = true;
};

QString JsonLine(const ModuleTarget& target, int exitCode, const Collector& lines) {
    QJsonObject line{{QStringLiteral("port"), target.port},
                     {QStringLiteral("station"), target.station},
                     {QStringLiteral("ok"), exitCode == kExitOk},
                     {QStringLiteral("exitCode"), exitCode}};
    // The lines are joined and tried as one document, so an object spread over several of them is
    // nested as an object. Anything else, an array included, goes in as a list of strings. With no
    // lines there is no "result", while "errors" is there even when empty.
    QJsonParseError error{};
    const auto result = QJsonDocument::fromJson(lines.out.join(QLatin1Char('\n')).toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && result.isObject())
        line.insert(QStringLiteral("result"), result.object());
    else if (!lines.out.isEmpty())
        line.insert(QStringLiteral("result"), QJsonArray::fromStringList(lines.out));
    QStringList errors;
    for (const QString& message : lines.errors)
        errors << Plain(message);
    line.insert(QStringLiteral("errors"), QJsonArray::fromStringList(errors));
    return QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
}

Bilingual UsageError(int what) {
    if (what == 0)
        return Bilingual{QStringLiteral("scan looks for one module: give at most one --port"),
                         QStringLiteral("scan 只查找一个模块: 最多给出一个 --port")};
    return Bilingual{QStringLiteral("dump of several modules goes to standard output: dump -"),
                     QStringLiteral("多个模块的 dump 只能输出到标准输出: dump -")};
}

} // namespace

bool NamesSeveralModules(const CtlOptions& options) {
    // Counts how often the options were given, not whether they differ: --station 1 twice is
    // several, and ModuleTargets then refuses the repeat.
    return options.ports.size() > 1 || options.stations.size() > 1;
}

std::variant<std::vector<ModuleTarget>, Bilingual> ModuleTargets(const CtlOptions& options) {
    // An empty name stands for no --port; runModule turns it back into an unset port.
    const QStringList ports = options.ports.isEmpty() ? QStringList{QString()} : options.ports;
    std::vector<int> stations = options.stations;
    if (stations.empty())
        stations.push_back(options.station);
    std::vector<ModuleTarget> targets;
    // A single value on one side goes with each on the other: one port with stations 1, 2 and 3
    // gives three targets. Equal counts are paired by position, so COM3 COM4 with 1 2 gives COM3
    // at 1 and COM4 at 2. Two ports with three stations fit neither case.
    if (stations.size() == 1 || ports.size() == 1) {
        for (const QString& port : ports)
            for (const int station : stations)
                targets.push_back({port, station});
    } else if (stations.size() == static_cast<std::size_t>(ports.size())) {
        for (qsizetype i = 0; i < ports.size(); ++i)
            targets.push_back({ports[i], stations[static_cast<std::size_t>(i)]});
    } else {
        return Bilingual{QStringLiteral("%1 --port and %2 --station: give one --station for "
                                        "every port, or one for all"),
                         QStringLiteral("%1 个 --port 与 %2 个 --station: 请为每个端口给出一个 "
                                        "--station，或只给一个")}
            .arg(static_cast<long long>(ports.size()))
            .arg(static_cast<long long>(stations.size()));
    }
    // Goes by PortKey, so COM3 and com3 at one station are a repeat, while one port with two
    // stations is not.
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (PortKey(targets[i].port) == PortKey(targets[j].port) &&
                targets[i].station == targets[j].station)
                return Bilingual{QStringLiteral("%1 is named twice"), QStringLiteral("%1 重复出现")}
                    .arg(Name(targets[i], Language::English));
    return targets;
}

QString ModuleLine(const ModuleTarget& target, int exitCode, const QStringList& out,
                   const QStringList& errors, Language language) {
    // Errors come before output, and lines that Plain leaves empty are dropped, so no bare "; "
    // appears. A failure reads "COM3 station 2: failed (exit 3): " and then the messages.
    QStringList parts;
    for (const QString& line : errors + out)
        if (const QString plain = Plain(line); !plain.isEmpty())
            parts << plain;
    const QString result =
        exitCode == kExitOk
            ? Bilingual{QStringLiteral("ok"), QStringLiteral("成功")}.in(language)
            : Bilingual{QStringLiteral("failed (exit %1)"), QStringLiteral("失败 (退出码 %1)")}
                  .arg(exitCode)
                  .in(language);
    QString line = Name(target, language) + QStringLiteral(": ") + result;
    if (!parts.isEmpty())
        line += QStringLiteral(": ") + parts.join(QStringLiteral("; "));
    return line;
}

// Until the threads start, an error ends the run with one message and no module touched. After
// that a failure stays with its module, and the remaining ones still run.
int RunOnEveryModule(const CtlOptions& options, Language language) {
    const auto fail = [language](const Bilingual& message, int code) {
        PrintErr(kProgramPrefix + message.in(language));
        return code;
    };
    const auto chosen = ModuleTargets(options);
    if (const auto* error = std::get_if<Bilingual>(&chosen))
        return fail(*error, kExitUsage);
    const auto& targets = std::get<std::vector<ModuleTarget>>(chosen);
    if (options.command == QLatin1String("scan"))
        return fail(UsageError(0), kExitUsage);
    if (options.command == QLatin1String("dump") && options.arguments.first() != QLatin1String("-"))
        return fail(UsageError(1), kExitUsage);

    // One document for every module, read (standard input only once) and checked before any
    // module is touched.
    std::optional<QByteArray> document;
    const QString file = options.arguments.isEmpty() ? QString() : options.arguments.first();
    if (options.command == QLatin1String("load")) {
        QFile in;
        const bool opened = file == QLatin1String("-") ? in.open(stdin, QIODevice::ReadOnly) : [&] {
            in.setFileName(file);
            return in.open(QIODevice::ReadOnly);
        }();
        if (!opened)
            return fail(
                Bilingual{QStringLiteral("cannot read %1: %2"), QStringLiteral("无法读取 %1: %2")}
                    .arg(file)
                    .arg(in.errorString()),
                kExitUsage);
        document = in.readAll();
        // The parsed entries serve for the checks here; LoadDocument is given the bytes. A bad
        // document is thus reported once and not per module.
        const auto parsed = ParseConfigDocument(*document);
        if (const auto* error = std::get_if<ConfigError>(&parsed))
            return fail(Bilingual{file + QStringLiteral(": ") + error->message.en,
                                  file + QStringLiteral(": ") + error->message.zh},
                        error->exitCode);
        // The modules of one line each answer at a station of their own: one station written to
        // all of them would leave several answering at once, and none reachable.
        if (const auto shared = SharedLine(targets); shared && SetsStation(std::get<0>(parsed)))
            return fail(Bilingual{QStringLiteral("%1: the document sets the station, and %2 has "
                                                 "several modules; leave \"station\" out"),
                                  QStringLiteral("%1: 文档设置站地址，而 %2 上有多个模块；"
                                                 "请去掉 \"station\"")}
                            .arg(file)
                            .arg(*shared),
                        kExitUsage);
    }

    // The modules of one port, in the order given, on one thread.
    std::map<QString, std::vector<std::size_t>> byPort;
    // byPort is sorted by key, so the order in which the ports were first named is kept here.
    std::vector<QString> portOrder;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const QString key = PortKey(targets[i].port);
        if (!byPort.count(key))
            portOrder.push_back(key);
        byPort[key].push_back(i);
    }
    const bool watching = options.command == QLatin1String("watch");
    // Sized at once, since atomics cannot be moved. The elements start at 0, which is kExitOk, so
    // a module skipped after a termination request looks successful; the check after the loop over
    // the codes makes up for that.
    std::vector<std::atomic<int>> exitCodes(targets.size());
    std::atomic<bool> csvHeaderShown{false};
    // Runs the command for one target on the calling thread. The copied options are narrowed to
    // one port and one station and their lists emptied, so the Session is given a run for a single
    // module.
    const auto runModule = [&](std::size_t index) {
        const ModuleTarget& target = targets[index];
        CtlOptions own = options;
        own.port = target.port.isEmpty() ? std::nullopt : std::optional<QString>(target.port);
        own.ports = {};
        own.station = target.station;
        own.stations = {};
        Collector collector;
        Marker marker(target, options, language, csvHeaderShown);
        SetThreadLineSink(watching ? static_cast<LineSink*>(&marker) : &collector);
        int exitCode = kExitOk;
        {
            // The inner block ends the Session while the sink is still set, so a line printed
            // during its destruction would still reach it. The sink must be removed before
            // collector and marker go out of scope.
            Session session(own, language);
            exitCode = document ? LoadDocument(session, file, *document) : RunCommand(session);
        }
        SetThreadLineSink(nullptr);
        exitCodes[index] = exitCode;
        if (watching)
            return;
        Emit(stdout, options.json
                         ? JsonLine(target, exitCode, collector)
                         : ModuleLine(target, exitCode, collector.out, collector.errors, language));
    };
    std::vector<std::thread> workers;
    // key is copied; the rest is captured by reference, which holds because the threads are joined
    // before this function returns. One thread per key keeps the modules of a port from being
    // addressed at once. Termination is checked between modules, so this loop does not cut off a
    // run under way.
    for (const QString& key : portOrder)
        workers.emplace_back([&, key] {
            for (const std::size_t index : byPort.at(key))
                if (!platform::terminationRequested())
                    runModule(index);
        });
    for (std::thread& worker : workers)
        worker.join();

    bool usage = false;
    bool failed = false;
    for (const auto& code : exitCodes) {
        // A usage error outranks the rest, and other failures become kExitRefused: codes 0 and 3
        // give 1.
        usage = usage || code == kExitUsage;
        failed = failed || code != kExitOk;
    }
    // For watch a termination request is no failure. With another command it may have left modules
    // out, so the run cannot count as a success.
    if (platform::terminationRequested() && !watching) {
        PrintErr(kProgramPrefix +
                 Bilingual{QStringLiteral("interrupted"), QStringLiteral("已中断")}.in(language));
        failed = true;
    }
    return usage ? kExitUsage : failed ? kExitRefused : kExitOk;
}

} // namespace tq4802ctl
