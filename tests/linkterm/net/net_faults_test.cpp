// Faults: a peer that resets during a flood, many short connections, a server that never
// answers.

#include "net_fixture.h"

#include <QElapsedTimer>
#include <QTimer>

#include <thread>

namespace nettest {
namespace {

using namespace linkterm;

TEST_F(NetChannelTest, APeerThatResetsDuringAFloodLeavesTheServerListening) {
    const std::uint16_t port = listenAsServer();
    auto flooder = std::make_unique<TcpPeer>();
    ASSERT_TRUE(flooder->connectTo(port));
    std::atomic<bool> flooding{true};
    std::atomic<std::uint64_t> sent{0};
    std::thread writer([&] {
        const QByteArray chunk(8192, 'f');
        while (flooding.load()) {
            const ssize_t n =
                ::send(flooder->fd, chunk.constData(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent.fetch_add(static_cast<std::uint64_t>(n));
            else
                QThread::usleep(100);
        }
        flooder->reset(); // unread data in flight: the terminal sees a reset
    });
    ASSERT_TRUE(waitFor([&] { return NetRecvCount().value() > 2000000; }));
    flooding.store(false);
    writer.join();
    ASSERT_TRUE(waitFor([&] { return status() == "客户端断开连接，服务器监听中..."; }));
    EXPECT_LE(NetRecvCount().value(), sent.load());
    EXPECT_EQ(NetDataSocket(), nullptr);
    EXPECT_TRUE(boxes.texts().empty());
    TcpPeer next;
    ASSERT_TRUE(next.connectTo(port));
    EXPECT_TRUE(served(next, "after the reset"));
}

TEST_F(NetChannelTest, AThousandClientsComeAndGoWithoutLeavingADescriptorBehind) {
    const std::uint16_t port = listenAsServer();
    const int before = platform::openDescriptorCount();
    for (int i = 0; i < 1000; ++i) {
        TcpPeer client;
        ASSERT_TRUE(client.connectTo(port)) << i;
        ASSERT_TRUE(waitFor([&] { return NetDataSocket() != nullptr; })) << i;
        if (i % 2)
            client.reset();
        else
            client.close();
        ASSERT_TRUE(waitFor([&] { return NetDataSocket() == nullptr; })) << i;
    }
    EXPECT_EQ(platform::openDescriptorCount(), before);
    EXPECT_EQ(status(), "客户端断开连接，服务器监听中...");
    EXPECT_TRUE(boxes.texts().empty());
}

// A connect to an address that never answers, in a network namespace of the test's own where
// that address lies behind an interface that drops everything: nothing leaves the machine.
TEST_F(NetChannelTest, AConnectThatIsNeverAnsweredEndsWithinItsBoundAndTheWindowRuns) {
    if (qEnvironmentVariable("TQ_NET_DROP_NAMESPACE") != QLatin1String("1")) {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
        if (unshare.isEmpty() || ip.isEmpty())
            GTEST_SKIP() << "unshare or ip is not installed";
        const QString filter = QStringLiteral("%1.%2").arg(
            QString::fromLatin1(
                testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()),
            QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TQ_NET_DROP_NAMESPACE"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // A tunnel device that nobody reads: what is routed to it is dropped.
        const QString script =
            QStringLiteral("ip link set lo up && ip tuntap add t0 mode tun && "
                           "ip addr add 198.51.100.1/24 dev t0 && ip link set t0 up || exit 77; "
                           "exec \"$0\" --gtest_filter=\"$1\"");
        child.start(unshare, {QStringLiteral("--net"), QStringLiteral("sh"), QStringLiteral("-c"),
                              script, QCoreApplication::applicationFilePath(), filter});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        if (child.exitCode() == 77 || output.contains("unshare failed"))
            GTEST_SKIP() << "no network namespace can be made here: " << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        return;
    }
    SetConnectTimeoutForTesting(1500);
    chooseProtocol(kTcpClient);
    setTarget(QStringLiteral("198.51.100.2"), 8800);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    click(kNetOpenButton); // returns once the bound has passed
    timer.stop();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"连接失败！"});
    EXPECT_FALSE(NetIsActive());
    EXPECT_EQ(text(kNetOpenButton), "连接");
    EXPECT_GT(ticks, 0); // the window's timers ran while the connect waited
}

} // namespace
} // namespace nettest
