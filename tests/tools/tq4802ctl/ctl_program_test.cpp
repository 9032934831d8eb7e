// tq4802ctl end to end, as a user runs it: against the simulated module and against libmodbus
// as an independent slave on pseudo-terminals. Output is checked by parsing it (JSON with a JSON
// parser), the module's side by its registers or by the simulator's log of what it received.

#include "platform/serial_device_map.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "tests/support/fixtures/pty_pair.h"
#include "tests/support/fixtures/small_disk.h"
#include "tests/thermocfg/ui/support/sim_process.h"
#include "tests/thermocfg/ui/support/ui_test_support.h"
#include "tests/tools/tq4802ctl/support/ctl_run.h"
#include "thermocfg/link/comm.h"
#include "thermocfg/module/port_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>

#include <thread>

#include <gtest/gtest.h>

#ifdef TQ_HAVE_LIBMODBUS
#include "tests/support/fixtures/modbus_slave.h"
#endif

namespace {

using ctltest::Ctl;
using ctltest::CtlRun;
using ctltest::Environment;
using ctltest::Lines;

// The simulated module with its log of received requests.
class SimTest : public testing::Test {
protected:
    // GTEST_SKIP and ASSERT_TRUE return from Start alone, not from its caller. The SetUp overrides
    // here call it as their last statement, so nothing runs on a simulator that did not come up.
    // "-v" is added for every fixture because Mark depends on the log.
    void Start(QStringList options) {
        options << QStringLiteral("-v");
        sim = std::make_unique<uitest::SimProcess>(options);
        if (uitest::SimProgram().isEmpty())
            GTEST_SKIP() << "tq4802-sim was not built";
        ASSERT_TRUE(sim->ok());
        port = {QStringLiteral("--port"), sim->comName()};
    }
    void SetUp() override { Start({}); }

    // The requests the module received during an action: between two reads of the random ID,
    // whose requests the log shows as "rx 01 03 00 21".
    QString ReceivedDuring(const std::function<void()>& action) {
        // The slice starts 14 characters after the first mark, the length of kMark, so that mark's
        // own "rx " is not part of the result, and it ends before the last mark. An action that
        // itself reads the ID adds marks of its own and could end the second wait too early.
        const qsizetype first = Mark();
        action();
        Mark();
        const qsizetype from = first + kMark.size();
        return log.mid(from, log.lastIndexOf(kMark) - from);
    }
    // Reads the ID once and waits until its request is in the log; where it stands.
    qsizetype Mark() {
        // The count is taken before the read, so a mark already in the log from an earlier call
        // cannot end the wait. The log holds requests in the order they came, so once the new mark
        // is there, requests sent before it are there too.
        const qsizetype marks = log.count(kMark);
        EXPECT_EQ(Ctl(port + QStringList{"read", "id"}).exitCode, 0);
        EXPECT_TRUE(uitest::WaitFor([&] {
            log += sim->log();
            return log.count(kMark) > marks;
        }));
        return log.lastIndexOf(kMark);
    }
    // Reads through a separate run of the tool at its default station and rate, so an answer also
    // shows that the module is still reachable there. The check is an EXPECT because gtest's fatal
    // assertions need a function that returns void.
    QJsonObject Values(const QStringList& names) {
        const CtlRun run = Ctl(port + QStringList{"--json", "read"} + names);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.Json()[QStringLiteral("values")].toObject();
    }

    // Created in Start rather than in a constructor, because the derived fixtures pass different
    // options to the simulator.
    std::unique_ptr<uitest::SimProcess> sim;
    QStringList port;
    // Text is only appended during a test, so a position returned by Mark stays valid after later
    // calls.
    QString log;
    // Station 1, function 03 (read holding registers), first register 0x0021. A request to another
    // station, or to the broadcast address 0, does not match it.
    const QString kMark = QStringLiteral("rx 01 03 00 21");
};

// Channel 3 is the broken one. In 0b0101 the lowest bit is the first input, so the four inputs
// read on, off, on, off.
class SimWithFaults : public SimTest {
    void SetUp() override { Start({"--broken", "3", "--inputs", "0b0101"}); }
};

TEST_F(SimWithFaults, ReadGivesEveryValueAsTheWindowShowsIt) {
    // Without names, read returns all values: 4 channels with 7 values each plus 7 of the module,
    // 35 keys in total.
    const CtlRun run = Ctl(port + QStringList{"--json", "read"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject root = run.Json();
    EXPECT_EQ(root[QStringLiteral("station")].toInt(), 1);
    EXPECT_EQ(root[QStringLiteral("port")].toString(), sim->comName());
    EXPECT_EQ(root[QStringLiteral("baud")].toInt(), 9600);
    const QJsonObject values = root[QStringLiteral("values")].toObject();
    QStringList expected;
    for (int n = 1; n <= 4; ++n)
        for (const char* suffix : {"temp", "resistance", "type", "enable", "k", "b", "offset"})
            expected << QStringLiteral("ch%1.").arg(n) + QString::fromLatin1(suffix);
    expected << "module.temp"
             << "id"
             << "inputs"
             << "station"
             << "baud"
             << "parity"
             << "stopbits";
    // QJsonObject::keys() returns its keys sorted, so the expected list must be sorted as well
    // before the two can be compared as lists.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values.keys(), expected);

    const auto value = [&](const char* name) {
        return values[QString::fromLatin1(name)].toObject();
    };
    // Channel 3 is left out because its sensor is broken. The raw value counts tenths of a degree,
    // so 23.5 goes with raw 235; qRound absorbs the small error a double can carry after the
    // multiplication by 10.
    for (const char* name : {"ch1.temp", "ch2.temp", "ch4.temp", "module.temp"}) {
        const double celsius = value(name)[QStringLiteral("value")].toDouble();
        EXPECT_GT(celsius, 15.0) << name;
        EXPECT_LT(celsius, 40.0) << name;
        EXPECT_EQ(value(name)[QStringLiteral("raw")].toInt(), qRound(celsius * 10)) << name;
    }
    EXPECT_TRUE(value("ch3.temp")[QStringLiteral("value")].isNull());
    EXPECT_EQ(value("ch3.temp")[QStringLiteral("error")].toString(),
              QStringLiteral("measurement error"));
    // The resistance has no error mark of its own: for the broken channel the full 16-bit value
    // 0xFFFF is passed on as the plain number 65535, while the temperature becomes null with an
    // error text.
    EXPECT_EQ(value("ch3.resistance")[QStringLiteral("value")].toInt(), 65535);
    EXPECT_EQ(value("ch1.type")[QStringLiteral("value")].toString(), QStringLiteral("PT100"));
    EXPECT_EQ(value("ch2.enable")[QStringLiteral("value")].toBool(), true);
    // 1000 is the K value the simulated module starts with. Other tests rely on it to show that a
    // refused write changed nothing.
    EXPECT_EQ(value("ch1.k")[QStringLiteral("value")].toInt(), 1000);
    EXPECT_EQ(value("inputs")[QStringLiteral("value")].toArray(),
              (QJsonArray{true, false, true, false}));
    EXPECT_EQ(value("baud")[QStringLiteral("value")].toInt(), 9600);
    EXPECT_EQ(value("parity")[QStringLiteral("value")].toString(), QStringLiteral("none"));
    EXPECT_EQ(value("stopbits")[QStringLiteral("value")].toDouble(), 1.0);

    // Plain text: one aligned line per named value, the error mark named in the user's language.
    const CtlRun english = Ctl(port + QStringList{"read", "ch3.temp", "ch1.type", "baud"});
    ASSERT_EQ(english.exitCode, 0);
    const QStringList lines = Lines(english.out);
    ASSERT_EQ(lines.size(), 3);
    // The mark is the register value 0xF800 read as a signed 16-bit number: 63488 - 65536 = -2048.
    // The text after the number is left open by the check.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ch3.temp  error (-2048")))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("ch1.type  PT100"));
    // The value column starts two spaces after the longest name asked for. "ch3.temp" has 8
    // characters, so the 4 characters of "baud" are followed by 6 spaces.
    EXPECT_EQ(lines[2], QStringLiteral("baud      9600 bit/s"));
    const CtlRun chinese =
        Ctl(port + QStringList{"read", "ch3.temp"}, QStringLiteral("zh_CN.UTF-8"));
    EXPECT_TRUE(chinese.out.startsWith(QStringLiteral("ch3.temp  错误")))
        << chinese.out.toStdString();
}

TEST_F(SimTest, WriteReadsEachValueBack) {
    // The values cover both number formats: 40000 for B fits only an unsigned 16-bit register,
    // while the offset of -0.5 is stored as -5 tenths in a signed one. Station, rate, parity and
    // stop bits are written along with the rest because the module goes on using its old ones
    // until it restarts.
    const CtlRun run =
        Ctl(port + QStringList{"write", "ch2.k=1234", "ch3.offset=-0.5", "ch4.type=NTC",
                               "ch1.enable=off", "ch1.b=40000", "parity=even", "stopbits=2",
                               "baud=19200", "station=9"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Lines(run.out).size(), 9);
    // The result lines follow the order of the arguments, so index 1 belongs to the second
    // assignment, ch3.offset.
    EXPECT_EQ(Lines(run.out)[1], QStringLiteral("ch3.offset = -0.5 (read back)"));
    // This read still goes to station 1 at 9600 although station 9 and 19200 have just been
    // written; it returns the stored settings, not those in use.
    const QJsonObject values = Values({"ch2.k", "ch3.offset", "ch4.type", "ch1.enable", "ch1.b",
                                       "parity", "stopbits", "baud", "station"});
    const auto v = [&](const char* name) -> QJsonValue {
        return values[QString::fromLatin1(name)].toObject()[QStringLiteral("value")];
    };
    EXPECT_EQ(v("ch2.k").toInt(), 1234);
    EXPECT_EQ(v("ch3.offset").toDouble(), -0.5);
    EXPECT_EQ(v("ch4.type").toString(), QStringLiteral("NTC"));
    EXPECT_EQ(v("ch1.enable").toBool(), false);
    EXPECT_EQ(v("ch1.b").toInt(), 40000);
    EXPECT_EQ(v("parity").toString(), QStringLiteral("even"));
    EXPECT_EQ(v("stopbits").toDouble(), 2.0);
    EXPECT_EQ(v("baud").toInt(), 19200);
    EXPECT_EQ(v("station").toInt(), 9);
}

TEST_F(SimTest, ARefusedValueSendsNothingAndTheModulesRefusalIsReported) {
    // The language is the locale the tool runs under, so a case can check the English or the
    // Chinese wording; says is UTF-8 and is searched for in the error output.
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* says;
        const char* language;
    };
    // A value that cannot be accepted gives exit code 1; a wrong name, a read-only name or station
    // 0 without --broadcast is a usage error and gives 2. The first case puts a valid 1200 before
    // an invalid 65536, so it shows that the whole list is checked before the first request. The
    // offset 3276.8 would be 32768 tenths, one more than a signed 16-bit register holds.
    const Case cases[] = {
        {{"write", "ch1.k=1200", "ch1.k=65536"},
         1,
         "ch1.k must lie between 0 and 65535",
         "C.UTF-8"},
        {{"write", "station=256"}, 1, "station must lie between 0 and 247", "C.UTF-8"},
        {{"write", "ch2.offset=3276.8"},
         1,
         "ch2.offset must lie between -3276.8 and 3276.7",
         "C.UTF-8"},
        {{"write", "ch1.k=65536"}, 1, "ch1.k 的取值范围为 0 到 65535", "zh_CN.UTF-8"},
        {{"write", "baud=43000"}, 1, "PC", "C.UTF-8"},
        {{"write", "ch1.temp=20"}, 2, "read-only", "C.UTF-8"},
        {{"write", "ch9.k=1"}, 2, "NAME=VALUE", "C.UTF-8"},
        {{"--station", "0", "write", "ch1.k=1200"}, 2, "--broadcast", "C.UTF-8"},
        {{"--station", "0", "restart"}, 2, "--broadcast", "C.UTF-8"},
    };
    for (const Case& c : cases) {
        CtlRun run;
        const QString received =
            ReceivedDuring([&] { run = Ctl(port + c.arguments, QString::fromLatin1(c.language)); });
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // The search is for "rx " and not "rx 01", so a request sent to the broadcast address
        // would be noticed as well. Reads count too: a refused command must stay entirely silent
        // on the line.
        EXPECT_FALSE(received.contains(QStringLiteral("rx "))) << received.toStdString();
    }
    // Still the starting value, so the valid 1200 of the first case did not reach the module
    // either.
    EXPECT_EQ(Values({"ch1.k"})[QStringLiteral("ch1.k")][QStringLiteral("value")].toInt(), 1000);

    // The module itself refuses a K value of 0 (exception 03): reported, exit code 1.
    const CtlRun refused = Ctl(port + QStringList{"write", "ch1.k=0"});
    // The tool's own range for K is 0 to 65535, so 0 passes its check and is sent. The module's
    // refusal ends in the same exit code 1 as a local one, unlike a missing answer, which gives 3.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("exception 3"))) << refused.err.toStdString();
}

TEST_F(SimTest, DumpChangeLoadRestoresTheModuleAndDryRunWritesNothing) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("module.json"));
    // Values other than the module's own are set before the dump, so that a load which merely
    // brought back the defaults would not pass.
    ASSERT_EQ(Ctl(port + QStringList{"write", "ch2.offset=1.5", "ch3.type=K"}).exitCode, 0);
    ASSERT_EQ(Ctl(port + QStringList{"dump", file}).exitCode, 0);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QJsonObject before = QJsonDocument::fromJson(saved.readAll()).object();
    EXPECT_EQ(before[QStringLiteral("format")].toString(), QStringLiteral("tq4802-config"));
    EXPECT_EQ(before[QStringLiteral("version")].toInt(), 1);
    // The array counts from 0 while channels count from 1: index 1 is channel 2 and index 2 is
    // channel 3.
    EXPECT_EQ(before[QStringLiteral("channels")][1][QStringLiteral("offset")].toDouble(), 1.5);
    EXPECT_EQ(before[QStringLiteral("channels")][2][QStringLiteral("type")].toString(),
              QStringLiteral("K"));

    // The first entry is the command; the five after it are assignments that differ from the dump.
    // The counts of 5 below, for the dry run and for the load, come from here.
    const QStringList changes{"write",        "ch1.k=999",      "ch2.offset=-2",
                              "ch3.type=NTC", "ch4.enable=off", "parity=odd"};
    ASSERT_EQ(Ctl(port + changes).exitCode, 0);

    CtlRun dry;
    // A dry run has to read the module to find the differences, so requests are expected here.
    // What must not appear is function 06, the write of a single register.
    const QString received = ReceivedDuring([&] {
        dry = Ctl(port + QStringList{"load", "--dry-run", file});
    });
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(Lines(dry.out).size(), 5) << dry.out.toStdString();
    // The bytes are station 01, function 06, register 06 04 for K of channel 1, and 03 E8, which
    // is 1000. The previous value 999 shows that the comparison is with the module's present
    // state.
    EXPECT_TRUE(
        dry.out.contains(QStringLiteral("ch1.k: 999 -> 1000, would send 01 06 06 04 03 E8")))
        << dry.out.toStdString();
    EXPECT_FALSE(received.contains(QStringLiteral("rx 01 06"))) << received.toStdString();
    EXPECT_EQ(Values({"ch1.k"})[QStringLiteral("ch1.k")][QStringLiteral("value")].toInt(), 999);

    const CtlRun load = Ctl(port + QStringList{"--json", "load", file});
    ASSERT_EQ(load.exitCode, 0) << load.err.toStdString();
    // Values that already agree with the document are not listed as changes, so the count is the
    // five altered ones and not the whole configuration.
    EXPECT_EQ(load.Json()[QStringLiteral("changes")].toArray().size(), 5);
    EXPECT_TRUE(load.Json()[QStringLiteral("mismatches")].toArray().isEmpty());

    const QString again = dir.filePath(QStringLiteral("again.json"));
    ASSERT_EQ(Ctl(port + QStringList{"dump", again}).exitCode, 0);
    QFile reread(again);
    ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
    // Compared as parsed objects, so the order of keys and the spacing of the two files do not
    // matter here.
    EXPECT_EQ(QJsonDocument::fromJson(reread.readAll()).object(), before);

    // A document the module refuses (K 0): written, refused, read back, non-zero exit.
    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The document names one value of one channel. That is enough for load, which leaves out
    // whatever the document does not mention.
    out.write(R"({"format":"tq4802-config","version":1,"channels":[{"channel":1,"k":0}]})");
    // Closing flushes the buffer. The tool is a separate process and would otherwise find an empty
    // or partial file.
    out.close();
    const CtlRun mismatch = Ctl(port + QStringList{"load", bad});
    EXPECT_EQ(mismatch.exitCode, 1);
    // The earlier load put K back to 1000, and since the module refuses 0 this is what the
    // read-back finds. The load reports the difference and does not count the write as done.
    EXPECT_TRUE(mismatch.err.contains(QStringLiteral("reads back 1000")))
        << mismatch.err.toStdString();
}

TEST_F(SimTest, WatchPrintsALinePerIntervalAndCtrlCEndsItCleanly) {
    const CtlRun csv =
        Ctl(port + QStringList{"watch", "--csv", "--interval", "200", "--count", "3"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QStringList lines = Lines(csv.out);
    // One header line and three rows for --count 3.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("time,ch1.temp,ch2.temp,ch3.temp,ch4.temp,in1,in2,in3,in4"));
    QDateTime previous;
    for (int i = 1; i < 4; ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(','));
        // The time, four temperatures and four inputs make 9 fields; indexes 1 to 4 are the
        // temperatures.
        ASSERT_EQ(fields.size(), 9) << lines[i].toStdString();
        const QDateTime time = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
        EXPECT_TRUE(time.isValid()) << fields[0].toStdString();
        // A default-constructed QDateTime is invalid, so the first row has nothing to be compared
        // with. The times have milliseconds, without which rows 200 ms apart could look equal.
        if (previous.isValid()) {
            EXPECT_GT(time, previous);
        }
        previous = time;
        for (int ch = 1; ch <= 4; ++ch) // tenths with one decimal, whatever the value
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^(-?\\d+\\.\\d|error)$"))
                            .match(fields[ch])
                            .hasMatch())
                << fields[ch].toStdString();
    }

    // Ctrl+C: the lines so far, exit code 0, and the port is free for the next program.
    QProcess watch;
    // Started through QProcess rather than Ctl, since the signal has to be sent while the program
    // is still running.
    watch.setProcessEnvironment(Environment(QStringLiteral("C.UTF-8")));
    watch.start(QStringLiteral(TQ4802CTL_PATH),
                port + QStringList{"--json", "watch", "--interval", "100"});
    ASSERT_TRUE(watch.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(uitest::WaitFor(
        [&] {
            out += watch.readAllStandardOutput();
            // Three line ends mean that at least three full lines have arrived, so the signal
            // meets a watch that is well under way and not one still starting.
            return out.count('\n') >= 3;
        },
        30000));
    ::kill(static_cast<pid_t>(watch.processId()), SIGINT);
    ASSERT_TRUE(watch.waitForFinished(30000));
    EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch.exitCode(), 0) << watch.readAllStandardError().toStdString();
    // Output that came between the last poll and the exit is added to the same buffer, so a line
    // split across two reads is whole again before it is parsed.
    out += watch.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
        // The text ends with a line end, which makes split return an empty last element.
        if (line.isEmpty())
            continue;
        // Each line is a JSON document of its own. A line cut off by the signal would not parse
        // and would give an object without "time", so this also checks that the last line was
        // finished.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        EXPECT_TRUE(object.contains(QStringLiteral("time"))) << line.toStdString();
        EXPECT_EQ(object[QStringLiteral("inputs")][QStringLiteral("value")].toArray().size(), 4);
    }
    EXPECT_EQ(Ctl(port + QStringList{"read", "id"}).exitCode, 0);
}

TEST_F(SimTest, RestartAppliesTheStationAndResetBringsTheModuleBack) {
    ASSERT_EQ(Ctl(port + QStringList{"write", "station=9", "baud=19200"}).exitCode, 0);
    const CtlRun restart = Ctl(port + QStringList{"restart"});
    ASSERT_EQ(restart.exitCode, 0) << restart.err.toStdString();
    EXPECT_EQ(Ctl(port + QStringList{"read", "id"}).exitCode, 3); // no longer station 1 at 9600
    // The options are added behind the port, so both the new station and the new rate are given
    // explicitly; neither is found by the tool itself.
    const QStringList moved = port + QStringList{"--station", "9", "--baud", "19200"};
    ASSERT_EQ(Ctl(moved + QStringList{"read", "id"}).exitCode, 0);

    // The reset is taken within 2 s after a restart, also at the broadcast address.
    ASSERT_EQ(Ctl(moved + QStringList{"restart"}).exitCode, 0);
    // This run has to follow the restart directly, as anything slow in between could use up the 2
    // s. Station 0 spares knowing the address, but the rate must still be the 19200 the module now
    // runs at.
    const CtlRun reset =
        Ctl(port + QStringList{"--baud", "19200", "--station", "0", "--broadcast", "reset"});
    ASSERT_EQ(reset.exitCode, 0) << reset.err.toStdString();
    EXPECT_TRUE(reset.out.startsWith(QStringLiteral("reset done"))) << reset.out.toStdString();
    // Values gives neither station nor rate, so getting an answer at all already shows that the
    // module is back at station 1 and 9600.
    const QJsonObject values = Values({"station", "baud"});
    EXPECT_EQ(values[QStringLiteral("station")][QStringLiteral("value")].toInt(), 1);
    EXPECT_EQ(values[QStringLiteral("baud")][QStringLiteral("value")].toInt(), 9600);
}

TEST_F(SimTest, ABroadcastWriteIsTakenWithoutAnAnswerAndReadBack) {
    const CtlRun run =
        Ctl(port + QStringList{"--station", "0", "--broadcast", "write", "ch2.k=1100"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Modbus slaves do not answer a broadcast, so the effect can be seen only by asking the module
    // at its own station 1.
    EXPECT_EQ(Values({"ch2.k"})[QStringLiteral("ch2.k")][QStringLiteral("value")].toInt(), 1100);
}

TEST_F(SimTest, RestartTakesTheGuardValueFromTheSettings) {
    // The simulated module expects the default; another value in thermocfg.ini is refused.
    platform::saveSetting(QStringLiteral("thermocfg"), QStringLiteral("Module"),
                          QStringLiteral("RestartGuard"), QStringLiteral("0x1234"));
    Mark();
    const CtlRun refused = Ctl(port + QStringList{"restart"});
    // The setting is emptied before the checks and before the last restart, which must use the
    // default again. It is stored outside this test and would otherwise change the restarts of
    // later ones.
    platform::saveSetting(QStringLiteral("thermocfg"), QStringLiteral("Module"),
                          QStringLiteral("RestartGuard"), QString());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("RestartGuard"))) << refused.err.toStdString();
    // The mark is sent after the restart command, so once it is in the log the restart request
    // must be there too.
    Mark();
    // Station 01, function 06, register 00 25 and the value 12 34: the guard from the settings
    // goes out unchanged.
    EXPECT_TRUE(log.contains(QStringLiteral("rx 01 06 00 25 12 34"))) << log.toStdString();
    EXPECT_EQ(Ctl(port + QStringList{"restart"}).exitCode, 0);
}

class SimAt19200 : public SimTest {
    void SetUp() override { Start({"--rate", "19200"}); }
};

TEST_F(SimAt19200, ScanFindsTheModuleAtItsRate) {
    const CtlRun run = Ctl(port + QStringList{"--json", "scan"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject root = run.Json();
    const QJsonArray found = root[QStringLiteral("found")].toArray();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0][QStringLiteral("port")].toString(), sim->comName());
    EXPECT_EQ(found[0][QStringLiteral("baud")].toInt(), 19200);
    EXPECT_EQ(found[0][QStringLiteral("station")].toInt(), 1);
    // Every rate below 19200 was probed on that port, in the window's order, without an answer.
    const QJsonArray probes = root[QStringLiteral("probes")].toArray();
    // The scan ends at the rate that answers. The rates above 19200 are not tried, which leaves 7
    // probes with the answer at index 6.
    ASSERT_EQ(probes.size(), 7);
    const int rates[] = {300, 600, 1200, 2400, 4800, 9600, 19200};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(probes[i][QStringLiteral("baud")].toInt(), rates[i]);
        EXPECT_EQ(probes[i][QStringLiteral("answered")].toBool(), i == 6);
    }
}

class SimAt115200 : public SimTest {
    void SetUp() override { Start({"--rate", "115200"}); }
};

// The command line tries every rate the PC can set: 56000, which the port class cannot open,
// is left out, so 57600 and 115200 are reached. Progress goes to standard error, the answer and
// the result to standard output.
TEST_F(SimAt115200, ScanTriesEveryRateThePcCanSet) {
    const CtlRun json = Ctl(port + QStringList{"--json", "scan"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject root = json.Json();
    const QJsonArray found = root[QStringLiteral("found")].toArray();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0][QStringLiteral("baud")].toInt(), 115200);
    std::vector<int> probed;
    // The rates are collected in the order they were probed, so the comparison below covers their
    // order and number as well as their values.
    for (const QJsonValue& probe : root[QStringLiteral("probes")].toArray())
        probed.push_back(probe[QStringLiteral("baud")].toInt());
    EXPECT_EQ(probed,
              (std::vector<int>{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}));

    // The same scan without --json, to check which stream each kind of line goes to. A script that
    // reads standard output gets no progress lines mixed into the result.
    const CtlRun plain = Ctl(port + QStringList{"scan"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_FALSE(plain.out.contains("probing")) << plain.out.toStdString();
    EXPECT_TRUE(plain.out.contains("received: ")) << plain.out.toStdString();
    EXPECT_TRUE(plain.out.contains(QStringLiteral("found: %1 at 115200 bit/s").arg(sim->comName())))
        << plain.out.toStdString();
    EXPECT_TRUE(plain.err.contains("probing " + sim->comName() + " at 300 bit/s"))
        << plain.err.toStdString();
}

TEST_F(SimAt19200, PortAndRateDefaultToTheOnesTheWindowRemembers) {
    // The window stores positions: of the port among the ports that open, of the rate in its list.
    thermocfg::cComm lister;
    std::vector<std::int32_t> ports;
    lister.GetComPortList(ports);
    // The setting holds an index into the list of ports, not the COM number, so the number is
    // looked up and its distance from the start is stored.
    const auto at = std::find(ports.begin(), ports.end(), sim->comNumber());
    // Must be fatal: with the port missing, the distance would be a position one past the end of
    // the list.
    ASSERT_NE(at, ports.end());
    thermocfg::StoreListPosition(thermocfg::kComPortKey, static_cast<int>(at - ports.begin()));
    // Counted from 0 in 300, 600, 1200, 2400, 4800, 9600, 19200.
    thermocfg::StoreListPosition(thermocfg::kBaudrateKey, 6); // 19200
    // Neither --port nor --baud is given, so both must come from the settings. The module answers
    // at 19200, so falling back to 9600 would fail.
    const CtlRun run = Ctl({"read", "baud"});
    platform::saveSetting(thermocfg::kPortSettingsApp, thermocfg::kPortSettingsSection,
                          thermocfg::kBaudrateKey, QString());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("baud  19200 bit/s\n"));
}

// The window remembers the port's name beside its position: the name wins, as a position names
// another port once the list of ports that open has changed; a remembered port that another
// program holds is said, with that program.
TEST_F(SimAt19200, TheRememberedPortNameWinsAndABusyPortNamesItsHolder) {
    thermocfg::StoreListPosition(thermocfg::kComPortKey, 99); // no port stands there now
    thermocfg::StoreListPosition(thermocfg::kBaudrateKey, 6); // 19200
    thermocfg::StorePortName(sim->comName());
    const CtlRun byName = Ctl({"read", "baud"});
    EXPECT_EQ(byName.exitCode, 0) << byName.err.toStdString();
    EXPECT_EQ(byName.out, QStringLiteral("baud  19200 bit/s\n"));

    // Opened after the first run has ended, since that run needed the port itself, and kept open
    // for the whole second run.
    platform::SerialPort holder; // as the window holds the port it opened
    // serialDevicePath returns an optional; value_or turns a missing path into an empty string
    // instead of reading an empty optional.
    ASSERT_EQ(holder.open(platform::serialDevicePath(sim->comNumber()).value_or(QString())),
              platform::SerialOpenResult::Ok);
    const CtlRun busy = Ctl({"read", "baud"});
    // The port and the stored settings are released before the checks, so the state is restored
    // whatever they find.
    holder.close();
    thermocfg::StorePortName(QString());
    platform::saveSetting(thermocfg::kPortSettingsApp, thermocfg::kPortSettingsSection,
                          thermocfg::kBaudrateKey, QString());
    EXPECT_EQ(busy.exitCode, 3);
    EXPECT_TRUE(busy.err.contains(sim->comName() + " (")) << busy.err.toStdString();
    // The holder is checked only where the system offers /proc/locks. The port is opened within
    // this process, so the process ID expected in the message is the test program's own.
    if (QFile::exists(QStringLiteral("/proc/locks"))) { // the holder: this test program
        const QString pid = QString::number(QCoreApplication::applicationPid());
        EXPECT_TRUE(busy.err.contains("in use by") && busy.err.contains(pid))
            << busy.err.toStdString();
    }
}

TEST(CtlProgram, ASilentPortGivesExitCodeThreeAndLeavesTheMapAsItWas) {
    testsupport::PtyPair silent; // nobody answers on the other side
    ASSERT_TRUE(silent.ok());
    const auto before = platform::listSerialDevices();
    // The port is given as a device path and not as a COM name, so the tool has to enter it in the
    // map for the run.
    const CtlRun run = Ctl({"--port", silent.slavePath(), "read"});
    EXPECT_EQ(run.exitCode, 3);
    // ch1.temp is the first value of a full read. The run ends at this first missing answer and
    // prints no partial result.
    EXPECT_TRUE(run.err.contains(QStringLiteral("no answer to reading ch1.temp")))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const auto after = platform::listSerialDevices();
    // Both lists are optionals and are dereferenced next, so an unreadable map has to stop the
    // test here.
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->size(), after->size()); // the path was in the map for the run only

    EXPECT_EQ(Ctl({"--port", QStringLiteral("COM250"), "read"}).exitCode, 3);
}

TEST_F(SimTest, ADumpOnAFullDiskLeavesTheOldBackupAndFails) {
    RUN_ON_SMALL_DISK();
    const QString file = QString::fromStdString(testsupport::SmallDiskFolder()) + "/backup.json";
    // The first dump is made while there is still room; it is the backup that the failing one must
    // not damage.
    ASSERT_EQ(Ctl(port + QStringList{"dump", file}).exitCode, 0);
    QFile backup(file);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    const QByteArray before = backup.readAll();
    // QFile cannot be opened while it is already open, and the same object is used again after the
    // second dump.
    backup.close();
    ASSERT_TRUE(testsupport::FillSmallDisk());

    const CtlRun full = Ctl(port + QStringList{"dump", file});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.err.contains(QStringLiteral("cannot write"))) << full.err.toStdString();
    // Opening goes by name again, so this reads whatever file now stands at the path, even if the
    // tool had replaced the old one.
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), before);
}

TEST(CtlProgram, OutputThatCannotBeWrittenIsAFailure) {
    QProcess process;
    process.setProcessEnvironment(Environment(QStringLiteral("C.UTF-8")));
    // On Linux a write to /dev/full fails with "no space left on device". Buffered output may not
    // notice this until it is flushed, so the tool has to check its output at the end to return 1
    // here.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(TQ4802CTL_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("output could not be written"));
}

TEST(CtlProgram, AFloodingModuleEndsTheWaitAndOnlyItsFirstBytesAreShown) {
    testsupport::PtyPair module;
    ASSERT_TRUE(module.ok());
    // Answers the read with far more than any answer to it can be.
    std::thread flood([&] {
        // A Modbus RTU read request has 8 bytes: station, function, two for the register, two for
        // the count and two for the CRC. Waiting for all of them puts the flood inside the tool's
        // wait for its answer. A thread is needed because Ctl returns only when the tool has
        // ended.
        if (module.read(8, 30000).size() == 8)
            module.write(QByteArray(3000, '\x55'));
    });
    const CtlRun run = Ctl({"--port", module.slavePath(), "read", "id"});
    // Joined before the checks and before the end of the scope, because the thread uses module by
    // reference.
    flood.join();
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("55 55 55 ... ("))) << run.err.toStdString();
    // Printed in full, 3000 bytes at three characters each would take about 9000 characters, so
    // staying below 400 shows that the list was shortened.
    EXPECT_LT(run.err.size(), 400) << run.err.toStdString();
}

// The adapter is pulled while the tool waits for an answer: it says the port is gone at once,
// without waiting out an answer time far longer than the test's own limit, and stops.
TEST(CtlProgram, AnAdapterPulledMidRequestIsReportedGone) {
    // Reading two values, writing and watching each have more to do after the first request, so
    // each could go on using the port after it has gone.
    const QStringList commands[] = {
        {"read", "id", "station"},
        {"write", "ch2.k=1000"},
        {"watch", "--interval", "200"},
    };
    for (const QStringList& command : commands) {
        // A new pair for each command, since the previous one has been hung up.
        testsupport::PtyPair module;
        ASSERT_TRUE(module.ok());
        std::thread unplug([&] {
            // Both a read and a single-register write request have 8 bytes, so the line is cut
            // once a whole request has arrived and the tool is waiting for the answer.
            if (module.read(8, 30000).size() == 8)
                module.hangUp();
        });
        const CtlRun run =
            Ctl(QStringList{"--port", module.slavePath(), "--timeout", "600000"} + command);
        unplug.join();
        EXPECT_EQ(run.exitCode, 3) << command.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral(" is gone: the device went away")) &&
                    run.err.contains(module.slavePath()))
            << run.err.toStdString();
        // Exactly one message: neither the second value of the read nor the next interval of the
        // watch may report the loss again.
        EXPECT_EQ(run.err.count(QStringLiteral(" is gone")), 1) << run.err.toStdString();
    }
}

TEST(CtlProgram, UsageErrorsGiveExitCodeTwoAndHelpDescribesTheCommands) {
    const CtlRun bad = Ctl({"read", "--bogus"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--help")));
    // The misspelt name gives 2 and not the 3 of a port that does not answer, so names are checked
    // before the port matters, and COM1 need not exist on the machine.
    const CtlRun unknown = Ctl({"--port", "COM1", "read", "ch1.tmp"});
    EXPECT_EQ(unknown.exitCode, 2);
    const CtlRun help = Ctl({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"read", "write", "dump", "load", "scan", "watch", "reset", "restart",
                             "--dry-run", "--broadcast", "Exit status"})
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(word))) << word;
    EXPECT_TRUE(
        Ctl({"--help"}, QStringLiteral("zh_CN.UTF-8")).out.contains(QStringLiteral("用法")));
}

#ifdef TQ_HAVE_LIBMODBUS

using testsupport::ModbusSlave;

// StartSlave is separate from SetUp so that a derived fixture can start the slave without the
// register values set here.
class LibmodbusSlave : public testing::Test {
protected:
    // A slave whose registers are all zero, on a socat pair.
    void StartSlave() {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            GTEST_SKIP() << "socat is not installed";
        // The two ends are linked: the slave serves b and the tool opens a, so the requests pass
        // through real terminal devices.
        pair = std::make_unique<uitest::SocatPair>();
        ASSERT_TRUE(pair->ok());
        slave = std::make_unique<ModbusSlave>(pair->b());
        ASSERT_TRUE(slave->ok());
        port = {QStringLiteral("--port"), pair->a()}; // a device path, not yet in the map
    }
    void SetUp() override {
        StartSlave();
        // A skip or a fatal failure in StartSlave returns only from that function. Without this
        // check the loop below would use a slave that was never created.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Temperatures and offsets are signed tenths: 235 is 23.5, 0xFFFB is -5 and so -0.5, and
        // 0xF800 is the error mark. 0x000A is binary 1010, which reads as inputs off, on, off, on
        // from the lowest bit. Values of the four channels lie in consecutive registers, so 0x00DC
        // to 0x00DF are the types of channels 1 to 4.
        const std::pair<int, std::uint16_t> registers[] = {
            {0x0004, 0x000A}, {0x001E, 1},    {0x001F, 7},    {0x0020, 305},    {0x0021, 4711},
            {0x0022, 2},      {0x0023, 1},    {0x0028, 235},  {0x0029, 0xF800}, {0x002A, 0xFFFB},
            {0x002B, 1000},   {0x00DC, 0x00}, {0x00DD, 0x1F}, {0x00DE, 0x23},   {0x00DF, 0x02},
            {0x01F4, 0xFFFB}, {0x0258, 1},    {0x0259, 0},    {0x05F0, 3950},   {0x0604, 40000},
            {0x0668, 1093},
        };
        for (const auto& [address, value] : registers)
            slave->Set(address, value);
    }
    // Declared before slave and therefore destroyed after it, so the device the slave uses
    // outlives the slave.
    std::unique_ptr<uitest::SocatPair> pair;
    std::unique_ptr<ModbusSlave> slave;
    QStringList port;
};

TEST_F(LibmodbusSlave, ReadTurnsTheRegistersIntoTheirValues) {
    const CtlRun run = Ctl(port + QStringList{"--json", "read"});
    // ch4.type holds code 2, which no sensor type has: shown, but as an unknown code.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject values = run.Json()[QStringLiteral("values")].toObject();
    const auto v = [&](const char* name) -> QJsonValue {
        return values[QString::fromLatin1(name)].toObject()[QStringLiteral("value")];
    };
    EXPECT_EQ(v("ch1.temp").toDouble(), 23.5);
    EXPECT_TRUE(v("ch2.temp").isNull());
    EXPECT_EQ(v("ch3.temp").toDouble(), -0.5);
    EXPECT_EQ(v("ch4.temp").toDouble(), 100.0);
    EXPECT_EQ(v("ch1.resistance").toInt(), 1093);
    EXPECT_EQ(v("ch1.type").toString(), QStringLiteral("PT100"));
    EXPECT_EQ(v("ch2.type").toString(), QStringLiteral("NTC"));
    EXPECT_EQ(v("ch3.type").toString(), QStringLiteral("+-100mV"));
    EXPECT_TRUE(v("ch4.type").isNull());
    // The value is null for a code without a name, but the raw number is still given, so nothing
    // read from the module is lost.
    EXPECT_EQ(values[QStringLiteral("ch4.type")][QStringLiteral("raw")].toInt(), 2);
    EXPECT_EQ(v("ch1.enable").toBool(), true);
    EXPECT_EQ(v("ch2.enable").toBool(), false);
    // Above 32767, so K must be read as unsigned; taken as signed it would be -25536.
    EXPECT_EQ(v("ch1.k").toInt(), 40000);
    EXPECT_EQ(v("ch1.b").toInt(), 3950);
    EXPECT_EQ(v("ch1.offset").toDouble(), -0.5);
    EXPECT_EQ(v("module.temp").toDouble(), 30.5);
    EXPECT_EQ(v("id").toInt(), 4711);
    EXPECT_EQ(v("inputs").toArray(), (QJsonArray{false, true, false, true}));
    EXPECT_EQ(v("station").toInt(), 1);
    EXPECT_EQ(v("baud").toInt(), 38400);
    EXPECT_EQ(v("parity").toString(), QStringLiteral("odd"));
    EXPECT_EQ(v("stopbits").toDouble(), 2.0);
}

TEST_F(LibmodbusSlave, WritesLandInTheirRegistersAndLoadRestoresADump) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slave.json"));
    // The fixture leaves the unknown code 2 in this register. RES is code 0x1E, the value expected
    // again after the load.
    ASSERT_EQ(Ctl(port + QStringList{"write", "ch4.type=RES"}).exitCode, 0); // a known type to dump
    ASSERT_EQ(Ctl(port + QStringList{"dump", file}).exitCode, 0);

    // Mostly the ends of the ranges: 65535 for K, -3276.8 for the offset, station 247 and 115200
    // baud. The slave goes on answering at station 1 afterwards, so the load below needs no other
    // options.
    const CtlRun run =
        Ctl(port + QStringList{"write", "ch1.k=65535", "ch2.b=40000", "ch3.offset=-3276.8",
                               "ch4.type=B", "ch4.enable=on", "station=247", "baud=115200",
                               "parity=none", "stopbits=1.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(slave->Register(0x0604), 65535);
    // The channel number less one is added to the register of channel 1: B of channel 2 is at
    // 0x05F0 + 1, and the offset of channel 3 at 0x01F4 + 2.
    EXPECT_EQ(slave->Register(0x05F1), 40000);
    // -3276.8 is -32768 tenths, the lowest signed 16-bit number, stored as 0x8000.
    EXPECT_EQ(slave->Register(0x01F6), 0x8000);
    EXPECT_EQ(slave->Register(0x00DF), 0x16);
    EXPECT_EQ(slave->Register(0x025B), 1);
    EXPECT_EQ(slave->Register(0x001E), 247);
    // The port settings are stored as codes, not as numbers: 11 stands for 115200 and 7 for 38400;
    // for the stop bits 1 stands for 1.5 and 2 for 2.
    EXPECT_EQ(slave->Register(0x001F), 11);
    EXPECT_EQ(slave->Register(0x0023), 0);
    EXPECT_EQ(slave->Register(0x0022), 1);

    const CtlRun load = Ctl(port + QStringList{"load", file});
    ASSERT_EQ(load.exitCode, 0) << load.err.toStdString();
    EXPECT_EQ(slave->Register(0x0604), 40000);
    EXPECT_EQ(slave->Register(0x05F1), 0);
    EXPECT_EQ(slave->Register(0x01F6), 0);
    EXPECT_EQ(slave->Register(0x00DF), 0x1E);
    EXPECT_EQ(slave->Register(0x025B), 0);
    EXPECT_EQ(slave->Register(0x001E), 1);
    EXPECT_EQ(slave->Register(0x001F), 7);
    EXPECT_EQ(slave->Register(0x0023), 1);
    EXPECT_EQ(slave->Register(0x0022), 2);
}

// A module whose registers are all zero: baud code 0 (listed as not supported), station 0,
// sensor type code 0; its dump loads back as it was.
class AllZeroSlave : public LibmodbusSlave {
    // Starts the slave without filling in registers, so they stay at zero.
    void SetUp() override { StartSlave(); }
};

TEST_F(AllZeroSlave, ADumpLoadsBackEveryValue) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zero.json"));
    const CtlRun dump = Ctl(port + QStringList{"dump", file});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const CtlRun changed = Ctl(port + QStringList{"write", "ch1.k=5", "ch2.type=PT100", "station=5",
                                                  "baud=9600", "stopbits=1.5"});
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    // The load has to write back the station 0 and the baud code 0 from the dump, although that
    // code stands for no supported rate.
    const CtlRun load = Ctl(port + QStringList{"load", file});
    ASSERT_EQ(load.exitCode, 0) << load.err.toStdString();
    // The registers of the five assignments above, in their order: K of channel 1, type of channel
    // 2, station, rate and stop bits.
    for (const int address : {0x0604, 0x00DD, 0x001E, 0x001F, 0x0022})
        EXPECT_EQ(slave->Register(address), 0) << std::hex << address;

    const QString again = dir.filePath(QStringLiteral("again.json"));
    ASSERT_EQ(Ctl(port + QStringList{"dump", again}).exitCode, 0);
    QFile first(file), second(again);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    // Compared byte by byte, which is stricter than comparing parsed objects: a dump of the same
    // module state must not contain anything that changes from run to run, such as a time.
    EXPECT_EQ(first.readAll(), second.readAll());
}

#endif

} // namespace
