// watch: the four channel temperatures and the digital inputs, one line per interval, until
// Ctrl+C (or --count lines). Lines keep their pace: each starts an interval after the last one
// started, however long its requests took.

#include "tools/tq4802ctl/commands.h"

#include "platform/clock.h"
#include "platform/termination_signal.h"
#include "thermocfg/module/register_map.h"
#include "tools/tq4802ctl/csv_text.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace tq4802ctl {

namespace {

constexpr unsigned kWaitStepMs = 10; // how quickly a wait notices Ctrl+C

// Waits until the tick `due`, or Ctrl+C.
void WaitUntil(platform::Tick due) {
    while (!platform::terminationRequested()) {
        const auto left = static_cast<std::int32_t>(due - platform::tickCount());
        if (left <= 0)
            return;
        platform::sleepMs(std::min<unsigned>(static_cast<unsigned>(left), kWaitStepMs));
    }
}

// The local time of a line. The C library's time zone state, which the local time is read
// through, is not to be read from several modules' threads at once.
QString LocalTimeNow() {
    static std::mutex timeZone;
    const std::lock_guard lock(timeZone);
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

QString CsvHeader() {
    QStringList columns{QStringLiteral("time")};
    for (int channel = 1; channel <= thermocfg::regs::kChannelCount; ++channel)
        columns << QStringLiteral("ch%1.temp").arg(channel);
    for (int input = 1; input <= 4; ++input)
        columns << QStringLiteral("in%1").arg(input);
    return columns.join(QLatin1Char(','));
}

} // namespace

int RunWatch(Session& session) {
    if (const int opened = session.Open(); opened != kExitOk)
        return opened;
    const CtlOptions& o = session.options();
    const Language language = session.language();
    std::vector<ValueRef> temperatures;
    for (int channel = 0; channel < thermocfg::regs::kChannelCount; ++channel)
        temperatures.push_back({Quantity::Temperature, channel});
    const ValueRef inputs{Quantity::Inputs, -1};

    if (o.csv)
        PrintOut(CsvHeader());
    int exitCode = kExitOk;
    platform::Tick due = platform::tickCount();
    for (int line = 0; !o.count || line < *o.count; ++line) {
        if (line > 0) {
            due += static_cast<platform::Tick>(o.intervalMs);
            // A line that took longer than the interval: the next starts now, not in a burst.
            if (static_cast<std::int32_t>(platform::tickCount() - due) > 0)
                due = platform::tickCount();
            WaitUntil(due);
        }
        if (platform::terminationRequested())
            break;
        const QString time = LocalTimeNow();
        QStringList plain{time};
        QStringList csv{time};
        QJsonObject json{{QStringLiteral("time"), time}};
        bool interrupted = false;
        for (const ValueRef& value : temperatures) {
            int failure = kExitOk;
            const auto word = session.Read(value, failure);
            interrupted = platform::terminationRequested();
            if (interrupted)
                break;
            if (!word) {
                exitCode = std::max(exitCode, failure);
                if (session.link().ConnectionLost())
                    return exitCode; // said once; a watch of a gone server has nothing to show
                plain << QStringLiteral("ch%1=-").arg(value.channel + 1);
                csv << QString();
                json.insert(value.Name(), QJsonValue::Null);
                continue;
            }
            const ShownValue shown = Show(value, *word, language);
            const QString shortText =
                shown.errorMark
                    ? Bilingual{QStringLiteral("error"), QStringLiteral("错误")}.in(language)
                    : shown.text;
            plain << QStringLiteral("ch%1=").arg(value.channel + 1) + shortText;
            csv << (shown.errorMark ? QStringLiteral("error") : CsvTenths(*word));
            json.insert(value.Name(), ShowJson(value, *word));
        }
        if (interrupted)
            break;
        int failure = kExitOk;
        const auto bits = session.Read(inputs, failure);
        if (platform::terminationRequested())
            break;
        if (bits) {
            plain << Show(inputs, *bits, language).text;
            for (int bit = 0; bit < 4; ++bit)
                csv << QString::number((*bits >> bit) & 1);
            json.insert(inputs.Name(), ShowJson(inputs, *bits));
        } else {
            exitCode = std::max(exitCode, failure);
            if (session.link().ConnectionLost())
                return exitCode;
            plain << QStringLiteral("IN=-");
            for (int bit = 0; bit < 4; ++bit)
                csv << QString();
            json.insert(inputs.Name(), QJsonValue::Null);
        }
        if (o.json)
            PrintOut(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
        else if (o.csv)
            PrintOut(csv.join(QLatin1Char(',')));
        else
            PrintOut(plain.join(QStringLiteral("  ")));
    }
    // Ctrl+C ends the watch as planned: the port is closed when the session goes.
    return exitCode;
}

} // namespace tq4802ctl
