#include "linkterm/net/net_channel.h"

#include "linkterm/channels/receive_delivery.h"
#include "linkterm/datapath/receive_loop.h"
#include "linkterm/datapath/worker_wait.h"
#include "linkterm/net/net_send.h"
#include "linkterm/net/net_settings.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/ip_address_edit.h"
#include "linkterm/shell/wait_input_filter.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/socket_events.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace linkterm {

namespace {

constexpr int kReadSize = 4096;
// A datagram is taken whole by one read, or what does not fit is lost: room for the longest
// IPv4 datagram.
constexpr int kDatagramReadSize = 65536;
// A receive waits this long for data before the loop looks at its flag again.
constexpr int kReceiveWaitMs = 20;
// A closed connection's last bytes are read while they keep coming; a thread that makes no
// progress for this long is stopped.
constexpr platform::Tick kDrainStallMs = 2000;
// The accepted client's address replaces "客户端已连接至本服务器" after this long.
constexpr int kClientAddressDelayMs = 1000;

struct NetState {
    std::mutex mutex; // guards data and target, which the sender thread reads
    std::shared_ptr<platform::Socket> main;
    std::shared_ptr<platform::Socket> data;
    platform::Ipv4Endpoint target;
    std::atomic<bool> active{false};
    int role = -1; // the protocol of the open role

    NetReceiveJob job;
    std::thread receiveThread;
    std::atomic<bool> receiveEnded{true};

    // User-interface thread only.
    std::uint32_t generation = 0; // changes whenever the served client or the role changes
    bool connecting = false;
    bool connectCancelled = false;
    // How many waits are under way: a wait runs the window's calls, and a socket event that
    // comes in meanwhile runs after it, never inside a half-done step.
    int waits = 0;
    std::vector<std::pair<int, int>> putOff; // (socket, event) of the accepts queued
    unsigned connectTimeoutMs = kConnectTimeoutMs;

    // A program that ends without its close step still lets its receive thread finish.
    ~NetState() {
        job.running.store(false);
        if (data)
            data->shutDown();
        if (receiveThread.joinable())
            receiveThread.join();
    }
};

NetState& state() {
    static NetState s;
    return s;
}

struct WaitScope {
    WaitScope() { ++state().waits; }
    ~WaitScope() { --state().waits; }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
};

using EventHandler = void (*)(int socket);

// A socket event, run from a timer of its own once no wait is under way.
void runSocketEvent(std::pair<int, int> key, EventHandler handler, std::uint32_t generation) {
    NetState& s = state();
    if (s.waits > 0) {
        QTimer::singleShot(1, QCoreApplication::instance(),
                           [=] { runSocketEvent(key, handler, generation); });
        return;
    }
    s.putOff.erase(std::remove(s.putOff.begin(), s.putOff.end(), key), s.putOff.end());
    // A close is dropped when the role's sockets changed meanwhile: the socket it names is gone,
    // and its number may already belong to a newer socket.
    if (key.second == platform::kSocketEventClose && s.generation != generation)
        return;
    handler(key.first);
}

// Socket events are handled from a timer (of 1 ms: a timer of 0 is delivered as a posted call),
// not inside the delivery of the event itself: their handlers may wait for the receive thread,
// and that wait must run the thread's calls on the window, which are posted calls as the events
// are; while one posted call is handled, the window's event loop takes no further posted calls.
// An event that comes while a wait is under way runs after it. A client that waits is reported
// again and again meanwhile: it is accepted once (a close is reported once).
void queueSocketEvent(int socket, int event, EventHandler handler) {
    NetState& s = state();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        handler(socket);
        return;
    }
    const auto key = std::make_pair(socket, event);
    if (event == platform::kSocketEventAccept) {
        if (std::find(s.putOff.begin(), s.putOff.end(), key) != s.putOff.end())
            return;
        s.putOff.push_back(key);
    }
    const std::uint32_t generation = s.generation;
    QTimer::singleShot(1, app, [=] { runSocketEvent(key, handler, generation); });
}

void fail(const QString& text) {
    platform::showMessageBox(MainDialog(), text, QStringLiteral("错误"), platform::MsgIcon::Error);
}

void setStatus(const QString& text) {
    SetControlText(kNetStatus, text);
}

void enable(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        EnableControl(id, on);
}

void setData(std::shared_ptr<platform::Socket> socket) {
    NetState& s = state();
    std::lock_guard lock(s.mutex);
    s.data = std::move(socket);
}

// Ends a socket of the role: no more events of it, every call on it ends (a sender's write, a
// receive), and its descriptor goes once the last holder lets go.
void release(std::shared_ptr<platform::Socket>& socket) {
    if (!socket)
        return;
    platform::unwatchSocket(socket->descriptor());
    socket->shutDown();
    socket.reset();
}

void releaseData() {
    NetState& s = state();
    std::shared_ptr<platform::Socket> data;
    {
        std::lock_guard lock(s.mutex);
        data = std::move(s.data);
    }
    if (data == s.main)
        s.main.reset(); // the same socket: closed once
    release(data);
}

class NetSource : public ReceiveSource {
public:
    NetSource(platform::Socket& socket, NetReceiveJob& job) : socket_(socket), job_(job) {}
    int read(char* buffer, int max) override {
        const int n = socket_.receive(buffer, max, kReceiveWaitMs);
        if (n == platform::Socket::kEnded) {
            job_.running.store(false); // the stream is over: nothing more will come
            return 0;
        }
        if (n > 0)
            job_.bytesRead.fetch_add(static_cast<std::uint64_t>(n));
        return n;
    }

private:
    platform::Socket& socket_;
    NetReceiveJob& job_;
};

void startNetReceive(const std::shared_ptr<platform::Socket>& socket) {
    NetState& s = state();
    StopNetReceive(); // at most one network receive thread
    s.job.running.store(true);
    s.receiveEnded.store(false);
    s.receiveThread = std::thread([socket, &s] {
        NetReceiveLoop(s.job, *socket);
        s.receiveEnded.store(true);
    });
}

// The peer closed: the thread reads what is left up to the end of the stream (every byte the
// peer sent before its close is counted and shown), then it is stopped.
void drainNetReceive() {
    NetState& s = state();
    if (!s.receiveThread.joinable())
        return;
    std::uint64_t seen = s.job.bytesRead.load();
    platform::Tick since = platform::tickCount();
    const WaitScope waiting;
    WaitOnUiThreadUntil([&] {
        if (s.receiveEnded.load() || !s.job.running.load())
            return true;
        if (const std::uint64_t now = s.job.bytesRead.load(); now != seen) {
            seen = now;
            since = platform::tickCount();
        }
        return platform::tickCount() - since > kDrainStallMs;
    });
    StopNetReceive();
}

// The accepted client's address, a second after "客户端已连接至本服务器", unless the client
// has changed or gone meanwhile.
void showClientAddressLater(const platform::Ipv4Endpoint& peer) {
    NetState& s = state();
    const std::uint32_t generation = s.generation;
    QObject* context = MainDialog();
    if (!context)
        context = QCoreApplication::instance();
    if (!context)
        return;
    QTimer::singleShot(kClientAddressDelayMs, context, [generation, peer] {
        if (state().generation != generation || !NetDataSocket())
            return;
        setStatus(QStringLiteral("客户端IP:%1,端口:%2")
                      .arg(platform::dottedAddress(peer.address))
                      .arg(peer.port));
    });
}

bool connectWithin(platform::Socket& socket, const platform::Ipv4Endpoint& target) {
    NetState& s = state();
    s.connectCancelled = false;
    platform::ConnectState result = socket.startConnect(target);
    if (result != platform::ConnectState::Pending)
        return result == platform::ConnectState::Connected;
    s.connecting = true;
    const QString idleStatus = GetControlText(kNetStatus);
    setStatus(QStringLiteral("网络状态：正在连接…"));
    SetControlText(kNetOpenButton, QStringLiteral("断开"));
    enable({kProtocolList, kTargetIp, kAdapterList, kTargetPortEdit, kRefreshButton}, false);
    // The role button (captioned "断开") and a close request cancel the wait.
    const platform::Tick start = platform::tickCount();
    {
        const WaitInputFilter filter(kNetOpenButton, [] { state().connectCancelled = true; });
        const WaitScope waiting;
        while (true) {
            result = socket.connectState();
            if (result != platform::ConnectState::Pending || s.connectCancelled ||
                platform::tickCount() - start >= s.connectTimeoutMs)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            platform::sleepMs(1);
        }
    }
    s.connecting = false;
    const bool connected = !s.connectCancelled && result == platform::ConnectState::Connected;
    if (!connected) {
        enable({kProtocolList, kAdapterList, kRefreshButton}, true);
        ApplyProtocolChoice();
        setStatus(s.connectCancelled ? QStringLiteral("网络状态：连接已断开") : idleStatus);
    }
    return connected;
}

// The peer closed the connection on data, the role's data socket: the sender stops, every
// byte the peer sent before is read, then the socket goes; a TCP client idles, a server listens.
void endConnection(const std::shared_ptr<platform::Socket>& data) {
    NetState& s = state();
    if (NetSending())
        StopNetSender();
    drainNetReceive();
    if (NetDataSocket() != data)
        return; // the role was closed while the last bytes were read
    ++s.generation;
    if (s.role == kTcpClient) {
        enable({kProtocolList, kAdapterList, kRefreshButton}, true);
        ApplyProtocolChoice();
        s.active.store(false);
        setStatus(QStringLiteral("网络状态：服务器已断开连接"));
    } else {
        setStatus(QStringLiteral("客户端断开连接，服务器监听中..."));
    }
    releaseData();
}

} // namespace

NetReceiveJob& TheNetReceiveJob() {
    return state().job;
}

bool NetIsActive() {
    return state().active.load();
}

std::shared_ptr<platform::Socket> NetDataSocket() {
    NetState& s = state();
    std::lock_guard lock(s.mutex);
    return s.data;
}

platform::Ipv4Endpoint NetLocalEndpoint() {
    const NetState& s = state();
    return s.main ? s.main->localEndpoint() : platform::Ipv4Endpoint{};
}

platform::Ipv4Endpoint NetTargetAddress() {
    NetState& s = state();
    std::lock_guard lock(s.mutex);
    return s.target;
}

void SetConnectTimeoutForTesting(unsigned ms) {
    state().connectTimeoutMs = ms ? ms : kConnectTimeoutMs;
}

void QueueAcceptClient(int socket) {
    queueSocketEvent(socket, platform::kSocketEventAccept, AcceptClient);
}

void QueueSocketClosed(int socket) {
    queueSocketEvent(socket, platform::kSocketEventClose, OnSocketClosed);
}

void ToggleNetwork(CaptureSlot& captureSlot) {
    if (state().connecting)
        state().connectCancelled = true; // "断开" during the wait cancels the connect
    else if (NetIsActive())
        CloseNetwork();
    else
        OpenNetwork(captureSlot);
}

void OpenNetwork(CaptureSlot& captureSlot) {
    NetState& s = state();
    if (s.connecting)
        return;
    s.job.captureSlot = &captureSlot;
    const int p = GetListSelection(kProtocolList);
    if (p < kUdp || p > kTcpClient)
        return;
    platform::Ipv4Endpoint target;
    if (p != kTcpServer) {
        const auto port = TargetPortOf(GetControlText(kTargetPortEdit));
        if (!port) {
            fail(QStringLiteral("端口号输入错误！"));
            return;
        }
        target.port = *port;
        const auto* ip = qobject_cast<IpAddressEdit*>(Control(kTargetIp));
        if (!ip || ip->filledFieldCount() < 4) {
            fail(QStringLiteral("IP地址输入有误，请重新输入。"));
            return;
        }
        target.address = ip->address();
    }
    std::uint16_t localPort = 0;
    if (p != kTcpClient && !IsControlChecked(kRandomPortBox))
        localPort = LocalPortOf(GetControlText(kLocalPortEdit));

    // A socket of a failed opening is closed at once: it goes when this function returns.
    std::shared_ptr<platform::Socket> socket =
        platform::Socket::create(p == kUdp ? platform::SocketKind::Udp : platform::SocketKind::Tcp);
    if (!socket) {
        fail(QStringLiteral("创建套接字失败！"));
        return;
    }
    const platform::Ipv4Endpoint local{LocalAddress(), localPort};

    if (p == kTcpServer) {
        if (!socket->bind(local)) {
            fail(QStringLiteral("地址绑定失败！"));
            return;
        }
        // A socket whose events are watched does not wait in its calls: an accept when no
        // client waits any more returns at once.
        if (!socket->listen(5) || !socket->setNonBlocking(true) ||
            !platform::watchSocket(socket->descriptor(),
                                   platform::kSocketEventAccept | platform::kSocketEventClose)) {
            platform::unwatchSocket(socket->descriptor());
            fail(QStringLiteral("监听失败！"));
            return;
        }
        s.main = socket;
        s.role = kTcpServer;
        s.active.store(true);
        ++s.generation;
        setStatus(QStringLiteral("网络状态：TCP服务器监听中..."));
        enable({kAdapterList, kProtocolList, kLocalPortEdit, kRefreshButton}, false);
        SetControlText(kNetOpenButton, QStringLiteral("断开"));
        return;
    }

    if (p == kTcpClient) {
        if (!connectWithin(*socket, target)) {
            if (!s.connectCancelled)
                fail(QStringLiteral("连接失败！"));
            return;
        }
        {
            std::lock_guard lock(s.mutex);
            s.target = target;
        }
        s.role = kTcpClient;
        OnConnected(socket);
        platform::watchSocket(socket->descriptor(), platform::kSocketEventClose);
        return;
    }

    // UDP: the socket stays blocking for its sends; the receive thread waits for data itself.
    {
        std::lock_guard lock(s.mutex);
        s.target = target;
    }
    // A target may be a broadcast address, as on any UDP tool.
    socket->setBroadcast(true);
    if (!socket->bind(local)) {
        fail(QStringLiteral("地址绑定失败！"));
        return;
    }
    enable({kAdapterList, kProtocolList, kLocalPortEdit, kTargetIp, kTargetPortEdit, kRefreshButton,
            kRandomPortBox},
           false);
    s.main = socket;
    setData(socket);
    s.role = kUdp;
    s.active.store(true);
    ++s.generation;
    startNetReceive(socket);
    // The port the system chose stands in the local-port edit (beside the ticked box 随机本地端口)
    // while the endpoint is open; "随机(54321)" would not fit the edit.
    if (IsControlChecked(kRandomPortBox))
        SetControlText(kLocalPortEdit, QString::number(socket->localEndpoint().port));
    setStatus(QStringLiteral("网络状态：UDP服务器创建成功"));
    SetControlText(kNetOpenButton, QStringLiteral("断开"));
}

void AcceptClient(int socket) {
    NetState& s = state();
    if (!s.active.load() || s.role != kTcpServer || !s.main || s.main->descriptor() != socket)
        return;
    // A served client that has closed already is ended first, its last bytes read, as if its
    // close had come before this client.
    std::shared_ptr<platform::Socket> old = NetDataSocket();
    if (old && old->peerHasClosed()) {
        endConnection(old);
        old.reset();
        if (!s.active.load() || !s.main || s.main->descriptor() != socket)
            return;
    }
    platform::Ipv4Endpoint peer;
    bool nothingWaiting = false;
    std::shared_ptr<platform::Socket> client = s.main->accept(&peer, &nothingWaiting);
    if (!client) {
        // A client that gave up before it was accepted leaves nothing to fail.
        if (!nothingWaiting)
            fail(QStringLiteral("连接失败！"));
        return;
    }
    // One client at a time: a new client takes the place of the one served, whose connection
    // is closed at once; its late events are dropped with its watch.
    if (old) {
        StopNetReceive();
        releaseData();
    }
    setData(client);
    ++s.generation;
    setStatus(QStringLiteral("网络状态：客户端已连接至本服务器"));
    showClientAddressLater(peer);
    SetControlText(kNetOpenButton, QStringLiteral("断开"));
    startNetReceive(client);
    platform::watchSocket(client->descriptor(), platform::kSocketEventClose);
}

void OnConnected(std::shared_ptr<platform::Socket> socket) {
    NetState& s = state();
    enable({kProtocolList, kTargetIp, kAdapterList, kTargetPortEdit, kRefreshButton}, false);
    SetControlText(kNetOpenButton, QStringLiteral("断开"));
    setStatus(QStringLiteral("网络状态：已连接至目标IP服务器"));
    s.main = socket;
    setData(socket);
    s.active.store(true);
    ++s.generation;
    startNetReceive(socket);
}

void OnSocketClosed(int socket) {
    NetState& s = state();
    if (!s.active.load())
        return;
    if (s.role == kTcpServer && s.main && s.main->descriptor() == socket) {
        // The listening socket itself failed: the server cannot go on.
        CloseNetwork();
        return;
    }
    const std::shared_ptr<platform::Socket> data = NetDataSocket();
    if (!data || data->descriptor() != socket || s.role == kUdp)
        return;
    endConnection(data);
}

void CloseNetwork() {
    NetState& s = state();
    if (s.connecting)
        s.connectCancelled = true;
    if (!s.active.load())
        return;
    if (NetSending())
        StopNetSender();
    StopNetReceive();
    enable({kProtocolList, kAdapterList, kRefreshButton, kRandomPortBox}, true);
    if (s.role == kUdp && IsControlChecked(kRandomPortBox))
        SetControlText(kLocalPortEdit, QStringLiteral("随机"));
    ApplyProtocolChoice();
    releaseData();
    release(s.main);
    setStatus(QStringLiteral("网络状态：连接已断开"));
    s.active.store(false);
    s.role = -1;
    ++s.generation;
}

void StopNetReceive() {
    NetState& s = state();
    s.job.running.store(false);
    const WaitScope waiting;
    // The thread finishes the chunk in hand (the window drains its queue here meanwhile, so a
    // full queue lets it go on) and leaves; what it queued last is shown before this returns.
    WaitOnUiThreadUntil([&] { return s.receiveEnded.load(); });
    if (s.receiveThread.joinable())
        s.receiveThread.join();
    DrainReceivedNow(NetReceiveChannel());
}

void NetReceiveLoop(NetReceiveJob& job, platform::Socket& socket) {
    NetSource source(socket, job);
    RunReceiveLoop(
        source, job.running,
        socket.kind() == platform::SocketKind::Udp ? kDatagramReadSize : kReadSize,
        [](const char* bytes, int count) { DeliverReceived(NetReceiveChannel(), bytes, count); },
        [](unsigned ms) { platform::sleepMs(ms); });
}

} // namespace linkterm
