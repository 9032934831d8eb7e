// Runs of the ping tool against real targets: the loopback, and hosts inside a network
// namespace that the test makes itself. Nothing is ever sent outside the loopback or that
// namespace.

#include "linkterm/ping/echo_message.h"
#include "linkterm/ping/ping_loop.h"
#include "linkterm/ping/ping_texts.h"

#include "platform/icmp_socket.h"

#include "tests/linkterm/ping/qt_printers.h"
#include "tests/support/fixtures/own_network_namespace.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace linkterm;

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kSilentHost = 0x0AE70002; // 10.231.0.2, inside the test's namespace

// The dialog as a run sees it, recorded.
class RecordingWindow : public PingWindow {
public:
    explicit RecordingWindow(std::optional<std::uint32_t> destination)
        : destination_(destination) {}

    void append(const QString& text) override {
        std::lock_guard lock(mutex_);
        lines_ << text;
    }
    void enablePingButton(bool enabled) override {
        std::lock_guard lock(mutex_);
        button_.push_back(enabled);
    }
    std::optional<std::uint32_t> readDestination() override { return destination_; }
    void showAddressError() override {
        std::lock_guard lock(mutex_);
        ++addressErrors_;
    }

    QStringList lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<bool> buttonStates() const {
        std::lock_guard lock(mutex_);
        return button_;
    }
    int addressErrors() const {
        std::lock_guard lock(mutex_);
        return addressErrors_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::uint32_t> destination_;
    QStringList lines_;
    std::vector<bool> button_;
    int addressErrors_ = 0;
};

PingOptions options() {
    PingOptions o;
    o.processId = static_cast<std::uint32_t>(QCoreApplication::applicationPid());
    return o;
}

// A whole run on this thread; it ends by itself and frees the button.
QStringList runTo(std::uint32_t destination) {
    RecordingWindow window(destination);
    PingRun run;
    PingLoop(window, run, options());
    EXPECT_FALSE(run.active()) << "a run that ended by itself clears its flag";
    EXPECT_EQ(window.buttonStates(), (std::vector<bool>{false, true}));
    return window.lines();
}

bool isLoopbackReply(const QString& line) {
    static const QRegularExpression reply(QStringLiteral(
        "^来自 127\\.0\\.0\\.1 的回复：字节=64 ( 时间<1 ms| 时间=[1-9][0-9]* ms)\r\n$"));
    return reply.match(line).hasMatch();
}

void expectFourLoopbackReplies(const QStringList& lines) {
    ASSERT_EQ(lines.size(), 6) << lines.join(QString()).toStdString();
    EXPECT_EQ(lines[0], PingStartLine(kLoopback));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(isLoopbackReply(lines[i])) << lines[i].toStdString();
    EXPECT_EQ(lines[5],
              QStringLiteral("\r\n127.0.0.1 的 统计信息：\r\n\t数据包：已发送 = 4，已接收 = "
                             "4，丢包 = 0\r\n\r\n\r\n"));
}

// The descriptors this process holds open: a run releases its socket however it ends.
std::ptrdiff_t openDescriptors() {
    const std::filesystem::directory_iterator fds("/proc/self/fd");
    return std::distance(begin(fds), end(fds));
}

#define SKIP_WITHOUT_ICMP_SOCKET()                                                                 \
    if (!platform::IcmpSocket::open().socket)                                                      \
    GTEST_SKIP() << "this user may open neither a raw nor a datagram ICMP socket here"

TEST(PingLoop, LoopbackAnswersFourTimes) {
    SKIP_WITHOUT_ICMP_SOCKET();
    const auto before = openDescriptors();
    expectFourLoopbackReplies(runTo(kLoopback));
    EXPECT_EQ(openDescriptors(), before);
}

TEST(PingLoop, OwnRequestLoopedBackIsNoReply) {
    // The host ignores echo requests: the only datagrams a raw socket sees on the loopback are
    // our own requests, each 64 bytes long with the IPv4 header.
    RUN_IN_OWN_NETWORK_NAMESPACE(({"echo 1 > /proc/sys/net/ipv4/icmp_echo_ignore_all"}), false);
    auto opened = platform::IcmpSocket::open();
    ASSERT_TRUE(opened.socket);
    ASSERT_EQ(opened.socket->kind(), platform::IcmpSocketKind::Raw);
    EchoRequest request = BuildEchoRequest(IdentifierOfProcess(1));
    StampEchoRequest(request, 0, 1);
    ASSERT_TRUE(opened.socket->sendTo(kLoopback, request.data(), request.size()));
    std::array<std::uint8_t, 1024> buffer{};
    const auto got = opened.socket->receive(buffer.data(), buffer.size(), 5000);
    ASSERT_EQ(got.status, platform::IcmpSocket::Status::Datagram);
    EXPECT_EQ(got.size, 64u) << "our request comes back as long as a reply would be";
    EXPECT_EQ(buffer[20], kEchoRequestType);
    opened.socket.reset();

    const QStringList lines = runTo(kLoopback);
    ASSERT_EQ(lines.size(), 6) << lines.join(QString()).toStdString();
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(lines[i], PingTimedOutLine());
    EXPECT_EQ(lines[5], PingStatisticsLines(kLoopback, 4, 0));
}

const std::vector<std::string> kSilentHostSetup = {
    "ip link add pv0 type veth peer name pv1",
    "ip addr add 10.231.0.1/24 dev pv0",
    "ip link set pv0 up",
    "ip link set pv1 up",
    // A fixed neighbour entry: the requests leave without an address resolution that would
    // fail and bring "unreachable" back; the peer end holds no address and stays silent.
    "ip neigh replace 10.231.0.2 lladdr 02:00:00:00:02:02 dev pv0 nud permanent",
};

TEST(PingLoop, HostThatDoesNotAnswerTimesOutFourTimes) {
    RUN_IN_OWN_NETWORK_NAMESPACE((kSilentHostSetup), false);
    const QStringList lines = runTo(kSilentHost);
    ASSERT_EQ(lines.size(), 6) << lines.join(QString()).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("正在 ping 10.231.0.2 具有 64 字节的数据：\r\n"));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(lines[i], PingTimedOutLine());
    EXPECT_EQ(lines[5],
              QStringLiteral("\r\n10.231.0.2 的 统计信息：\r\n\t数据包：已发送 = 4，已接收 = "
                             "0，丢包 = 4\r\n\r\n\r\n"));
}

TEST(PingLoop, OtherProgramsRepliesOfTheSameLengthAreNoReply) {
    // The system's ping floods the loopback with 64-byte replies (36 bytes of data) while the
    // run waits for a host that never answers: a raw socket sees every one of them.
    std::vector<std::string> setup = kSilentHostSetup;
    setup.push_back("command -v ping >/dev/null");
    setup.push_back("(ping -q -s 36 -i 0.02 -c 400 127.0.0.1 >/dev/null 2>&1 &)");
    RUN_IN_OWN_NETWORK_NAMESPACE((setup), false);
    const QStringList lines = runTo(kSilentHost);
    ASSERT_EQ(lines.size(), 6) << lines.join(QString()).toStdString();
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(lines[i], PingTimedOutLine());
    EXPECT_EQ(lines[5], PingStatisticsLines(kSilentHost, 4, 0));
}

TEST(PingLoop, DatagramSocketWhereRawSocketsAreRefused) {
    // An ordinary user in a group that the system lets use ICMP datagram sockets.
    RUN_IN_OWN_NETWORK_NAMESPACE(({"echo '0 0' > /proc/sys/net/ipv4/ping_group_range"}), true);
    const auto opened = platform::IcmpSocket::open();
    ASSERT_TRUE(opened.socket);
    ASSERT_EQ(opened.socket->kind(), platform::IcmpSocketKind::Datagram);
    expectFourLoopbackReplies(runTo(kLoopback));
}

TEST(PingLoop, WithoutAnyIcmpSocketEverySendFailsAndTheFirstLineSaysWhy) {
    // A new network namespace lets no group use ICMP datagram sockets ("1 0").
    RUN_IN_OWN_NETWORK_NAMESPACE(({}), true);
    const auto opened = platform::IcmpSocket::open();
    ASSERT_FALSE(opened.socket);
    ASSERT_TRUE(opened.notPermitted);
    const QStringList lines = runTo(kLoopback);
    ASSERT_EQ(lines.size(), 7) << lines.join(QString()).toStdString();
    EXPECT_EQ(lines[0], PingNoSocketLine(true, opened.errorCode, opened.remedy));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("权限")));
    EXPECT_EQ(lines[1], PingStartLine(kLoopback));
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(lines[i], PingSendFailedLine());
    EXPECT_EQ(lines[6], PingStatisticsLines(kLoopback, 0, 0));
}

TEST(PingLoop, IncompleteAddressShowsTheMessageAndFreesTheButton) {
    RecordingWindow window(std::nullopt);
    PingRun run;
    PingLoop(window, run, options());
    EXPECT_EQ(window.addressErrors(), 1);
    EXPECT_TRUE(window.lines().isEmpty());
    EXPECT_EQ(window.buttonStates(), (std::vector<bool>{false, true}));
    EXPECT_FALSE(run.active());
}

// Runs on a thread of its own and is stopped once `when` holds for its lines.
QStringList stoppedRun(std::uint32_t destination,
                       const std::function<bool(const QStringList&)>& when,
                       std::vector<bool>* buttons) {
    RecordingWindow window(destination);
    PingRun run;
    std::thread thread([&] { PingLoop(window, run, options()); });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!when(window.lines()) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.stop();
    thread.join();
    *buttons = window.buttonStates();
    return window.lines();
}

TEST(PingLoop, StoppedInItsPauseEndsWithoutStatistics) {
    SKIP_WITHOUT_ICMP_SOCKET();
    const auto before = openDescriptors();
    std::vector<bool> buttons;
    const QStringList lines = stoppedRun(
        kLoopback, [](const QStringList& l) { return l.size() >= 2; }, &buttons);
    ASSERT_EQ(lines.size(), 2) << lines.join(QString()).toStdString();
    EXPECT_TRUE(isLoopbackReply(lines[1]));
    EXPECT_EQ(buttons, std::vector<bool>{false}) << "the closing dialog keeps its button";
    EXPECT_EQ(openDescriptors(), before);
}

TEST(PingLoop, StoppedInItsReceiveWaitEndsWithoutATimeOutLine) {
    RUN_IN_OWN_NETWORK_NAMESPACE((kSilentHostSetup), false);
    std::vector<bool> buttons;
    const QStringList lines = stoppedRun(
        kSilentHost, [](const QStringList& l) { return !l.isEmpty(); }, &buttons);
    EXPECT_EQ(lines, QStringList{PingStartLine(kSilentHost)});
}

} // namespace
