// The port and baud scan on a borrowed port object over a small fake serial library: which
// ports open, at which rate a module answers, and what the scan reports and when its timer runs.
// The test plays the timer itself (oTimer_Timer) and the port object's poll, on a manual clock.

#include "platform/clock.h"
#include "platform/serial_library.h"
#include "thermocfg/link/auto_comm.h"
#include "thermocfg/link/comm.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using thermocfg::ByteArray;
using thermocfg::cAutoComm;
using thermocfg::cComm;

namespace {

// The fake library's world: the ports that exist, and the one port and rate code at which a
// module answers every frame written to it.
struct FakeWorld {
    std::set<int> ports;
    int answeringPort = 0;
    int answeringCode = -1;
    ByteArray answer;
    int openPort = 0;
    int baudCode = -1;
    ByteArray pending;
    std::vector<std::pair<int, int>> ioctls; // (baud code, mode) of every sio_ioctl
    std::vector<ByteArray> writes;
};
FakeWorld world;

int FakeOpen(int port) {
    if (!world.ports.count(port))
        return platform::kSioBadPort;
    world.openPort = port;
    return platform::kSioOk;
}
int FakeClose(int port) {
    if (port == world.openPort)
        world.openPort = 0;
    return platform::kSioOk;
}
int FakeIoctl(int port, int code, int mode) {
    if (port != world.openPort)
        return platform::kSioBadPort;
    world.ioctls.emplace_back(code, mode);
    world.baudCode = code;
    return platform::kSioOk;
}
int FakeOk2(int port, int) {
    return port == world.openPort ? 0 : platform::kSioBadPort;
}
long FakeGetBaud(int port) {
    if (port != world.openPort || world.baudCode < 0)
        return platform::kSioBadPort;
    return platform::kSioBaudTable[world.baudCode];
}
int FakeSetTimeouts(int, std::uint32_t) {
    return 0;
}
int FakeGetTimeouts(int, std::uint32_t* ms) {
    *ms = 100;
    return 0;
}
int FakeWrite(int port, const char* buf, int len) {
    if (port != world.openPort)
        return platform::kSioBadPort;
    world.writes.emplace_back(buf, buf + len);
    if (port == world.answeringPort && world.baudCode == world.answeringCode)
        world.pending = world.answer;
    return len;
}
int FakeRead(int port, char* buf, int len) {
    if (port != world.openPort && world.pending.empty())
        return platform::kSioBadPort;
    const int n = std::min<int>(len, static_cast<int>(world.pending.size()));
    std::copy_n(world.pending.begin(), n, buf);
    world.pending.erase(world.pending.begin(), world.pending.begin() + n);
    return n;
}

const platform::SerialLibrary kFakeLibrary{FakeOpen,        FakeClose, FakeIoctl,   FakeOk2,
                                           FakeOk2,         FakeOk2,   FakeGetBaud, FakeSetTimeouts,
                                           FakeGetTimeouts, FakeWrite, FakeRead};

const ByteArray kProbe{0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x84, 0x18};
const ByteArray kAnswer{0x01, 0x03, 0x0A, 0x00, 0x01, 0x00, 0x02, 0x00,
                        0x03, 0x00, 0x04, 0x00, 0x05, 0x7F, 0x8F};

class AutoCommTest : public testing::Test {
protected:
    void SetUp() override {
        world = FakeWorld{};
        world.answer = kAnswer;
        comm.InitObject(&pollTimer);
        scan.InitComm(&comm, &timer, kProbe);
        QObject::connect(
            &scan, &cAutoComm::StartDetect, [this](std::int32_t port, std::int32_t rate) {
                log.push_back("start " + std::to_string(port) + " " + std::to_string(rate));
            });
        QObject::connect(&scan, &cAutoComm::EndDetect,
                         [this](std::int32_t port, std::int32_t rate, bool ok) {
                             log.push_back("end " + std::to_string(port) + " " +
                                           std::to_string(rate) + (ok ? " ok" : " timeout"));
                         });
        QObject::connect(&scan, &cAutoComm::RecvData, [this](const ByteArray& bytes, bool& more) {
            received.push_back(bytes);
            log.push_back("recv");
            more = continueAfterAnswer;
        });
        QObject::connect(&scan, &cAutoComm::AllOK, [this] { log.push_back("all ok"); });
    }

    // One tick of the borrowed timer, when the scan has it running.
    bool Tick() {
        if (!timer.isActive())
            return false;
        scan.oTimer_Timer();
        return true;
    }
    // Lets the port object collect what the module sent and end the answer by silence.
    void CollectAnswer() {
        comm.Poll();
        clock.advance(200);
        comm.Poll();
    }
    // Runs the scan until it stops its timer; a module's answer is collected after each probe.
    void RunToEnd(int maxTicks = 2000) {
        for (int i = 0; i < maxTicks && Tick(); ++i)
            if (scan.DetectState() == 2)
                CollectAnswer();
    }

    platform::ManualClock clock{1000};
    cComm comm{kFakeLibrary, clock};
    QTimer pollTimer;
    QTimer timer;
    cAutoComm scan;
    std::vector<std::string> log;
    std::vector<ByteArray> received;
    bool continueAfterAnswer = false;
};

TEST(AutoCommAnswerTime, EightByteProbeAndRounding) {
    struct Case {
        std::size_t bytes;
        std::int32_t rate;
        int ms;
    };
    for (const Case& c :
         {Case{8, 300, 1200}, Case{8, 600, 600}, Case{8, 1200, 300}, Case{8, 2400, 150},
          Case{8, 4800, 100}, Case{8, 115200, 100}, Case{3, 1200, 112} /* 112.5: half to even */,
          Case{9, 1200, 338} /* 337.5 */, Case{1, 300, 150}})
        EXPECT_EQ(cAutoComm::AnswerTimeMs(c.bytes, c.rate), c.ms) << c.bytes << " @ " << c.rate;
}

TEST_F(AutoCommTest, InitAndStartSetTheStateAndTheFirstProbeFollowsAfter300ms) {
    EXPECT_EQ(scan.DetectState(), 0);
    EXPECT_EQ(scan.ComPort(), 0);
    EXPECT_EQ(scan.BaudIndex(), -1);
    EXPECT_EQ(scan.BaudList(), (std::vector<std::int32_t>{300, 600, 1200, 2400, 4800, 9600, 19200,
                                                          38400, 56000, 57600, 115200}));
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.interval(), 300);

    scan.StartAutoDetect();
    EXPECT_EQ(scan.DetectState(), 1);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 300);
    EXPECT_TRUE(log.empty());
}

TEST_F(AutoCommTest, FindsTheModuleOnItsPortAndRateWithTheProbesInOrder) {
    world.ports = {3};
    world.answeringPort = 3;
    world.answeringCode = cComm::BaudCodeOf(9600);
    scan.StartAutoDetect();
    RunToEnd();

    const std::vector<std::string> expected{"start 1 300",   "end 1 300 timeout",
                                            "start 2 300",   "end 2 300 timeout",
                                            "start 3 300",   "end 3 300 timeout",
                                            "start 3 600",   "end 3 600 timeout",
                                            "start 3 1200",  "end 3 1200 timeout",
                                            "start 3 2400",  "end 3 2400 timeout",
                                            "start 3 4800",  "end 3 4800 timeout",
                                            "start 3 9600",  "recv",
                                            "end 3 9600 ok", "all ok"};
    EXPECT_EQ(log, expected);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], kAnswer);
    EXPECT_EQ(scan.ComPort(), 3);
    EXPECT_EQ(scan.Baudrate(), 9600);
    EXPECT_FALSE(timer.isActive()) << "the timer stays stopped after AllOK";
    EXPECT_FALSE(comm.PortOpen()) << "the port is closed at the end of every probe";
    // Every probe on the open port wrote the sealed probe, at 8N1 whatever the window's lists.
    ASSERT_EQ(world.writes.size(), 6u);
    for (const ByteArray& w : world.writes)
        EXPECT_EQ(w, kProbe);
    for (const auto& [code, mode] : world.ioctls)
        EXPECT_EQ(mode, platform::kSioBits8 | platform::kSioParityNone | platform::kSioStop1);
}

TEST_F(AutoCommTest, TimerPeriodsFollowEachStep) {
    world.ports = {1};
    world.answeringPort = 1;
    world.answeringCode = cComm::BaudCodeOf(600);
    scan.StartAutoDetect();

    ASSERT_TRUE(Tick()); // port 1 at 300 opens: wait for the answer
    EXPECT_EQ(scan.DetectState(), 2);
    EXPECT_EQ(timer.interval(), 1200);
    EXPECT_TRUE(comm.PortOpen());

    ASSERT_TRUE(Tick()); // no answer in time
    EXPECT_EQ(scan.DetectState(), 1);
    EXPECT_EQ(timer.interval(), 10);
    EXPECT_FALSE(comm.PortOpen());

    ASSERT_TRUE(Tick()); // 600: the module answers
    EXPECT_EQ(timer.interval(), 600);
    CollectAnswer(); // OnComm: 300 ms until the answer is taken
    EXPECT_EQ(scan.DetectState(), 3);
    EXPECT_EQ(timer.interval(), 300);
    EXPECT_TRUE(timer.isActive());

    continueAfterAnswer = true;
    ASSERT_TRUE(Tick()); // answer taken, the handler lets the scan go on
    EXPECT_EQ(scan.DetectState(), 1);
    EXPECT_EQ(timer.interval(), 10);
    EXPECT_EQ(log.back(), "end 1 600 ok");
}

TEST_F(AutoCommTest, MissingPortsCostOneProbeEachAndNoAnswerEndsAfterPort16) {
    scan.StartAutoDetect();
    RunToEnd();
    ASSERT_EQ(log.size(), 33u);
    for (int port = 1; port <= 16; ++port) {
        EXPECT_EQ(log[2 * (port - 1)], "start " + std::to_string(port) + " 300");
        EXPECT_EQ(log[2 * (port - 1) + 1], "end " + std::to_string(port) + " 300 timeout");
    }
    EXPECT_EQ(log.back(), "all ok");
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(timer.isActive());
    EXPECT_FALSE(Tick());
}

TEST_F(AutoCommTest, RateThatCannotOpenSkipsTheRestOfThePort) {
    world.ports = {1, 2};
    scan.StartAutoDetect();
    for (int i = 0; i < 200 && scan.ComPort() < 2; ++i)
        ASSERT_TRUE(Tick());
    std::vector<std::string> port1(log.begin(), log.end() - 1);
    ASSERT_GE(port1.size(), 2u);
    EXPECT_EQ(port1[port1.size() - 2], "start 1 56000");
    EXPECT_EQ(port1.back(), "end 1 56000 timeout");
    EXPECT_EQ(log.back(), "start 2 300");
    for (const std::string& entry : log)
        EXPECT_EQ(entry.find("57600"), std::string::npos) << entry;
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("start 1 38400")), 1);
}

TEST_F(AutoCommTest, LateAnswerCountsForTheProbeUnderWayAndABadCrcStillEndsTheScan) {
    world.ports = {5};
    scan.StartAutoDetect();
    for (int i = 0; i < 50 && !(scan.ComPort() == 5 && scan.Baudrate() == 2400); ++i)
        ASSERT_TRUE(Tick());
    ASSERT_EQ(scan.DetectState(), 2);
    // Bytes that come now (whatever provoked them) end the probe of 2400 bit/s.
    world.pending = {0x01, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00};
    CollectAnswer();
    EXPECT_EQ(scan.DetectState(), 3);
    ASSERT_TRUE(Tick());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (ByteArray{0x01, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(log[log.size() - 2], "end 5 2400 ok");
    EXPECT_EQ(log.back(), "all ok");
}

TEST_F(AutoCommTest, AnswerStillArrivingWhenItsTimeRunsOutKeepsTheRateOfItsProbe) {
    world.ports = {1};
    world.answeringPort = 1;
    world.answeringCode = cComm::BaudCodeOf(9600);
    scan.StartAutoDetect();
    for (int i = 0; i < 50 && scan.Baudrate() != 9600; ++i)
        ASSERT_TRUE(Tick());
    ASSERT_EQ(scan.DetectState(), 2);
    comm.Poll(); // the answer's bytes have come, its end (the silence) has not
    ASSERT_GT(comm.DataLen(), 0);

    ASSERT_TRUE(Tick()); // the answer time runs out: wait for the answer's end
    EXPECT_EQ(scan.DetectState(), 2);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(timer.interval(), cAutoComm::kAnswerEndMs);
    EXPECT_EQ(log.back(), "start 1 9600");

    clock.advance(200);
    comm.Poll(); // OnComm
    ASSERT_TRUE(Tick());
    EXPECT_EQ(log[log.size() - 3], "recv");
    EXPECT_EQ(log[log.size() - 2], "end 1 9600 ok");
    EXPECT_EQ(received.at(0), kAnswer);
}

TEST_F(AutoCommTest, PeerThatNeverFallsSilentEndsItsProbeAfterOneFurtherWait) {
    world.ports = {1};
    scan.StartAutoDetect();
    ASSERT_TRUE(Tick()); // port 1 at 300
    world.pending = {0x55, 0x55};
    comm.Poll();
    ASSERT_TRUE(Tick()); // waits once
    EXPECT_EQ(scan.DetectState(), 2);
    world.pending = {0x55, 0x55};
    comm.Poll(); // still sending, no silence
    ASSERT_TRUE(Tick());
    EXPECT_EQ(scan.DetectState(), 1);
    EXPECT_EQ(log.back(), "end 1 300 timeout");
    EXPECT_FALSE(comm.PortOpen());
}

} // namespace
