/*
 * Checks how socket events reach the network side: first by calling the dispatcher with made-up
 * events, then with a real listening socket on the loopback address. A recorder registers itself
 * as the accept and close handlers and notes each call as text, which the tests compare. The
 * handlers are global and point into the recorder, so each test that installs one registers an
 * empty set before the recorder goes away.
 */
#include "shell_fixture.h"

#include "linkterm/shell/socket_event_dispatch.h"

#include "platform/socket_events.h"

#include <QElapsedTimer>

#include <cerrno>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace linkterm;

namespace {

// Notes which network handler ran for which socket.
struct RecordingNetwork {
    std::vector<std::string> calls;
    void install() {
        RegisterSocketEventHandlers({
            [this](int s) { calls.push_back("accept " + std::to_string(s)); },
            [this](int s) { calls.push_back("closed " + std::to_string(s)); },
        });
    }
};

} // namespace

// The error code is looked at before the event: event 1 alone calls nothing, but with an error it
// closes the socket, and so does an accept event with an error.
TEST(SocketEventDispatch, ErrorCodeFirstThenAcceptAndClose) {
    const struct {
        int event, error;
        const char* expected; // handler for socket 7, "" for none
    } cases[] = {
        {8, 0, "accept 7"},
        {32, 0, "closed 7"},
        {8, ECONNRESET, "closed 7"},
        {32, ECONNABORTED, "closed 7"},
        {1, 0, ""},
        {16, 0, ""},
        {0, 0, ""},
        {1, 10053, "closed 7"},
    };
    RecordingNetwork net;
    net.install();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << "/" << c.error);
        // Each row goes both ways, directly and packed into a message parameter, and must end in
        // the same handler.
        for (bool asMessage : {false, true}) {
            net.calls.clear();
            if (asMessage)
                OnSocketEventMessage(7, SocketEventParam(c.event, c.error));
            else
                DispatchSocketEvent(7, c.event, c.error);
            const std::vector<std::string> expected =
                *c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{};
            EXPECT_EQ(net.calls, expected);
        }
    }
    RegisterSocketEventHandlers({});
    DispatchSocketEvent(7, 8, 0); // no network side connected: nothing happens
}

TEST(SocketEventDispatch, MessageParameterCarriesEventLowAndErrorHigh) {
    EXPECT_EQ(SocketEventParam(8, 0), 8u);
    // 10054 is 0x2746, so the parameter is 0x27460020.
    EXPECT_EQ(SocketEventParam(32, 10054), (10054u << 16) | 32u);
    EXPECT_EQ(SocketEventMessage, 1025);
}

using shelltest::ShellTest;

TEST_F(ShellTest, AClientWaitingOnARealSocketReachesTheNetworkSide) {
    RecordingNetwork net;
    net.install();
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one; getsockname reads it back into the same
    // structure for connect.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    ASSERT_EQ(listen(listener, 5), 0);
    ASSERT_TRUE(platform::watchSocket(listener, kSocketEventAccept | kSocketEventClose));

    const int client = socket(AF_INET, SOCK_STREAM, 0);
    // This succeeds although nobody has accepted yet, because the kernel completes the handshake
    // for a listening socket.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    QElapsedTimer t;
    t.start();
    // The event is delivered only while the event loop runs. The limit of ten seconds turns a lost
    // event into a failure instead of a hang.
    while (net.calls.empty() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(net.calls.empty());
    EXPECT_EQ(net.calls[0], "accept " + std::to_string(listener));

    // Watching ends before the descriptors are closed, as the system may give a closed number to
    // another socket.
    platform::unwatchSocket(listener);
    platform::shutdownSocketEvents();
    close(client);
    close(listener);
    RegisterSocketEventHandlers({});
}
