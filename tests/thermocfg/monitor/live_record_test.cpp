// Recording to CSV: the columns and form of the command line's watch --csv, a line for every
// sample as polled, and a full disk that ends the recording with the lines before it kept.

#include "thermocfg/monitor/live_record.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace thermocfg;

namespace {

// Drives a LiveRecorder through Start, Append and Stop and compares the whole file with the
// expected text, then provokes failures at Start. The samples are built by hand, so the wall-clock
// time and the raw word behind each printed field are known exactly.
LiveSample Polled(qint64 wallMs, std::array<LiveReading, kLiveValueCount> values) {
    LiveSample s;
    s.wallMs = wallMs;
    s.values = values;
    return s;
}

constexpr LiveReading Word(std::uint16_t w) {
    return {LiveReading::State::Value, w};
}
constexpr LiveReading kNone{LiveReading::State::NoAnswer, 0};
constexpr LiveReading kRefused{LiveReading::State::Refused, 0};

TEST(LiveRecordTest, TheFileHoldsWhatWasPolled) {
    const qint64 t0 = QDateTime(QDate(2026, 12, 30), QTime(15, 4, 5, 67)).toMSecsSinceEpoch();
    // Words are signed tenths: 0xFFFB is -5 and prints -0.5, 0x8000 prints -3276.8, yet 0xF800
    // prints error. The fifth word, 315, lands in the last column as 31.5; the sixth, 5 or binary
    // 0101, fills in1 to in4 as 1,0,1,0.
    const std::vector<LiveSample> samples = {
        Polled(t0, {Word(235), Word(230), Word(0xFFFB), Word(0xF800), Word(315), Word(5)}),
        Polled(t0 + 1000, {kNone, kRefused, Word(0x8000), Word(0), kNone, kNone}),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("watch.csv"));
    LiveRecorder recorder;
    ASSERT_TRUE(recorder.Start(path));
    for (const LiveSample& s : samples)
        ASSERT_TRUE(recorder.Append(s));
    recorder.Stop();
    EXPECT_EQ(recorder.Rows(), 2);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        QString::fromUtf8(file.readAll()),
        QStringLiteral("time,ch1.temp,ch2.temp,ch3.temp,ch4.temp,in1,in2,in3,in4,module.temp\n"
                       "2026-12-30T15:04:05.067,23.5,23.0,-0.5,error,1,0,1,0,31.5\n"
                       "2026-12-30T15:04:06.067,,,-3276.8,0.0,,,,,\n"));
}

TEST(LiveRecordTest, AFullDiskEndsTheRecordingAndSaysSo) {
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full on this machine";
    LiveRecorder recorder;
    // /dev/full can be opened but fails writes with ENOSPC, so a failure already here means that
    // Start pushes the header out itself instead of leaving it in a buffer.
    EXPECT_FALSE(recorder.Start(QStringLiteral("/dev/full")));
    EXPECT_EQ(recorder.Error(), ENOSPC);
    EXPECT_FALSE(recorder.Recording());
    EXPECT_FALSE(recorder.Append(Polled(0, {})));

    QTemporaryDir dir;
    EXPECT_FALSE(recorder.Start(dir.filePath(QStringLiteral("no/such/folder.csv"))));
    EXPECT_NE(recorder.Error(), 0);
}

} // namespace
