/*
 * Formats samples as CSV lines and writes them to a file that stays open from Start() until Stop()
 * or the first failed write. Header and row are built separately and must keep the same ten
 * columns in the same order.
 */
#include "thermocfg/monitor/live_record.h"

#include <QDateTime>
#include <QStringList>

namespace thermocfg {

namespace {

// The error mark is tested first because it also counts as a word and would print as -204.8. Word
// 0xFFF6 is -10 tenths and prints "-1.0".
QString Tenths(const LiveReading& r) {
    if (r.SensorError())
        return QStringLiteral("error");
    if (!r.HasWord())
        return QString();
    return QString::number(r.Tenths() / 10.0, 'f', 1);
}

} // namespace

QString LiveCsvHeader() {
    QStringList columns{QStringLiteral("time")};
    for (int channel = 1; channel <= kLiveChannels; ++channel)
        columns << QStringLiteral("ch%1.temp").arg(channel);
    for (int input = 1; input <= 4; ++input)
        columns << QStringLiteral("in%1").arg(input);
    columns << QStringLiteral("module.temp");
    return columns.join(QLatin1Char(','));
}

QString LiveCsvRow(const LiveSample& sample) {
    QStringList row{QDateTime::fromMSecsSinceEpoch(sample.wallMs).toString(Qt::ISODateWithMs)};
    for (int channel = 0; channel < kLiveChannels; ++channel)
        row << Tenths(sample.values[static_cast<std::size_t>(channel)]);
    const LiveReading& inputs = sample.values[kLiveInputs];
    // Input 1 is the lowest bit: word 5 gives 1,0,1,0. Without a word the four cells stay empty,
    // so later columns keep their places.
    for (int bit = 0; bit < 4; ++bit)
        row << (inputs.HasWord() ? QString::number((inputs.word >> bit) & 1) : QString());
    row << Tenths(sample.values[kLiveModuleTemperature]);
    return row.join(QLatin1Char(','));
}

bool LiveRecorder::Start(const QString& path) {
    Stop();
    error_ = 0;
    rows_ = 0;
    file_ = platform::DataFile::createAnew(path);
    if (!file_.isOpen()) {
        error_ = file_.error();
        return false;
    }
    return Write(LiveCsvHeader());
}

bool LiveRecorder::Append(const LiveSample& sample) {
    if (!file_.isOpen())
        return false;
    if (!Write(LiveCsvRow(sample)))
        return false;
    // Counts samples only; the header goes through Write() directly.
    ++rows_;
    return true;
}

void LiveRecorder::Stop() {
    file_.close();
}

bool LiveRecorder::Write(const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (file_.writeAll(bytes.constData(), bytes.size()))
        return true;
    error_ = file_.error();
    file_.close();
    return false;
}

} // namespace thermocfg
