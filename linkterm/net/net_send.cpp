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
    SendOnNetwork(*socket, protocol == kUdp, NetTargetAddress(), content, run);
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

// kFull (0) is tried again after the pause; kGone ends the send: the socket is closed.
WriteCall netWrite(platform::Socket& socket, bool datagrams, const platform::Ipv4Endpoint& target) {
    return [&socket, datagrams, target](const char* d, int n) {
        const int written = datagrams ? socket.sendTo(d, n, target) : socket.send(d, n);
        ShowSentSoon(NetReceiveChannel(), d, written); // 显示发送
        return written;
    };
}

} // namespace

qsizetype SendOnNetwork(platform::Socket& socket, bool datagrams,
                        const platform::Ipv4Endpoint& target, const SendContent& content,
                        const SendRun& run) {
    return SendInPieces(content.data, content.newLine, netWrite(socket, datagrams, target),
                        netPlan(), run);
}

qint64 SendFileOnNetwork(platform::Socket& socket, bool datagrams,
                         const platform::Ipv4Endpoint& target, platform::DataFile& file,
                         const SendRun& run) {
    return SendFileInPieces(file, netWrite(socket, datagrams, target), netPlan(), run);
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
    SendFileOnNetwork(*socket, protocol == kUdp, NetTargetAddress(), *file, run);
}

void ShutdownNetSender() {
    netSender().shutdown(PumpUiCalls);
}

} // namespace linkterm
