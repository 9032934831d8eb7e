// The simulator program end to end, on the pseudo-terminal it creates: libmodbus as an
// independent master, the configuration tool's serial port class, the device map, signals.

#include "platform/pseudo_terminal.h"
#include "platform/serial_device_map.h"
#include "platform/serial_port.h"
#include "tests/support/fixtures/small_disk.h"
#include "thermocfg/link/comm.h"
#include "thermocfg/link/hex_codec.h"
#include "thermocfg/module/guard_values.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <modbus/modbus.h>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Runs the simulator as a child process for the lifetime of the object. The constructor blocks
// until the program has announced its paths or given up, so a test checks ok() first and can then
// use com, path and urls at once.
class Simulator {
public:
    explicit Simulator(const QStringList& args) {
        proc_.setProgram(QStringLiteral(TQ4802_SIM_PROGRAM));
        proc_.setArguments(args);
        // Standard output is parsed for the announcements, so error text must not be mixed into
        // it; tests also read the error channel by itself.
        proc_.setProcessChannelMode(QProcess::SeparateChannels);
        proc_.start();
        if (!proc_.waitForStarted(10000))
            return;
        QByteArray out;
        // Output may arrive in pieces, so it is collected up to a line end. The wait also fails
        // when the program ends, so a refused start does not use up the whole timeout.
        while (!out.contains('\n') && proc_.waitForReadyRead(10000))
            out += proc_.readAllStandardOutput();
        // The pattern matches only at the very start of the output. A simulator run with --no-pty
        // prints no such line and would count as not ok here.
        const auto m = QRegularExpression(QStringLiteral("^COM(\\d+) (\\S+)\\n"))
                           .match(QString::fromLocal8Bit(out));
        if (m.hasMatch()) {
            com = m.captured(1).toInt();
            path = m.captured(2);
        }
        // The network paths follow, one line each with the port the system chose.
        static const QRegularExpression listening(QStringLiteral("listening on (\\S+)\\n"));
        // Counts the literal argument "--listen", so the address must be passed as a separate
        // argument; the form with an equals sign would not be waited for.
        while (ok() && urls.size() < args.count(QStringLiteral("--listen"))) {
            // The list is rebuilt from the whole output on each pass, because a line cut in two by
            // one read becomes complete with the next. The line end in the pattern keeps a
            // half-received port number from being accepted.
            urls.clear();
            for (auto it = listening.globalMatch(QString::fromLocal8Bit(out)); it.hasNext();)
                urls << it.next().captured(1);
            // Waits just while lines are missing; once the count is reached, the loop ends without
            // another timeout.
            if (urls.size() < args.count(QStringLiteral("--listen")) &&
                !proc_.waitForReadyRead(10000))
                break;
            out += proc_.readAllStandardOutput();
        }
    }
    ~Simulator() { stop(); }

    // A COM number of 0 means that the first line never came, which covers a failed start, a
    // refusal and a timeout alike.
    bool ok() const { return com > 0; }
    // SIGTERM, then the exit code (-1 when it did not end normally).
    int stop() {
        // A program that ended by itself still yields its exit code, which is how tests read the
        // code of a refused start. It also makes a second call, such as the one from the
        // destructor, harmless.
        if (proc_.state() == QProcess::NotRunning)
            return proc_.exitStatus() == QProcess::NormalExit ? proc_.exitCode() : -1;
        proc_.terminate();
        if (!proc_.waitForFinished(10000)) {
            // The program ignored SIGTERM for 10 seconds. It is killed and waited for, and the
            // result is -1 so that a test expecting 0 fails.
            proc_.kill();
            proc_.waitForFinished(10000);
            return -1;
        }
        return proc_.exitStatus() == QProcess::NormalExit ? proc_.exitCode() : -1;
    }
    QProcess& process() { return proc_; }

    int com = 0;
    QString path;
    QStringList urls; // of --listen

private:
    QProcess proc_;
};

// A libmodbus RTU master on the simulator's device path.
class Master {
public:
    Master(const QString& path, int rate, int station, int stopBits = 1) {
        // The parity is fixed to none with 8 data bits, so a test varies just the rate, the
        // station and the stop bits.
        ctx_ = modbus_new_rtu(path.toLocal8Bit().constData(), rate, 'N', 8, stopBits);
        if (!ctx_)
            return;
        modbus_set_slave(ctx_, station);
        // One second is the normal wait for an answer. Tests that expect silence shorten it, since
        // they always wait it out in full.
        modbus_set_response_timeout(ctx_, 1, 0);
        connected_ = modbus_connect(ctx_) == 0;
    }
    // Closes the device path before freeing the context. Tests put a master in an inner block
    // where the path must be closed before something else opens it.
    ~Master() {
        if (ctx_) {
            modbus_close(ctx_);
            modbus_free(ctx_);
        }
    }
    bool ok() const { return connected_; }
    // Gives the libmodbus context for direct calls; the Master keeps ownership, so callers must
    // not free it.
    modbus_t* operator*() const { return ctx_; }

private:
    modbus_t* ctx_ = nullptr;
    bool connected_ = false;
};

TEST(SimulatorProgram, LibmodbusReadsWritesAndGetsExceptions) {
    Simulator sim({QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--inputs"),
                   QStringLiteral("0b1001"), QStringLiteral("--broken"), QStringLiteral("3")});
    ASSERT_TRUE(sim.ok());
    // The name in the device map must lead to the same terminal that the program printed.
    EXPECT_EQ(platform::serialDevicePath(sim.com), sim.path);
    Master m(sim.path, 9600, 1);
    ASSERT_TRUE(m.ok());

    std::uint16_t regs[8] = {};
    ASSERT_EQ(modbus_read_registers(*m, 0x0028, 4, regs), 4) << modbus_strerror(errno);
    // Broken channel 3 is index 2 and is left out here. The others must lie between 20.0 and 26.0
    // °C in tenths, read as signed words.
    for (int n : {0, 1, 3}) {
        EXPECT_GT(std::int16_t(regs[n]), 200) << n;
        EXPECT_LT(std::int16_t(regs[n]), 260) << n;
    }
    EXPECT_EQ(std::int16_t(regs[2]), -2048); // broken sensor
    ASSERT_EQ(modbus_read_registers(*m, 0x0004, 1, regs), 1);
    EXPECT_EQ(regs[0], 0b1001);
    ASSERT_EQ(modbus_read_registers(*m, 0x0668, 1, regs), 1);
    // Whole ohms: a Pt100 at 22 to 25 °C has about 108.6 to 109.7 ohm.
    EXPECT_GT(regs[0], 105); // a PT100 a little above room temperature
    EXPECT_LT(regs[0], 112);

    // 0xFFFB is -5 as a signed word. It must read back below as the same 16 bits, sign included.
    ASSERT_EQ(modbus_write_register(*m, 0x01F4, 0xFFFB), 1) << modbus_strerror(errno);
    const std::uint16_t types[4] = {0x01, 0x10, 0x1F, 0x23};
    // Writes four registers in one request, where the write above used the single-register
    // function; the module has to support both.
    ASSERT_EQ(modbus_write_registers(*m, 0x00DC, 4, types), 4) << modbus_strerror(errno);
    ASSERT_EQ(modbus_read_registers(*m, 0x00DC, 4, regs), 4);
    EXPECT_EQ(std::vector<std::uint16_t>(regs, regs + 4),
              std::vector<std::uint16_t>(types, types + 4));
    ASSERT_EQ(modbus_read_registers(*m, 0x01F4, 1, regs), 1);
    EXPECT_EQ(regs[0], 0xFFFB);

    // A refused request returns -1, and errno tells which exception the module sent: here an
    // unknown address, then a bad value, then an unsupported function.
    EXPECT_EQ(modbus_read_registers(*m, 0x0005, 1, regs), -1);
    EXPECT_EQ(errno, EMBXILADD);
    EXPECT_EQ(modbus_write_register(*m, 0x001F, 1), -1); // baud code 1: not supported
    EXPECT_EQ(errno, EMBXILVAL);
    // The address is one that a holding register read accepts above, so the refusal is due to the
    // function code alone.
    EXPECT_EQ(modbus_read_input_registers(*m, 0x0028, 1, regs), -1);
    EXPECT_EQ(errno, EMBXILFUN);

    // Another station is not answered.
    modbus_set_slave(*m, 2);
    modbus_set_response_timeout(*m, 0, 300000);
    // This -1 comes from the timeout, not from an exception, as station 1 must stay silent when
    // station 2 is asked.
    EXPECT_EQ(modbus_read_registers(*m, 0x0028, 1, regs), -1);
    EXPECT_EQ(sim.stop(), 0);
}

TEST(SimulatorProgram, BroadcastWritesAreDoneAndTheBroadcastReadIsAnswered) {
    Simulator sim({QStringLiteral("--station"), QStringLiteral("9")});
    ASSERT_TRUE(sim.ok());
    {
        // Station 0 is the Modbus broadcast address. The block closes this master before the
        // serial port class opens the same path.
        Master broadcast(sim.path, 9600, 0);
        ASSERT_TRUE(broadcast.ok());
        // No answer comes, so libmodbus reports its wait for one as failed; what counts is
        // that the module carried out the write (read back below).
        modbus_set_response_timeout(*broadcast, 0, 200000);
        modbus_write_register(*broadcast, 0x0605, 2500);
    }
    // The scan's probe, sent raw: libmodbus does not send a read to station 0.
    platform::SerialPort port;
    ASSERT_EQ(port.open(sim.path), platform::SerialOpenResult::Ok);
    ASSERT_TRUE(port.apply({9600}));
    // Station 0, function 3, five registers from address 0, then the CRC with its low byte first.
    // The cast is needed because 0x84 does not fit a signed char in a braced list.
    const char probe[] = {0x00, 0x03, 0x00, 0x00, 0x00, 0x05, char(0x84), 0x18};
    ASSERT_EQ(port.write(probe, 8), 8);
    port.setReadTimeouts({200, 0, 5000});
    char buf[64];
    // The answer has 3 leading bytes, 5 registers of 2 bytes and 2 CRC bytes, 15 in all.
    const auto n = port.read(buf, 15);
    ASSERT_EQ(n, 15);
    const thermocfg::ByteArray answer(buf, buf + 15);
    EXPECT_TRUE(thermocfg::CheckCRC(answer, 15));
    // The module answers with its own station 9, not the 0 it was asked with, which is how a scan
    // learns the address. 0A is the count of 10 data bytes.
    EXPECT_EQ(thermocfg::GetHEXString(thermocfg::ByteArray(answer.begin(), answer.begin() + 3)),
              "09 03 0A");
    port.close();

    Master m(sim.path, 9600, 9);
    ASSERT_TRUE(m.ok());
    std::uint16_t k = 0;
    // Reads through the module's own address what the unanswered broadcast wrote, the proof that
    // it was carried out.
    ASSERT_EQ(modbus_read_registers(*m, 0x0605, 1, &k), 1);
    EXPECT_EQ(k, 2500);
}

TEST(SimulatorProgram, AnswersOnlyAtItsOwnRateAndStopBitsAndRateChangesWaitForTheRestart) {
    Simulator sim({QStringLiteral("--rate"), QStringLiteral("19200"), QStringLiteral("--station"),
                   QStringLiteral("5")});
    ASSERT_TRUE(sim.ok());
    std::uint16_t v = 0;
    // Each pair differs from the running 19200 with one stop bit in a single setting, so both
    // checks are tested apart. A pseudo-terminal passes bytes whatever its rate, so the silence
    // has to come from the simulator comparing the settings.
    for (const auto& [rate, stopBits] : {std::pair{9600, 1}, std::pair{19200, 2}}) {
        Master wrong(sim.path, rate, 5, stopBits);
        ASSERT_TRUE(wrong.ok());
        modbus_set_response_timeout(*wrong, 0, 300000);
        EXPECT_EQ(modbus_read_registers(*wrong, 0x001F, 1, &v), -1) << rate << " " << stopBits;
    }
    Master m(sim.path, 19200, 5);
    ASSERT_TRUE(m.ok());
    ASSERT_EQ(modbus_read_registers(*m, 0x001F, 1, &v), 1);
    // Rate code 6 is 19200.
    EXPECT_EQ(v, 6);
    ASSERT_EQ(modbus_write_register(*m, 0x001F, 11), 1); // 115200, after the restart
    ASSERT_EQ(modbus_read_registers(*m, 0x001F, 1, &v), 1);
    // The register already shows the new code while the module still answers at 19200.
    EXPECT_EQ(v, 11);
    // Writing the guard value to 0x0025 restarts the module. The write is still acknowledged at
    // the old rate, otherwise this call would fail.
    ASSERT_EQ(modbus_write_register(*m, 0x0025, thermocfg::kDefaultRestartGuard), 1);
    modbus_set_response_timeout(*m, 0, 300000);
    // The master still uses 19200, so the restarted module no longer answers it.
    EXPECT_EQ(modbus_read_registers(*m, 0x001F, 1, &v), -1);
}

TEST(SimulatorProgram, NewRateAnswersAfterTheRestart) {
    Simulator sim({});
    ASSERT_TRUE(sim.ok());
    {
        // The block ends the 9600 master so that the path can be opened again at the new rate.
        Master m(sim.path, 9600, 1);
        ASSERT_TRUE(m.ok());
        ASSERT_EQ(modbus_write_register(*m, 0x001F, 7), 1); // 38400
        ASSERT_EQ(modbus_write_register(*m, 0x0025, thermocfg::kDefaultRestartGuard), 1);
    }
    Master m(sim.path, 38400, 1);
    ASSERT_TRUE(m.ok());
    std::uint16_t v = 0;
    // Getting any answer here proves that the restart applied the rate; the value then confirms
    // that code 7 was kept.
    ASSERT_EQ(modbus_read_registers(*m, 0x001F, 1, &v), 1) << modbus_strerror(errno);
    EXPECT_EQ(v, 7);
}

TEST(SimulatorProgram, TheStateFileKeepsWritesAcrossARestartOfTheSimulator) {
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("module.state"));
    int com = 0;
    {
        Simulator sim({QStringLiteral("--state"), state});
        ASSERT_TRUE(sim.ok());
        // Copied out because the simulator object is gone when the map is checked after the block.
        com = sim.com;
        Master m(sim.path, 9600, 1);
        ASSERT_TRUE(m.ok());
        ASSERT_EQ(modbus_write_register(*m, 0x05F2, 3435), 1);
        ASSERT_EQ(modbus_write_register(*m, 0x0023, 2), 1);
        EXPECT_EQ(sim.stop(), 0); // SIGTERM: a clean end
        // The constructor already took the announcements, so what is left includes the message
        // about removing the name.
        const QString out = QString::fromLocal8Bit(sim.process().readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("removed"))) << out.toStdString();
    }
    EXPECT_EQ(platform::serialDevicePath(com), std::nullopt); // its entry is gone
    // Just the state file is passed, so the values read below can come from nowhere else on the
    // command line.
    Simulator again({QStringLiteral("--state"), state});
    ASSERT_TRUE(again.ok());
    Master m(again.path, 9600, 1);
    ASSERT_TRUE(m.ok());
    std::uint16_t regs[2] = {};
    ASSERT_EQ(modbus_read_registers(*m, 0x05F2, 1, regs), 1);
    EXPECT_EQ(regs[0], 3435);
    ASSERT_EQ(modbus_read_registers(*m, 0x0023, 1, regs), 1);
    EXPECT_EQ(regs[0], 2);
}

TEST(SimulatorProgram, OnAFullDiskTheStateFileKeepsTheSettingsItHadAndTheLogSaysSo) {
    RUN_ON_SMALL_DISK();
    const QString state = QString::fromStdString(testsupport::SmallDiskFolder()) + "/module.state";
    Simulator sim({QStringLiteral("--state"), state});
    ASSERT_TRUE(sim.ok());
    Master m(sim.path, 9600, 1);
    ASSERT_TRUE(m.ok());
    // This write is saved while there is still room and sets the content that must survive.
    ASSERT_EQ(modbus_write_register(*m, 0x05F2, 3435), 1);
    ASSERT_TRUE(testsupport::FillSmallDisk());
    // The master sees success although saving fails: the new value holds in the running module,
    // and the log reports the failure.
    ASSERT_EQ(modbus_write_register(*m, 0x05F2, 1111), 1); // taken, but it cannot be kept
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_TRUE(sim.process().readAllStandardError().contains("cannot write the state file"));
    QFile file(state);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The earlier value is still in the file, so a failed save must not have emptied or cut it.
    EXPECT_TRUE(file.readAll().contains("3435"));

    Simulator again({QStringLiteral("--state"), state});
    EXPECT_FALSE(again.ok()); // the settings it starts with cannot be kept: it says so and ends
    // The program may already have ended when the constructor returned. waitForFinished() returns
    // false in that case, so the state is checked first.
    ASSERT_TRUE(again.process().state() == QProcess::NotRunning ||
                again.process().waitForFinished(10000));
    EXPECT_EQ(again.process().exitCode(), 1);
}

TEST(SimulatorProgram, AStateFileThatIsNotARegularFileIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("module.state"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Two kinds of file that could hang a plain read: a FIFO without a writer blocks on opening,
    // and /dev/zero has no end.
    for (const QString& state : {fifo, QStringLiteral("/dev/zero")}) {
        Simulator sim({QStringLiteral("--state"), state});
        EXPECT_FALSE(sim.ok());
        // Opening the FIFO for reading would block it for ever.
        ASSERT_TRUE(sim.process().state() == QProcess::NotRunning ||
                    sim.process().waitForFinished(10000));
        EXPECT_EQ(sim.process().exitCode(), 1);
        EXPECT_TRUE(sim.process().readAllStandardError().contains("not a regular file"));
    }
    // The FIFO must still be what it was, not replaced by a regular state file.
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

TEST(SimulatorProgram, CtrlCEndsItAndRemovesItsComName) {
    Simulator sim({});
    ASSERT_TRUE(sim.ok());
    ASSERT_EQ(platform::serialDevicePath(sim.com), sim.path);
    // SIGINT is what Ctrl+C sends. The other tests stop the program with SIGTERM, so this covers
    // the second signal.
    ASSERT_EQ(::kill(static_cast<pid_t>(sim.process().processId()), SIGINT), 0);
    ASSERT_TRUE(sim.process().waitForFinished(10000));
    EXPECT_EQ(sim.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.process().exitCode(), 0);
    EXPECT_EQ(platform::serialDevicePath(sim.com), std::nullopt);
    const auto list = platform::listSerialDevices();
    ASSERT_TRUE(list);
    // The listing is checked as well as the lookup by number, since both must drop the entry.
    for (const auto& d : *list)
        EXPECT_NE(d.path, sim.path);
}

TEST(SimulatorProgram, AKilledSimulatorsComNameDoesNotNameTheNextOwnerOfItsTerminal) {
    Simulator sim({});
    ASSERT_TRUE(sim.ok());
    // SIGKILL cannot be caught, so the program has no chance to remove its own COM name.
    ASSERT_EQ(::kill(static_cast<pid_t>(sim.process().processId()), SIGKILL), 0);
    ASSERT_TRUE(sim.process().waitForFinished(10000));
    // The system hands the lowest free pseudo-terminal number out again: take terminals until
    // one has the killed simulator's device path, as another program would.
    std::vector<std::unique_ptr<platform::PseudoTerminal>> taken;
    bool reused = false;
    // The limit keeps the search from running on when another program holds the wanted terminal.
    for (int i = 0; i < 64 && !reused; ++i) {
        auto pty = std::make_unique<platform::PseudoTerminal>();
        ASSERT_TRUE(pty->open());
        reused = pty->slavePath() == sim.path;
        // Terminals stay open until the test ends. Closing one would free its number, and the next
        // round could get the same one again instead of moving on.
        taken.push_back(std::move(pty));
    }
    if (!reused)
        GTEST_SKIP() << "another program took " << sim.path.toStdString() << " first";
    // The device path exists again but belongs to this test, so the mere existence of the path is
    // not enough for the map to accept the old entry.
    EXPECT_EQ(platform::serialDevicePath(sim.com), std::nullopt);
    const auto list = platform::listSerialDevices();
    ASSERT_TRUE(list);
    for (const auto& d : *list)
        EXPECT_NE(d.path, sim.path);
}

TEST(SimulatorProgram, ComOptionTakesThatNumberAndATakenNumberIsRefused) {
    Simulator sim({QStringLiteral("--com"), QStringLiteral("42")});
    ASSERT_TRUE(sim.ok());
    EXPECT_EQ(sim.com, 42);
    Simulator second({QStringLiteral("--com"), QStringLiteral("42")});
    EXPECT_FALSE(second.ok());
    // Exit code 1 stands for a start that failed on the system, such as a taken number; wrong
    // options, as below, give 2.
    EXPECT_EQ(second.stop(), 1);
    EXPECT_EQ(platform::serialDevicePath(42), sim.path); // untouched by the refused one

    Simulator bad({QStringLiteral("--rate"), QStringLiteral("300")});
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.stop(), 2);
}

TEST(SimulatorProgram, ThePortClassReadsALiveTemperatureThroughTheDeviceMap) {
    Simulator sim({});
    ASSERT_TRUE(sim.ok());
    thermocfg::cComm comm;
    QTimer timer;
    comm.InitObject(&timer);
    // wait() on the spy runs the event loop, which lets the port class receive data and emit its
    // signal during the test.
    QSignalSpy answered(&comm, &thermocfg::cComm::OnComm);

    // At another rate the module stays silent, as a scan over rates expects.
    ASSERT_EQ(comm.OpenComm(sim.com, 19200, 0, 0), 0);
    // The request reads one register at 0x0029, the live value of the second channel; sealing adds
    // the CRC that the module checks.
    comm.SendData(*thermocfg::SealRequest("01 03 00 29 00 01"));
    EXPECT_FALSE(answered.wait(600));
    // The port must be closed before it is opened again at the module's rate.
    comm.CloseComm();

    ASSERT_EQ(comm.OpenComm(sim.com, 9600, 0, 0), 0);
    comm.SendData(*thermocfg::SealRequest("01 03 00 29 00 01"));
    ASSERT_TRUE(answered.wait(10000));
    const auto answer = comm.GetData();
    // Station, function, byte count, one register of 2 bytes and 2 CRC bytes make 7.
    ASSERT_EQ(answer.size(), 7u);
    EXPECT_TRUE(thermocfg::CheckCRC(answer, 7));
    EXPECT_EQ(thermocfg::GetHEXString({answer[0], answer[1], answer[2]}), "01 03 02");
    // Modbus sends the high byte first: 0x00 0xE6 is 230, or 23.0 °C. The cast keeps the sign of
    // values below zero.
    const auto tenths = std::int16_t((answer[3] << 8) | answer[4]);
    EXPECT_GT(tenths, 200);
    EXPECT_LT(tenths, 260);
}

} // namespace

namespace {

// The port of a listener's URL.
int PortOf(const QString& url) {
    return url.mid(url.lastIndexOf(u':') + 1).toInt();
}

TEST(SimulatorProgram, ModbusTcpSerialFramesOverTcpAndThePseudoTerminalReachOneModule) {
    // Port 0 lets the system pick free ports, so tests running side by side do not collide.
    Simulator sim({QStringLiteral("--listen"), QStringLiteral("modbus-tcp://127.0.0.1:0"),
                   QStringLiteral("--listen"), QStringLiteral("rtu-tcp://127.0.0.1:0")});
    ASSERT_TRUE(sim.ok());
    ASSERT_EQ(sim.urls.size(), 2);
    // The addresses are announced in the order of the arguments, which lets the test pick each
    // listener by index.
    ASSERT_TRUE(sim.urls[0].startsWith(QStringLiteral("modbus-tcp://127.0.0.1:")));
    ASSERT_TRUE(sim.urls[1].startsWith(QStringLiteral("rtu-tcp://127.0.0.1:")));

    modbus_t* tcp = modbus_new_tcp("127.0.0.1", PortOf(sim.urls[0]));
    ASSERT_NE(tcp, nullptr);
    modbus_set_slave(tcp, 1);
    modbus_set_response_timeout(tcp, 1, 0);
    ASSERT_EQ(modbus_connect(tcp), 0) << modbus_strerror(errno);
    const std::uint16_t k[2] = {1234, 4321};
    // Written over Modbus TCP and read back below through the terminal and through the serial
    // frames over TCP, so all three paths must share one set of registers.
    EXPECT_EQ(modbus_write_registers(tcp, 0x0604, 2, k), 2) << modbus_strerror(errno);
    std::uint16_t regs[2] = {};
    EXPECT_EQ(modbus_read_registers(tcp, 0x0005, 1, regs), -1);
    EXPECT_EQ(errno, EMBXILADD);
    modbus_set_slave(tcp, 2); // another station: no answer
    modbus_set_response_timeout(tcp, 0, 300000);
    EXPECT_EQ(modbus_read_registers(tcp, 0x0604, 1, regs), -1);
    modbus_close(tcp);
    modbus_free(tcp);

    Master pty(sim.path, 9600, 1);
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(modbus_read_registers(*pty, 0x0604, 2, regs), 2) << modbus_strerror(errno);
    EXPECT_EQ(regs[0], 1234);
    EXPECT_EQ(regs[1], 4321);

    // The serial frames over TCP: a libmodbus RTU master on socat's pseudo-terminal.
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        GTEST_SKIP() << "socat is not installed";
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("tty"));
    QProcess socat;
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("pty,raw,echo=0,link=") + link,
                 QStringLiteral("tcp:127.0.0.1:%1").arg(PortOf(sim.urls[1]))});
    // socat creates the link some time after it starts; this waits up to 500 * 10 ms = 5 seconds
    // for it.
    for (int i = 0; i < 500 && !QFileInfo::exists(link); ++i)
        QThread::msleep(10);
    Master rtu(link, 9600, 1);
    ASSERT_TRUE(rtu.ok());
    // Cleared so that a value left from the read above cannot pass for an answer.
    regs[0] = 0;
    EXPECT_EQ(modbus_read_registers(*rtu, 0x0605, 1, regs), 1) << modbus_strerror(errno);
    EXPECT_EQ(regs[0], 4321);
    socat.terminate();
    socat.waitForFinished(5000);
    EXPECT_EQ(sim.stop(), 0);
}

TEST(SimulatorProgram, ATakenListenPortIsRefusedAndNoPtyLeavesTheMapAlone) {
    Simulator first({QStringLiteral("--listen"), QStringLiteral("modbus-tcp://127.0.0.1:0")});
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(first.urls.size(), 1);
    // A plain QProcess is used because the Simulator class waits for a COM line, which --no-pty
    // leaves out.
    QProcess second;
    second.start(QStringLiteral(TQ4802_SIM_PROGRAM),
                 {QStringLiteral("--no-pty"), QStringLiteral("--listen"), first.urls[0]});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(
        second.readAllStandardError().contains("cannot listen on " + first.urls[0].toLatin1()));
    // The refusal must come before anything is announced, so a caller reading the output does not
    // see an address that does not work.
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());

    const auto before = platform::listSerialDevices();
    QProcess networkOnly;
    networkOnly.start(QStringLiteral(TQ4802_SIM_PROGRAM),
                      {QStringLiteral("--no-pty"), QStringLiteral("--listen"),
                       QStringLiteral("rtu-tcp://127.0.0.1:0")});
    ASSERT_TRUE(networkOnly.waitForReadyRead(10000));
    // With no terminal the listening line comes first, and it shows the port in use rather than
    // the 0 asked for.
    EXPECT_TRUE(networkOnly.readLine().startsWith("tq4802-sim: listening on rtu-tcp://127.0.0.1:"));
    const auto during = platform::listSerialDevices();
    ASSERT_TRUE(before && during);
    // Compares the number of entries before the start and while the simulator runs; a COM name
    // registered despite --no-pty would add one.
    EXPECT_EQ(before->size(), during->size());
    networkOnly.terminate();
    ASSERT_TRUE(networkOnly.waitForFinished(10000));
    EXPECT_EQ(networkOnly.exitCode(), 0);
}

} // namespace
