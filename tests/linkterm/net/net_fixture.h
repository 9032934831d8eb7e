#pragma once
// The terminal's main dialog with the network side connected, one loopback adapter listed (so
// every role binds to 127.0.0.1), every message box recorded; and test peers that nobody in the
// terminal wrote: plain BSD sockets, and socat where a machine has it.

#include "linkterm/channels/area_commands.h"
#include "linkterm/channels/byte_counter.h"
#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/zero_marks.h"
#include "linkterm/net/net_channel.h"
#include "linkterm/net/net_commands.h"
#include "linkterm/net/net_send.h"
#include "linkterm/net/net_settings.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/shell_commands.h"
#include "platform/message_box.h"
#include "platform/network_adapters.h"
#include "platform/socket.h"
#include "platform/socket_events.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace nettest {

// Runs the window's event loop, as the program runs it, until pred holds or timeoutMs passed
// (a generous bound for "it happened at all", never a measured time). The loop serves a
// worker's call on the window as soon as it is made.
inline bool waitFor(const std::function<bool()>& pred, int timeoutMs = 20000) {
    if (pred())
        return true;
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    clock.start();
    bool held = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (pred()) {
            held = true;
            loop.quit();
        } else if (clock.elapsed() > timeoutMs) {
            loop.quit();
        }
    });
    check.start(1);
    loop.exec();
    return held;
}

inline sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A loopback port that nobody used a moment ago (taken from the system, then let go), for
// peers that need their port named in advance.
inline std::uint16_t freePort(int type = SOCK_STREAM) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Whether a socket is bound to the port in the system's table: a TCP socket that listens
// ("/proc/net/tcp", state 0A) or a UDP socket ("/proc/net/udp").
inline bool boundOn(std::uint16_t port, bool udp = false) {
    QFile f(udp ? QStringLiteral("/proc/net/udp") : QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local =
        QByteArray(":") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1].endsWith(local) && (udp || fields[3] == "0A"))
            return true;
    }
    return false;
}

// A TCP peer on plain sockets.
struct TcpPeer {
    int fd = -1;
    ~TcpPeer() { close(); }
    bool connectTo(std::uint16_t port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = loopback(port);
        return ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }
    std::uint16_t localPort() const {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }
    bool send(const QByteArray& data) {
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(fd, data.constData() + done,
                                     static_cast<size_t>(data.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    // What arrives until count bytes came, the peer closed, or timeoutMs passed; the window
    // keeps running meanwhile.
    QByteArray receive(qsizetype count, int timeoutMs = 20000) {
        QByteArray out;
        waitFor(
            [&] {
                char buffer[65536];
                for (;;) {
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n > 0) {
                        out.append(buffer, n);
                        continue;
                    }
                    if (n == 0)
                        ended = true;
                    break;
                }
                return ended || out.size() >= count;
            },
            timeoutMs);
        return out;
    }
    // Whether the terminal closed the connection (end of stream or reset) within timeoutMs.
    bool closedByOtherSide(int timeoutMs = 20000) {
        receive(1 << 30, timeoutMs);
        return ended;
    }
    // Closes with a reset instead of the orderly end.
    void reset() {
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        close();
    }
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    bool ended = false;
};

// A UDP peer bound to a loopback port of its own.
struct UdpPeer {
    int fd = -1;
    std::uint16_t port = 0;
    UdpPeer() {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~UdpPeer() { ::close(fd); }
    bool sendTo(std::uint16_t to, const QByteArray& datagram) {
        const sockaddr_in a = loopback(to);
        return ::sendto(fd, datagram.constData(), static_cast<size_t>(datagram.size()), 0,
                        reinterpret_cast<const sockaddr*>(&a), sizeof a) == datagram.size();
    }
    // The datagrams that arrive until count came or timeoutMs passed.
    std::vector<QByteArray> receive(std::size_t count, int timeoutMs = 20000) {
        std::vector<QByteArray> out;
        waitFor(
            [&] {
                char buffer[65536];
                ssize_t n;
                while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0)
                    out.emplace_back(buffer, static_cast<qsizetype>(n));
                return out.size() >= count;
            },
            timeoutMs);
        return out;
    }
};

inline QString socatPath() {
    return QStandardPaths::findExecutable(QStringLiteral("socat"));
}

struct NetChannelTest : testing::Test {
    platform::MessageBoxRecorder boxes;
    std::unique_ptr<QDialog> dialog;

    void SetUp() override {
        platform::setAdapterListingForTesting([] {
            return std::optional<std::vector<platform::NetworkAdapter>>(
                {{QStringLiteral("lo"), QStringLiteral("127.0.0.1"), {}}});
        });
        linkterm::ClearZeroMarks(*linkterm::ZeroMarksOf(1018));
        linkterm::ClearDispatch();
        linkterm::RegisterShellCommands();
        linkterm::RegisterReceiveAreaCommands();
        linkterm::RegisterNetworkChannel();
        dialog = linkterm::CreateMainDialog();
        dialog->show();
        QApplication::processEvents();
        linkterm::ResetNetCounters();
    }
    void TearDown() override {
        linkterm::ShutdownNetSender();
        linkterm::CloseNetwork();
        linkterm::SetConnectTimeoutForTesting(0);
        dialog.reset();
        linkterm::ClearDispatch();
        platform::shutdownSocketEvents();
        platform::setAdapterListingForTesting({});
    }

    // A click as the user gives it: a box toggles, then the dispatch runs.
    void click(int id) { static_cast<QAbstractButton*>(linkterm::Control(id))->click(); }
    // The user picks a protocol in list 1017.
    void chooseProtocol(int index) {
        linkterm::SetListSelection(linkterm::kProtocolList, index);
        linkterm::MainDialogProc(linkterm::kProtocolList, linkterm::kCbnSelChange);
    }
    QString text(int id) { return linkterm::GetControlText(id); }
    // What assistive technologies read of a control: its name, or its description.
    QString accessible(int id, QAccessible::Text what) {
        return QAccessible::queryAccessibleInterface(linkterm::Control(id))->text(what);
    }
    bool enabled(int id) { return linkterm::IsControlEnabled(id); }
    linkterm::AreaText& receiveArea() {
        return *dynamic_cast<linkterm::AreaText*>(linkterm::Control(1018));
    }
    QString status() { return text(linkterm::kNetStatus); }

    // Listens as TCP server on loopback, on a port the system chooses (local port 0); returns
    // the port.
    std::uint16_t listenAsServer() {
        chooseProtocol(linkterm::kTcpServer);
        linkterm::SetControlText(linkterm::kLocalPortEdit, QStringLiteral("0"));
        click(linkterm::kNetOpenButton);
        EXPECT_TRUE(linkterm::NetIsActive()) << boxes.texts().size();
        return linkterm::NetLocalEndpoint().port;
    }
    void setTarget(const QString& ip, std::uint16_t port) {
        linkterm::SetControlText(linkterm::kTargetIp, ip);
        linkterm::SetControlText(linkterm::kTargetPortEdit, QString::number(port));
    }
    // The peer's client is served: what it sends is received.
    bool served(TcpPeer& peer, const QByteArray& probe) {
        const std::uint32_t before = linkterm::NetRecvCount().value();
        return peer.send(probe) &&
               waitFor([&] { return linkterm::NetRecvCount().value() == before + probe.size(); });
    }
};

// The SHA-256 of bytes, as hexadecimal text.
inline QByteArray sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace nettest
