// read and dump: values of the module, shown or kept as a configuration document.

#include "tools/tq4802ctl/commands.h"

#include "platform/small_file.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tq4802ctl {

namespace {

// The values the read names, or every value; an unknown name is a usage error.
std::optional<std::vector<ValueRef>> NamedValues(Session& session) {
    // Without arguments every readable value is taken; otherwise each name must parse, and the
    // first that does not ends the command.
    if (session.options().arguments.isEmpty())
        return AllReadableValues();
    std::vector<ValueRef> values;
    for (const QString& name : session.options().arguments) {
        const auto value = ParseValueName(name);
        if (!value) {
            session.Error(Bilingual{QStringLiteral("unknown value \"%1\" (see tq4802ctl --help)"),
                                    QStringLiteral("未知的值 \"%1\" (见 tq4802ctl --help)")}
                              .arg(name));
            return std::nullopt;
        }
        // Order and repeats are kept: a name given twice is read twice and prints two text rows,
        // while the JSON object, keyed by name, holds it once.
        values.push_back(*value);
    }
    return values;
}

} // namespace

int RunRead(Session& session) {
    // Names are resolved before the port is opened, so a mistyped one costs no traffic to the
    // module.
    const auto values = NamedValues(session);
    if (!values)
        return kExitUsage;
    if (const int opened = session.Open(); opened != kExitOk)
        return opened;

    int exitCode = kExitOk;
    QJsonObject json;
    std::vector<std::pair<QString, ShownValue>> rows;
    for (const ValueRef& value : *values) {
        int failure = kExitOk;
        const auto word = session.Read(value, failure);
        if (!word) {
            // The highest failure code is kept, so a later success does not hide an earlier
            // failure.
            exitCode = std::max(exitCode, failure);
            if (failure == kExitNoAnswer)
                break; // a silent module stays silent: do not wait once more for every value
            continue;
        }
        // Both forms are filled on each pass. A value that failed is in neither, so the exit code
        // is what tells a partial result from a full one.
        json.insert(value.Name(), ShowJson(value, *word));
        rows.emplace_back(value.Name(), Show(value, *word, session.language()));
    }
    if (session.options().json) {
        // The rate is given as JSON null when the session reports none above zero.
        const QJsonObject root{{QStringLiteral("port"), session.PortName()},
                               {QStringLiteral("baud"), session.Baudrate() > 0
                                                            ? QJsonValue(session.Baudrate())
                                                            : QJsonValue()},
                               {QStringLiteral("station"), session.options().station},
                               {QStringLiteral("values"), json}};
        PrintOut(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)).trimmed());
    } else {
        // The value column starts two spaces after the longest name: with names of 8 and 11
        // characters width is 11, and the shorter name is padded with 5 spaces to 13.
        qsizetype width = 0;
        for (const auto& row : rows)
            width = std::max(width, row.first.size());
        for (const auto& [name, shown] : rows) {
            QString line = name.leftJustified(width + 2) + shown.text;
            if (!shown.unit.isEmpty())
                line += QLatin1Char(' ') + shown.unit;
            PrintOut(line);
        }
    }
    return exitCode;
}

int RunDump(Session& session) {
    if (const int opened = session.Open(); opened != kExitOk)
        return opened;
    // Nothing is output until every configuration value has been read, so a failure midway leaves
    // an existing file untouched.
    std::vector<ConfigEntry> entries;
    for (const ValueRef& value : ConfigurationValues()) {
        int failure = kExitOk;
        const auto word = session.Read(value, failure);
        if (!word)
            return failure; // a dump with a value missing would not restore the module
        entries.push_back({value, *word});
    }
    const QByteArray document = ConfigDocument(entries);
    // At least one argument must be present here, since first() may not be called on an empty
    // list.
    const QString file = session.options().arguments.first();
    if (file == QLatin1String("-")) {
        PrintOut(QString::fromUtf8(document).trimmed());
        return kExitOk;
    }
    // The whole document or, on failure (a full disk), the old file as it was.
    if (const int error = platform::replaceSmallFile(file, document); error != 0) {
        session.Error(Bilingual{QStringLiteral("cannot write %1: %2 (the file is as it was)"),
                                QStringLiteral("无法写入 %1: %2 (文件保持原样)")}
                          .arg(file)
                          .arg(platform::systemErrorText(error)));
        return kExitNotWritten;
    }
    return kExitOk;
}

} // namespace tq4802ctl
