/*
 * Checks cComm without hardware: a recording fake takes the place of the serial library and a
 * manual clock that of real time, so exact calls and exact milliseconds can be asserted. The first
 * group moves the clock and polls by hand, to show how bytes collect until a silence raises OnComm
 * and GetData empties the buffer. The second group reads the recorded call texts to pin the order,
 * arguments and failure handling of open, send, port listing, timer and destruction.
 */
#include "thermocfg/link/comm.h"

#include "tests/support/fixtures/recording_serial_library.h"

#include <QSignalSpy>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using platform::ManualClock;
using testing::ElementsAre;
using thermocfg::ByteArray;
using thermocfg::cComm;

namespace {

class CommTest : public ::testing::Test {
protected:
    void SetUp() override { comm = std::make_unique<cComm>(fake.table(), clock); }

    // Opens port 1 at 9600 8N1 and forgets the calls that took.
    void open() {
        ASSERT_EQ(comm->OpenComm(1, 9600, 0, 0), 0);
        fake.clearCalls();
    }

    // Declared before comm so that it is destroyed after it: the destructor of cComm still calls
    // sio_close through this table when a port is open.
    testsupport::RecordingSerialLibrary fake;
    ManualClock clock{1000};
    std::unique_ptr<cComm> comm;
};

// --- framing: silence of more than FrameGap (100 ms) after bytes ends an answer ---

class CommFramingTest : public CommTest {
protected:
    void SetUp() override {
        CommTest::SetUp();
        open();
        spy = std::make_unique<QSignalSpy>(comm.get(), &cComm::OnComm);
    }
    // One poll tick at `at` ms after the start, with a burst arriving just before it.
    void tickAt(platform::Tick at, ByteArray burst = {}) {
        // The clock moves and the burst is queued before the poll, so one Poll sees both the new
        // time and the new bytes.
        clock.set(start + at);
        if (!burst.empty())
            fake.pushRx(1, burst);
        comm->Poll();
    }

    platform::Tick start = 1000;
    std::unique_ptr<QSignalSpy> spy;
};

// The silence is counted from the last burst, not the first: bytes at 0 and 60 leave 50 ms at tick
// 110, 100 ms at 160 and 101 ms at 161, and only the last exceeds the gap.
TEST_F(CommFramingTest, BurstsSixtyMillisecondsApartFormOneAnswer) {
    tickAt(0, {0x01, 0x03, 0x02});
    tickAt(50);
    tickAt(60, {0x00, 0xEB});
    EXPECT_EQ(comm->DataLen(), 5);
    tickAt(110);
    tickAt(160); // exactly 100 ms of silence: not more than the gap
    EXPECT_EQ(spy->count(), 0);
    tickAt(161);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(comm->GetData(), (ByteArray{0x01, 0x03, 0x02, 0x00, 0xEB}));
    EXPECT_EQ(comm->DataLen(), 0);
    tickAt(400);
    EXPECT_EQ(spy->count(), 1); // announced once
}

TEST_F(CommFramingTest, BurstsTwoHundredMillisecondsApartRaiseOnCommTwice) {
    tickAt(0, {0xAA});
    tickAt(50);
    tickAt(100);
    tickAt(150);
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(comm->GetData(), ByteArray{0xAA});
    tickAt(200, {0xBB, 0xCC});
    tickAt(250);
    tickAt(300);
    tickAt(350);
    EXPECT_EQ(spy->count(), 2);
    EXPECT_EQ(comm->GetData(), (ByteArray{0xBB, 0xCC}));
}

TEST_F(CommFramingTest, TheTickWrapNeitherEndsNorStretchesAnAnswer) {
    start = 0xFFFFFFC0u; // 64 ms before the wrap
    tickAt(0, {0x11});
    tickAt(50);
    // The clock now reads 0x24, which is less than its start. The unsigned difference is still
    // 100, so the gap is neither passed early nor lost.
    tickAt(100); // past the wrap, 100 ms later
    EXPECT_EQ(spy->count(), 0);
    tickAt(101);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(comm->GetData(), ByteArray{0x11});
}

// Closing keeps the bytes already collected, so polls must go on after the close for the silence
// to be noticed. The tick at 150 is the first one past the gap.
TEST_F(CommFramingTest, AnAnswerUnderWayWhenThePortClosesIsStillAnnounced) {
    tickAt(0, {0x01, 0x02});
    comm->CloseComm();
    EXPECT_FALSE(comm->PortOpen());
    tickAt(50); // the library refuses the closed port: no data
    tickAt(150);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(comm->GetData(), (ByteArray{0x01, 0x02}));
}

TEST_F(CommFramingTest, ReadErrorsCountAsNoData) {
    fake.setResult("sio_read", platform::kSioSystemError);
    tickAt(0);
    tickAt(500);
    EXPECT_EQ(comm->DataLen(), 0);
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(CommFramingTest, MoreThanTheBufferHoldsIsDroppedNotWrittenPastIt) {
    // 25 chunks of 1024 bytes, 50 ms apart: one answer of 25600 bytes in a 20480-byte buffer.
    ByteArray sent;
    for (int i = 0; i < 25; ++i) {
        // Each chunk starts 7 higher than the one before, so a chunk stored at the wrong place
        // would show in the comparison.
        ByteArray chunk(1024);
        for (int j = 0; j < 1024; ++j)
            chunk[j] = static_cast<std::uint8_t>(i * 7 + j);
        sent.insert(sent.end(), chunk.begin(), chunk.end());
        tickAt(50 * i, chunk);
    }
    EXPECT_EQ(comm->DataLen(), cComm::kRecvBufferSize);
    EXPECT_EQ(comm->DroppedBytes(), 25 * 1024 - cComm::kRecvBufferSize);
    tickAt(50 * 24 + 101);
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(comm->GetData(), ByteArray(sent.begin(), sent.begin() + cComm::kRecvBufferSize));

    // The next answer is collected from the start of the buffer again.
    tickAt(5000, {0x42});
    tickAt(5101);
    EXPECT_EQ(comm->GetData(), ByteArray{0x42});
}

// --- calls into the serial library ---

TEST_F(CommTest, OpenCallsTheLibraryInTheDocumentedOrder) {
    // The sio_ioctl arguments are the port, the baud code and the mode word; 9600 sits at position
    // 12 of the rate table. The write timeout comes last, after the rate has been read back with
    // sio_getbaud.
    EXPECT_EQ(comm->OpenComm(3, 9600, 0, 0), 0);
    EXPECT_TRUE(comm->PortOpen());
    EXPECT_THAT(fake.callTexts(),
                ElementsAre("sio_open(3)", "sio_ioctl(3, 12, 0x03)", "sio_flowctrl(3, 0x00)",
                            "sio_DTR(3, 1)", "sio_RTS(3, 1)", "sio_getbaud(3)",
                            "sio_SetWriteTimeouts(3, 100)"));
}

// Stop index 1 adds 0x04 to the base 0x03, parity index 1 adds 0x08 and index 2 adds 0x18, so 1
// and 2 together give 0x1F. The order of the cases matters: {7, 9} repeats 0x1F from the case
// before it, and {0, -1} changes the stop bit but keeps parity 2, giving 0x1B.
TEST_F(CommTest, StopBitAndParityIndexesMakeTheModeWord) {
    struct Case {
        int stop, parity, mode;
    };
    // Out-of-range indexes leave the previous choice in place.
    const Case cases[] = {{0, 0, 0x03}, {0, 1, 0x0B}, {0, 2, 0x1B}, {1, 0, 0x07},
                          {1, 1, 0x0F}, {1, 2, 0x1F}, {7, 9, 0x1F}, {0, -1, 0x1B}};
    for (const auto& c : cases) {
        fake.clearCalls();
        ASSERT_EQ(comm->OpenComm(1, 115200, c.stop, c.parity), 0);
        char expected[40];
        std::snprintf(expected, sizeof expected, "sio_ioctl(1, 16, 0x%02X)", c.mode);
        EXPECT_EQ(fake.callTexts().at(1), expected) << c.stop << "/" << c.parity;
        comm->CloseComm();
    }
}

TEST_F(CommTest, RatesOutsideTheTableAreRefusedWithoutTouchingThePort) {
    for (int rate : {43000, 56000, 0, 128000}) {
        EXPECT_EQ(comm->OpenComm(2, rate, 1, 2), 3) << rate;
        EXPECT_FALSE(comm->PortOpen());
    }
    EXPECT_TRUE(fake.calls().empty());
    // The stop bit and parity indexes were taken all the same.
    ASSERT_EQ(comm->OpenComm(2, 9600, 5, 5), 0);
    EXPECT_EQ(fake.callTexts().at(1), "sio_ioctl(2, 12, 0x1F)");
}

TEST_F(CommTest, AnOpenPortAnswersTwoAndNothingChanges) {
    open();
    EXPECT_EQ(comm->OpenComm(4, 19200, 1, 1), 2);
    EXPECT_TRUE(fake.calls().empty());
    EXPECT_TRUE(comm->PortOpen());
    comm->SendData({0x01});
    EXPECT_EQ(fake.calls().front().text(), "sio_GetWriteTimeouts(1)"); // still port 1
}

// The close follows even when sio_open itself is the step that fails, so the first round records
// two calls.
TEST_F(CommTest, AnyRefusedStepClosesThePortAgainAndAnswersOne) {
    const std::vector<std::string> steps = {"sio_open", "sio_ioctl", "sio_flowctrl",
                                            "sio_DTR",  "sio_RTS",   "sio_getbaud"};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i]);
        fake.clearResults();
        fake.clearCalls();
        fake.setResult(steps[i],
                       steps[i] == "sio_open" ? platform::kSioOpenFail : platform::kSioSystemError);
        EXPECT_EQ(comm->OpenComm(3, 9600, 0, 0), 1);
        EXPECT_FALSE(comm->PortOpen());
        const auto calls = fake.callTexts();
        ASSERT_EQ(calls.size(), i + 2); // the steps up to the refused one, then the close
        EXPECT_EQ(calls.back(), "sio_close(3)");
    }
}

TEST_F(CommTest, SendDataSetsThePerFrameTimeOutAndRestoresTheStandingOne) {
    struct Case {
        int rate;
        long frameTimeout;
    };
    // The expected values fit 512000 divided by the rate and rounded, 1707 at 300 and 853 at 600,
    // with 512 as the lower limit: 1200 would give only 427.
    for (const auto& c : {Case{300, 1707}, Case{600, 853}, Case{1200, 512}, Case{115200, 512}}) {
        SCOPED_TRACE(c.rate);
        ASSERT_EQ(comm->OpenComm(1, c.rate, 0, 0), 0);
        EXPECT_EQ(fake.writeTimeout(1), 100u); // every rate of the table gives 100 ms
        fake.clearCalls();
        QSignalSpy sent(comm.get(), &cComm::OnSend);
        const ByteArray frame{0x01, 0x03, 0x00, 0x29, 0x00, 0x01, 0x55, 0xC2};
        comm->SendData(frame);
        EXPECT_THAT(fake.callTexts(),
                    ElementsAre("sio_GetWriteTimeouts(1)", "sio_getbaud(1)",
                                "sio_SetWriteTimeouts(1, " + std::to_string(c.frameTimeout) + ")",
                                "sio_write(1, 8)", "sio_SetWriteTimeouts(1, 100)"));
        ASSERT_EQ(sent.count(), 1);
        EXPECT_EQ(sent.at(0).at(0).value<ByteArray>(), frame);
        comm->CloseComm();
    }
    // clearCalls leaves the written bytes alone, and they add up over the reopenings: four rates
    // with eight bytes each.
    EXPECT_EQ(fake.written(1).size(), 4u * 8u);
}

TEST_F(CommTest, PortListHoldsThePortsThatOpenInAscendingOrder) {
    fake.setPresentPorts({1, 3, 7, 100});
    fake.setResult("sio_open", platform::kSioOpenFail, 7); // held by another program
    std::vector<std::int32_t> ports{55};                   // left over from an earlier probe
    EXPECT_EQ(comm->GetComPortList(ports), 3);
    EXPECT_EQ(ports, (std::vector<std::int32_t>{1, 3, 100}));
    const auto calls = fake.callTexts();
    // Each of the 100 ports is opened and closed, even where the open fails, which makes 200 calls
    // with port n at positions 2(n - 1) and 2(n - 1) + 1.
    ASSERT_EQ(calls.size(), 200u);
    for (int port = 1; port <= 100; ++port) {
        EXPECT_EQ(calls[2 * (port - 1)], "sio_open(" + std::to_string(port) + ")");
        EXPECT_EQ(calls[2 * (port - 1) + 1], "sio_close(" + std::to_string(port) + ")");
    }
    EXPECT_FALSE(fake.isOpen(1));
}

// InitObject stops a timer that is already running and sets its interval to 50 ms; a refused open
// leaves it stopped and a successful one starts it.
TEST_F(CommTest, PollTimerRunsFromAnOpenAndKeepsRunningAfterTheClose) {
    QTimer timer;
    timer.setInterval(999);
    timer.start();
    comm->InitObject(&timer);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.interval(), 50);

    fake.setResult("sio_ioctl", platform::kSioBadParm);
    EXPECT_EQ(comm->OpenComm(1, 9600, 0, 0), 1);
    EXPECT_FALSE(timer.isActive());
    fake.clearResults();
    EXPECT_EQ(comm->OpenComm(1, 9600, 0, 0), 0);
    EXPECT_TRUE(timer.isActive());
    comm->CloseComm();
    EXPECT_TRUE(timer.isActive());

    // The timer's tick is the poll.
    fake.clearCalls();
    // Raising the signal by name and directly runs the poll at once, without an event loop. The
    // port is closed by now, yet the read is still attempted.
    ASSERT_TRUE(QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection));
    EXPECT_THAT(fake.callTexts(true), ElementsAre("sio_read(1, 1024)"));
}

TEST_F(CommTest, DestructionStopsThePollAndClosesAnOpenPort) {
    QTimer timer;
    comm->InitObject(&timer);
    open();
    ASSERT_TRUE(timer.isActive());
    comm.reset();
    EXPECT_FALSE(timer.isActive());
    EXPECT_THAT(fake.callTexts(), ElementsAre("sio_close(1)"));
    EXPECT_FALSE(fake.isOpen(1));
}

// The position is the code passed to sio_ioctl, so the order of the rates matters as much as their
// values: 9600 gives 12 and 115200 gives 16. A rate that is not in the table gives -1.
TEST(CommBaudTable, CodesAreThePositionsOfTheTwentyRates) {
    const std::int32_t rates[] = {50,    75,    110,    134,    150,    300,   600,
                                  1200,  1800,  2400,   4800,   7200,   9600,  19200,
                                  38400, 57600, 115200, 230400, 460800, 921600};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(cComm::BaudCodeOf(rates[i]), i);
    for (int rate : {43000, 56000, 0, -9600, 128000})
        EXPECT_EQ(cComm::BaudCodeOf(rate), -1);
}

} // namespace
