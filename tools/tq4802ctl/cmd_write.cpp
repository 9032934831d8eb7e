// write and load: values into the module, each read back.

#include "tools/tq4802ctl/commands.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

namespace tq4802ctl {

namespace {

// With before empty the key is left out. RunLoad also passes the word read back after writing, so
// in its mismatch list "before" carries what the module holds at the end.
QJsonObject ChangeJson(const ConfigEntry& entry, std::optional<std::uint16_t> before) {
    QJsonObject change{{QStringLiteral("name"), entry.value.Name()},
                       {QStringLiteral("value"), ShowJson(entry.value, entry.word)}};
    if (before)
        change.insert(QStringLiteral("before"), ShowJson(entry.value, *before));
    return change;
}

void PrintJson(const QJsonObject& object) {
    PrintOut(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)).trimmed());
}

// NAME=VALUE arguments to entries. Every refusal is printed; nothing is sent unless all pass.
std::optional<std::vector<ConfigEntry>> ParseAssignments(Session& session, int& exitCode) {
    // exitCode must come in as kExitOk: after the loop it is the only sign that some value was
    // refused.
    std::vector<ConfigEntry> entries;
    for (const QString& argument : session.options().arguments) {
        const qsizetype eq = argument.indexOf(QLatin1Char('='));
        // The split is at the first equals sign, so "a=b=c" gives the name "a" and the value text
        // "b=c". Requiring eq above 0 turns away both a missing sign (-1) and an empty name (0).
        const auto value = eq > 0 ? ParseValueName(argument.left(eq)) : std::nullopt;
        if (!value) {
            session.Error(Bilingual{QStringLiteral("\"%1\" is not NAME=VALUE with a known name"),
                                    QStringLiteral("\"%1\" 不是有效的 名称=值")}
                              .arg(argument));
            // A malformed argument, an unknown name or a read-only value ends the parse at once,
            // and its usage code replaces that of any value refused earlier.
            exitCode = kExitUsage;
            return std::nullopt;
        }
        if (!IsWritable(value->quantity)) {
            session.Error(
                Bilingual{QStringLiteral("%1 is read-only"), QStringLiteral("%1 只读")}.arg(
                    value->Name()));
            exitCode = kExitUsage;
            return std::nullopt;
        }
        // The result is either the message of a refusal or the 16-bit word to send.
        const ParsedWrite parsed = ParseWriteValue(*value, argument.mid(eq + 1));
        if (const auto* refusal = std::get_if<Bilingual>(&parsed)) {
            session.Error(*refusal);
            exitCode = kExitRefused;
            continue; // report every refused value at once
        }
        entries.push_back({*value, std::get<std::uint16_t>(parsed)});
    }
    if (exitCode != kExitOk) {
        session.Error(
            Bilingual{QStringLiteral("nothing was sent"), QStringLiteral("未发送任何数据")});
        return std::nullopt;
    }
    return entries;
}

} // namespace

int RunWrite(Session& session) {
    int exitCode = kExitOk;
    // Arguments and the broadcast check come before Open, so a command that cannot be carried out
    // never touches the port.
    const auto entries = ParseAssignments(session, exitCode);
    if (!entries)
        return exitCode;
    if (!session.BroadcastAllowed())
        return kExitUsage;
    if (const int opened = session.Open(); opened != kExitOk)
        return opened;

    QJsonArray written;
    for (const ConfigEntry& entry : *entries) {
        int failure = kExitOk;
        std::uint16_t readBack = 0;
        const bool ok = session.WriteAndCheck(entry, failure, readBack);
        exitCode = std::max(exitCode, failure);
        // This leaves the loop rather than the function, so that JSON output still lists the
        // values written before the module fell silent. Other failures only skip their own value.
        if (failure == kExitNoAnswer)
            break;
        if (!ok)
            continue;
        // The old value is not read by this command, hence no "before". JSON shows the word that
        // was asked for, the text line the word read back.
        if (session.options().json)
            written.append(ChangeJson(entry, std::nullopt));
        else
            PrintOut(Bilingual{QStringLiteral("%1 = %2 (read back)"),
                               QStringLiteral("%1 = %2 (已读回核对)")}
                         .arg(entry.value.Name())
                         .arg(Show(entry.value, readBack, session.language()).text)
                         .in(session.language()));
    }
    if (session.options().json)
        PrintJson(
            {{QStringLiteral("written"), written}, {QStringLiteral("ok"), exitCode == kExitOk}});
    return exitCode;
}

int RunLoad(Session& session) {
    const QString file = session.options().arguments.first();
    QFile in;
    // Standard input is opened from the existing C stream, a named file by its path; the lambda is
    // there because the name has to be set before open.
    const bool opened = file == QLatin1String("-") ? in.open(stdin, QIODevice::ReadOnly) : [&] {
        in.setFileName(file);
        return in.open(QIODevice::ReadOnly);
    }();
    if (!opened) {
        session.Error(
            Bilingual{QStringLiteral("cannot read %1: %2"), QStringLiteral("无法读取 %1: %2")}
                .arg(file)
                .arg(in.errorString()));
        return kExitUsage;
    }
    return LoadDocument(session, file, in.readAll());
}

int LoadDocument(Session& session, const QString& file, const QByteArray& document) {
    // The whole document is parsed before the port is opened, so an error in it ends the load with
    // the module untouched.
    const auto parsed = ParseConfigDocument(document);
    if (const auto* error = std::get_if<ConfigError>(&parsed)) {
        session.Error(Bilingual{file + QStringLiteral(": ") + error->message.en,
                                file + QStringLiteral(": ") + error->message.zh});
        return error->exitCode;
    }
    // This is a reference into parsed, which has to stay alive and unchanged until the last
    // read-back.
    const auto& wanted = std::get<std::vector<ConfigEntry>>(parsed);
    // A dry run only reads, so it does not need the broadcast check.
    if (!session.options().dryRun && !session.BroadcastAllowed())
        return kExitUsage;
    if (const int openedPort = session.Open(); openedPort != kExitOk)
        return openedPort;

    // What the module holds now, and what differs.
    std::vector<std::pair<ConfigEntry, std::uint16_t>> changes;
    // All current values are read before the first write; a read that fails here returns while the
    // module is still unchanged.
    for (const ConfigEntry& entry : wanted) {
        int failure = kExitOk;
        const auto word = session.Read(entry.value, failure);
        if (!word)
            return failure;
        // Only differing values are kept, each with its old word. Loading a document the module
        // already matches therefore sends no writes.
        if (*word != entry.word)
            changes.emplace_back(entry, *word);
    }

    const Language language = session.language();
    QJsonArray changeList;
    for (const auto& [entry, before] : changes) {
        // The list is built before anything is written: in a real run it names the differences
        // found, including one whose write fails later.
        QJsonObject change = ChangeJson(entry, before);
        if (session.options().dryRun) {
            // The request is sealed only to be shown as hex text; this loop sends nothing.
            const auto frame = thermocfg::SealRequest(
                WriteRequest(entry.value, entry.word, session.options().station));
            const QString request =
                QString::fromStdString(thermocfg::GetHEXString(frame.value_or(ByteArray{})));
            change.insert(QStringLiteral("request"), request);
            if (!session.options().json)
                PrintOut(Bilingual{QStringLiteral("%1: %2 -> %3, would send %4"),
                                   QStringLiteral("%1: %2 -> %3，将发送 %4")}
                             .arg(entry.value.Name())
                             .arg(Show(entry.value, before, language).text)
                             .arg(Show(entry.value, entry.word, language).text)
                             .arg(request)
                             .in(language));
        }
        changeList.append(change);
    }
    if (session.options().dryRun) {
        if (session.options().json)
            PrintJson({{QStringLiteral("dryRun"), true}, {QStringLiteral("changes"), changeList}});
        else if (changes.empty())
            PrintOut(Bilingual{QStringLiteral("the module already holds %1"),
                               QStringLiteral("模块已与 %1 一致")}
                         .arg(file)
                         .in(language));
        // A dry run ends with success whether or not it found differences, so the exit code does
        // not tell the two apart.
        return kExitOk;
    }

    int exitCode = kExitOk;
    for (const auto& [entry, before] : changes) {
        int failure = kExitOk;
        // The write is not checked here but in the read-back pass below. No answer ends the load
        // at once, without that pass or the JSON summary; any other failure lets the remaining
        // writes go on.
        if (!session.Write(entry, failure)) {
            exitCode = std::max(exitCode, failure);
            if (failure == kExitNoAnswer)
                return exitCode;
            continue;
        }
        if (!session.options().json)
            PrintOut(Bilingual{QStringLiteral("%1: %2 -> %3"), QStringLiteral("%1: %2 -> %3")}
                         .arg(entry.value.Name())
                         .arg(Show(entry.value, before, language).text)
                         .arg(Show(entry.value, entry.word, language).text)
                         .in(language));
    }

    // Everything the document names is read back, changed or not.
    QJsonArray mismatches;
    // Reading starts after the last write, so a value changed as a side effect of writing another
    // one is noticed too.
    for (const ConfigEntry& entry : wanted) {
        int failure = kExitOk;
        const auto word = session.Read(entry.value, failure);
        if (!word)
            return std::max(exitCode, failure);
        if (*word == entry.word)
            continue;
        // std::max needs both arguments to be of one type, hence the cast. A higher code from an
        // earlier write stays.
        exitCode = std::max(exitCode, static_cast<int>(kExitRefused));
        session.Error(Bilingual{QStringLiteral("%1: %2 wants %3, the module reads back %4"),
                                QStringLiteral("%1: %2 要求 %3，模块读回 %4")}
                          .arg(entry.value.Name())
                          .arg(file)
                          .arg(Show(entry.value, entry.word, language).text)
                          .arg(Show(entry.value, *word, language).text));
        mismatches.append(ChangeJson(entry, *word));
    }
    // JSON is printed with mismatches as well, while the closing text line appears only when all
    // writes and read-backs succeeded.
    if (session.options().json) {
        PrintJson({{QStringLiteral("dryRun"), false},
                   {QStringLiteral("changes"), changeList},
                   {QStringLiteral("mismatches"), mismatches},
                   {QStringLiteral("ok"), exitCode == kExitOk}});
    } else if (exitCode == kExitOk) {
        // The count is of differences, not of values in the document: with 12 values named and 3
        // differing it says 3, though all 12 were read back.
        PrintOut(Bilingual{QStringLiteral("%1 value(s) written; the module reads back as %2"),
                           QStringLiteral("写入 %1 个值；模块读回与 %2 一致")}
                     .arg(static_cast<long long>(changes.size()))
                     .arg(file)
                     .in(language));
    }
    return exitCode;
}

} // namespace tq4802ctl
