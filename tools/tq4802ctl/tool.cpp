/*
 * Turns the argument list into one run of the tool and its exit code. RunTool settles usage
 * errors, help and version before a Session exists, then hands over to the run over several
 * modules, to the scan, or to one Session that RunCommand passes to the chosen command.
 */
#include "tools/tq4802ctl/commands.h"

#include "platform/termination_signal.h"
#include "tools/tq4802ctl/many_modules.h"

namespace tq4802ctl {

int RunCommand(Session& session) {
    const QString& c = session.options().command;
    if (c == QLatin1String("read"))
        return RunRead(session);
    if (c == QLatin1String("dump"))
        return RunDump(session);
    if (c == QLatin1String("write"))
        return RunWrite(session);
    if (c == QLatin1String("load"))
        return RunLoad(session);
    if (c == QLatin1String("watch"))
        return RunWatch(session);
    if (c == QLatin1String("restart"))
        return RunRestart(session);
    // Reset has no test of its own: a name that matches none of the branches above ends here, so a
    // new command needs its branch before this line.
    return RunReset(session);
}

int RunTool(const QStringList& arguments) {
    const Language language = LanguageOf(QLocale::system());
    const auto parsed = ParseCommandLine(arguments);
    if (const auto* error = std::get_if<Bilingual>(&parsed)) {
        PrintErr(QStringLiteral("tq4802ctl: ") + error->in(language));
        PrintErr(Bilingual{QStringLiteral("Try tq4802ctl --help."),
                           QStringLiteral("请用 tq4802ctl --help 查看用法。")}
                     .in(language));
        return kExitUsage;
    }
    // Refers into parsed, and Session stores a reference to it in turn, so parsed must outlive the
    // session.
    const CtlOptions& options = std::get<CtlOptions>(parsed);
    if (options.help) {
        PrintOut(UsageText(language));
        return kExitOk;
    }
    if (options.version) {
        PrintOut(QStringLiteral("tq4802ctl 1.0"));
        return kExitOk;
    }
    // Ctrl+C, SIGTERM and SIGHUP end a command between requests, so the port is always closed.
    platform::installTerminationHandlers();
    if (NamesSeveralModules(options))
        return RunOnEveryModule(options, language);

    if (options.command == QLatin1String("scan"))
        return RunScan(options, language);

    Session session(options, language);
    const int exitCode = RunCommand(session);
    if (options.command == QLatin1String("watch"))
        return exitCode; // Ctrl+C is how a watch ends
    if (platform::terminationRequested()) {
        session.Error(Bilingual{QStringLiteral("interrupted"), QStringLiteral("已中断")});
        // An interrupted run must not count as a success: kExitOk becomes kExitNoAnswer, while a
        // command that had already failed keeps its own code.
        return exitCode == kExitOk ? kExitNoAnswer : exitCode;
    }
    return exitCode;
}

} // namespace tq4802ctl
