#include "linkterm/net/net_settings.h"

#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/sender.h"
#include "linkterm/shell/controls.h"
#include "platform/socket.h"

#include <QWidget>

namespace linkterm {

namespace {

struct AdapterState {
    std::vector<platform::NetworkAdapter> table;
    std::uint32_t localAddress = 0;
};

AdapterState& adapters() {
    static AdapterState s;
    return s;
}

const QString kDefaultPort = QStringLiteral("8800");

// Leaving the random-port box for a TCP role: the local port is a number again.
void untickRandomPort() {
    if (!IsControlChecked(kRandomPortBox))
        return;
    SetControlText(kLocalPortEdit, kDefaultPort);
    EnableControl(kLocalPortEdit, true);
    SetControlChecked(kRandomPortBox, false);
}

} // namespace

std::uint32_t LocalAddress() {
    return adapters().localAddress;
}

const std::vector<platform::NetworkAdapter>& AdapterTable() {
    return adapters().table;
}

QString AdapterEntry(int k, const platform::NetworkAdapter& adapter) {
    return QStringLiteral("%1.%2").arg(k).arg(adapter.description);
}

QString AdapterLine(const platform::NetworkAdapter& adapter) {
    QStringList bytes;
    for (const std::uint8_t b : adapter.hardware)
        bytes.append(QStringLiteral("%1").arg(b, 2, 16, QChar(u'0')).toUpper());
    return QStringLiteral("IP:%1 MAC:%2").arg(adapter.ipv4, bytes.join(u'-'));
}

QString NoAdapterLine() {
    return QStringLiteral("IP:0.0.0.0 MAC:");
}

int ReadPortField(const QString& text) {
    return ReadInterval(text); // the same rule: the number at the start of 7 characters
}

std::optional<std::uint16_t> TargetPortOf(const QString& text) {
    const int port = ReadPortField(text);
    if (port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

std::uint16_t LocalPortOf(const QString& text) {
    return static_cast<std::uint16_t>(static_cast<unsigned>(ReadPortField(text)) & 0xFFFFu);
}

void InitNetworkSettings() {
    ClearList(kProtocolList);
    for (const char* entry : {"UDP", "TCP Server", "TCP Client"})
        AddListEntry(kProtocolList, QString::fromLatin1(entry));
    SetControlText(kTargetPortEdit, kDefaultPort);
    SetControlText(1069, QStringLiteral("500"));
    SetControlText(kLocalPortEdit, kDefaultPort);
    SetListSelection(kProtocolList, kTcpServer);
    SetControlText(kTargetIp, QStringLiteral("192.168.111.111"));
    ApplyProtocolChoice();
    ListAdapters();
    for (int area : {1018, 1019})
        if (auto* a = dynamic_cast<AreaText*>(Control(area)))
            a->setTextLimit(kPlainTextLimit);
}

void ApplyProtocolChoice() {
    switch (GetListSelection(kProtocolList)) {
    case kUdp:
        SetControlText(kNetOpenButton, QStringLiteral("创建"));
        EnableControl(kTargetIp, true);
        EnableControl(kRandomPortBox, true);
        EnableControl(kTargetPortEdit, true);
        if (!IsControlChecked(kRandomPortBox))
            EnableControl(kLocalPortEdit, true);
        break;
    case kTcpServer:
        SetControlText(kNetOpenButton, QStringLiteral("监听"));
        untickRandomPort();
        EnableControl(kTargetIp, false);
        EnableControl(kTargetPortEdit, false);
        EnableControl(kRandomPortBox, false);
        EnableControl(kLocalPortEdit, true);
        break;
    case kTcpClient:
        SetControlText(kNetOpenButton, QStringLiteral("连接"));
        untickRandomPort();
        EnableControl(kTargetIp, true);
        EnableControl(kRandomPortBox, false);
        EnableControl(kTargetPortEdit, true);
        EnableControl(kLocalPortEdit, false);
        break;
    default:
        break;
    }
}

void ListAdapters() {
    ClearList(kAdapterList);
    AdapterState& s = adapters();
    s.table.clear();
    if (auto listed = platform::listNetworkAdapters())
        s.table = std::move(*listed);
    for (std::size_t k = 0; k < s.table.size(); ++k)
        AddListEntry(kAdapterList, AdapterEntry(static_cast<int>(k) + 1, s.table[k]));
    SetListSelection(kAdapterList, 0);
    ShowAdapter();
}

void ShowAdapter() {
    AdapterState& s = adapters();
    const int index = GetListSelection(kAdapterList);
    if (index < 0 || index >= static_cast<int>(s.table.size())) {
        // No adapter listed: nothing to bind to but every local address; the target IP keeps
        // what the user gave it.
        s.localAddress = 0;
        SetControlText(kAdapterLine, NoAdapterLine());
    } else {
        const platform::NetworkAdapter& adapter = s.table[static_cast<std::size_t>(index)];
        s.localAddress = platform::parseDottedAddress(adapter.ipv4).value_or(0);
        SetControlText(kTargetIp, adapter.ipv4);
        SetControlText(kAdapterLine, AdapterLine(adapter));
    }
    if (QWidget* list = Control(kAdapterList))
        list->setFocus();
}

} // namespace linkterm
