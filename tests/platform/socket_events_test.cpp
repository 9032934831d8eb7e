#include "platform/socket_events.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Event {
    int socket, event, error;
    QThread* thread;
};

// Lets the watcher notice what it may notice, then runs whatever it posted.
void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct SocketEventsTest : testing::Test {
    QObject context;
    std::vector<Event> events;
    int listener = -1;
    sockaddr_in address{};

    void SetUp() override {
        setSocketEventReceiver(&context, [this](int s, int e, int err) {
            events.push_back({s, e, err, QThread::currentThread()});
        });
        listener = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t len = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len);
        ASSERT_EQ(listen(listener, 5), 0);
    }
    void TearDown() override {
        shutdownSocketEvents();
        close(listener);
        setSocketEventReceiver(nullptr, nullptr);
    }
    int connectClient() {
        const int c = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(connect(c, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return c;
    }
    // A connected pair: the client and the accepted server side.
    std::pair<int, int> connectedPair() {
        const int c = connectClient();
        const int s = accept(listener, nullptr, nullptr);
        EXPECT_GE(s, 0);
        return {c, s};
    }
};

} // namespace

TEST_F(SocketEventsTest, AWaitingClientIsReportedOnTheUserInterfaceThreadOncePerAccept) {
    // The receiver accepts, as the network side does when a client is waiting.
    std::vector<int> accepted;
    setSocketEventReceiver(&context, [&](int s, int e, int err) {
        events.push_back({s, e, err, QThread::currentThread()});
        if (e == kSocketEventAccept)
            accepted.push_back(accept(s, nullptr, nullptr));
    });
    ASSERT_TRUE(watchSocket(listener, kSocketEventAccept | kSocketEventClose));
    const int c1 = connectClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }, 10000));
    settle(); // nobody else is waiting: nothing more is reported
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].socket, listener);
    EXPECT_EQ(events[0].event, kSocketEventAccept);
    EXPECT_EQ(events[0].error, 0);
    EXPECT_EQ(events[0].thread, QThread::currentThread());
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_GE(accepted[0], 0);

    // The next clients are reported again, one event per accept.
    const int c2 = connectClient();
    const int c3 = connectClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 3; }, 10000));
    settle();
    EXPECT_EQ(events.size(), 3u);
    for (int fd : {c1, c2, c3})
        close(fd);
    for (int fd : accepted)
        close(fd);
}

TEST_F(SocketEventsTest, AClosedConnectionIsReportedOnceWithItsErrorCode) {
    struct Case {
        const char* name;
        bool reset; // the peer aborts (RST) instead of an orderly close
    };
    for (const Case& tc : {Case{"orderly close", false}, Case{"reset", true}}) {
        SCOPED_TRACE(tc.name);
        events.clear();
        auto [client, server] = connectedPair();
        ASSERT_TRUE(watchSocket(server, kSocketEventClose));
        if (tc.reset) {
            const linger abort{1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        close(client);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }, 10000));
        settle();
        ASSERT_EQ(events.size(), 1u) << "a close is reported once";
        EXPECT_EQ(events[0].socket, server);
        EXPECT_EQ(events[0].event, kSocketEventClose);
        if (tc.reset)
            EXPECT_EQ(events[0].error, ECONNRESET);
        else
            EXPECT_EQ(events[0].error, 0);
        unwatchSocket(server);
        close(server);
    }
}

TEST_F(SocketEventsTest, EventsOfASocketNoLongerWatchedAreDropped) {
    auto [client, server] = connectedPair();
    ASSERT_TRUE(watchSocket(server, kSocketEventClose));
    close(client);
    // Give the watcher time to queue the close, then stop watching before it is delivered.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    unwatchSocket(server);
    settle();
    EXPECT_TRUE(events.empty());
    close(server);

    // A descriptor number used again by a new socket does not inherit the old one's events.
    auto [client2, server2] = connectedPair();
    ASSERT_TRUE(watchSocket(server2, kSocketEventClose));
    close(client2);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(watchSocket(server2, kSocketEventClose)); // watched anew: earlier events go
    settle();
    // Only the new watch reports the close; the event queued for the earlier one is dropped.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].socket, server2);
    unwatchSocket(server2);
    close(server2);
}

TEST_F(SocketEventsTest, NothingIsDeliveredAfterTheReceiverIsGone) {
    auto* shortLived = new QObject;
    setSocketEventReceiver(shortLived, [this](int s, int e, int err) {
        events.push_back({s, e, err, QThread::currentThread()});
    });
    ASSERT_TRUE(watchSocket(listener, kSocketEventAccept));
    const int c = connectClient();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    delete shortLived; // queued deliveries go with it
    settle();
    EXPECT_TRUE(events.empty());
    close(c);
}

TEST_F(SocketEventsTest, ABadSocketIsRefused) {
    EXPECT_FALSE(watchSocket(-1, kSocketEventClose));
    const int closedFd = socket(AF_INET, SOCK_STREAM, 0);
    close(closedFd);
    EXPECT_FALSE(watchSocket(closedFd, kSocketEventClose));
}

TEST_F(SocketEventsTest, AReceiverGoingAwayWhileTheWatcherPostsIsNeverTouched) {
    // The receiver's object may end at any moment, also while the watcher thread is handing an
    // event to it: the watcher must never reach for an object that is being destroyed.
    std::atomic<bool> go{false}, quit{false};
    std::atomic<int> rounds{0};
    fcntl(listener, F_SETFL, fcntl(listener, F_GETFL) | O_NONBLOCK);
    std::thread clients([&] {
        while (!quit.load()) {
            if (!go.exchange(false)) {
                std::this_thread::yield();
                continue;
            }
            close(connectClient());
            ++rounds;
        }
    });
    for (int i = 0; i < 300; ++i) {
        auto* shortLived = new QObject;
        setSocketEventReceiver(shortLived, [this](int s, int e, int err) {
            events.push_back({s, e, err, QThread::currentThread()});
        });
        // Take the waiting clients of the last round, then arm the listener anew.
        while (true) {
            const int c = accept(listener, nullptr, nullptr);
            if (c < 0)
                break;
            close(c);
        }
        if (!watchSocket(listener, kSocketEventAccept)) {
            ADD_FAILURE() << "the listener cannot be watched";
            delete shortLived;
            break;
        }
        const int before = rounds.load();
        go = true;
        // Delete the object about when the watcher notices the client and posts to it.
        for (int spin = 0; spin < (i % 50) * 40; ++spin)
            std::atomic_signal_fence(std::memory_order_seq_cst);
        delete shortLived;
        while (rounds.load() == before)
            std::this_thread::yield();
        QCoreApplication::processEvents();
        EXPECT_TRUE(events.empty()) << "round " << i;
    }
    quit = true;
    clients.join();
}
