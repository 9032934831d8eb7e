#include "linkterm/net/net_send.h"

#include "linkterm/channels/byte_counter.h"
#include "linkterm/channels/receive_delivery.h"
#include "linkterm/datapath/send_file.h"
#include "linkterm/datapath/worker_wait.h"
#include "linkterm/net/net_channel.h"
#include "linkterm/net/net_settings.h"
#include "linkterm/shell/controls.h"
#include "platform/clock.h"

namespace linkterm {

namespace {

SenderChannel& netSender() {
    static SenderChannel channel;
    return channel;
}

void reportSendFailure(int failure, const platform::Socket& socket);

} // namespace

bool NetSending() {
    return netSender().sending();
}

void OnNetSendButton(SendFileSlot& fileSlot) {
    const SendControls& c = NetSendControls();
    if (NetSending()) {
        EnableControl(c.sendButton, false);
        StopNetSender();
        EnableControl(c.sendButton, true);
        return;
    }
    if (!IntervalAllowsStart(c))
        return;
    StartNetSender(IsControlChecked(c.sendFileBox) ? &fileSlot : nullptr);
}

void StartNetSender(SendFileSlot* job) {
    StartSendRun(netSender(), NetSendControls(), [job](SendRun& run) { NetSender(job, run); });
}

void StopNetSender() {
    StopSendRun(netSender(), NetSendControls());
}

void NetSender(SendFileSlot* job, SendRun& run) {
    RunSends(NetSendControls(), run, [&] {
        if (job)
            NetSendFileOnce(*job, run);
        else
            NetSendOnce(run);
    });
}

void NetSendOnce(const SendRun& run) {
    const int protocol = GetListSelection(kProtocolList);
    if (protocol == kTcpServer && !NetDataSocket()) {
        WarnSend(QStringLiteral("无客户端接入，无法发送数据"));
        return;
    }
    const SendContent content = ReadSendContent(NetSendControls());
    if (!NetIsActive()) {
        WarnSend(QStringLiteral("无网络连接，无法发送数据"));
        return;
    }
    // The socket as it is now: a client that left meanwhile has none, and a closed socket
    // refuses the send.
    const std::shared_ptr<platform::Socket> socket = NetDataSocket();
    if (!socket)
        return;
    int failure = 0;
    SendOnNetwork(*socket, protocol == kUdp, NetTargetAddress(), content, run, &failure);
    reportSendFailure(failure, *socket);
}

bool SendNetBytesOnce(const QByteArray& data) {
    if (NetSending()) {
        WarnSend(QStringLiteral("正在发送数据，请先停止发送"));
        return false;
    }
    netSender().start([content = SendContent{data, false, {}}](SendRun& run) {
        const int protocol = GetListSelection(kProtocolList);
        if (protocol == kTcpServer && !NetDataSocket()) {
            WarnSend(QStringLiteral("无客户端接入，无法发送数据"));
        } else if (!NetIsActive()) {
            WarnSend(QStringLiteral("无网络连接，无法发送数据"));
        } else if (const std::shared_ptr<platform::Socket> socket = NetDataSocket()) {
            int failure = 0;
            SendOnNetwork(*socket, protocol == kUdp, NetTargetAddress(), content, run, &failure);
            reportSendFailure(failure, *socket);
        }
        run.finish();
    });
    return true;
}

namespace {

SendPlan netPlan() {
    SendPlan plan;
    plan.chunk = kNetPieceSize;
    // The sent counter is shown without holding the sender back.
    plan.counted = [](std::uint32_t n) { AddAndShowSoon(NetSentCount(), n); };
    plan.sleep = [](unsigned ms) { platform::sleepMs(ms); };
    return plan;
}

// kFull (0) is tried again after the pause; kGone ends the send: the socket is closed, or the
// system refuses it for good (its reason goes to *failure).
WriteCall netWrite(platform::Socket& socket, bool datagrams, const platform::Ipv4Endpoint& target,
                   int* failure) {
    return [&socket, datagrams, target, failure](const char* d, int n) {
        const int taken = datagrams ? socket.sendTo(d, n, target) : socket.send(d, n);
        if (taken == platform::Socket::kGone && failure)
            *failure = socket.lastSendError();
        ShowSentSoon(NetReceiveChannel(), d, taken); // 显示发送
        return taken;
    };
}

// A send that the system refused for good (a reset connection, a refused destination) is said:
// the counter alone would not show it. A socket the role closed meanwhile says nothing.
void reportSendFailure(int failure, const platform::Socket& socket) {
    if (failure == 0 || socket.isShutDown())
        return;
    WarnSend(QStringLiteral("发送数据失败！\n%1").arg(platform::systemErrorText(failure)));
}

} // namespace

qsizetype SendOnNetwork(platform::Socket& socket, bool datagrams,
                        const platform::Ipv4Endpoint& target, const SendContent& content,
                        const SendRun& run, int* failure) {
    return SendInPieces(content.data, content.newLine, netWrite(socket, datagrams, target, failure),
                        netPlan(), run, content.tail);
}

qint64 SendFileOnNetwork(platform::Socket& socket, bool datagrams,
                         const platform::Ipv4Endpoint& target, platform::DataFile& file,
                         const SendRun& run, int* failure) {
    return SendFileInPieces(file, netWrite(socket, datagrams, target, failure), netPlan(), run);
}

void NetSendFileOnce(SendFileSlot& slot, const SendRun& run) {
    const int protocol = GetListSelection(kProtocolList);
    if (protocol == kTcpServer && !NetDataSocket()) {
        WarnSend(QStringLiteral("无客户端接入，无法发送数据"));
        return;
    }
    if (!NetIsActive()) {
        WarnSend(QStringLiteral("无网络连接，无法发送数据"));
        return;
    }
    const std::shared_ptr<platform::Socket> socket = NetDataSocket();
    const std::shared_ptr<platform::DataFile> file = slot.file();
    // A file that could not be opened sends nothing.
    if (!socket || !file)
        return;
    int failure = 0;
    SendFileOnNetwork(*socket, protocol == kUdp, NetTargetAddress(), *file, run, &failure);
    reportSendFailure(failure, *socket);
}

void ShutdownNetSender() {
    netSender().shutdown(PumpUiCalls);
}

} // namespace linkterm
