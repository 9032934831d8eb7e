/*
 * Builds the Chinese lines a ping run appends and the texts of its address error box, each from
 * its arguments alone, with no shared state.
 */
#include "linkterm/ping/ping_texts.h"

namespace linkterm {

namespace {

// The length of an echo reply as the raw socket delivers it: the 20-byte IPv4 header and the
// 44 bytes of the echoed request.
constexpr int kReplyBytes = 64;

} // namespace

// Takes the bytes from the highest down: 0xC0A80164 gives 192.168.1.100.
QString DottedAddress(std::uint32_t a) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a >> 24)
        .arg((a >> 16) & 0xFF)
        .arg((a >> 8) & 0xFF)
        .arg(a & 0xFF);
}

QString PingStartLine(std::uint32_t destination) {
    // The 64 is part of the text here and does not follow kReplyBytes.
    return QStringLiteral("正在 ping %1 具有 64 字节的数据：\r\n").arg(DottedAddress(destination));
}

QString PingSendFailedLine() {
    return QStringLiteral("发送失败。\r\n");
}

QString PingTimedOutLine() {
    return QStringLiteral("请求超时，接收失败。\r\n");
}

QString PingReplyLine(std::uint32_t source, unsigned echoMs) {
    QString line =
        QStringLiteral("来自 %1 的回复：字节=%2 ").arg(DottedAddress(source)).arg(kReplyBytes);
    // The time comes in whole milliseconds, so 0 means less than one.
    if (echoMs == 0)
        line += QStringLiteral(" 时间<1 ms\r\n");
    else
        line += QStringLiteral(" 时间=%1 ms\r\n").arg(echoMs);
    return line;
}

// PingLoop counts at most one reply per request sent, so the loss is not negative: 4 sent and 3
// received give 1.
QString PingStatisticsLines(std::uint32_t shownAddress, int sent, int received) {
    return QStringLiteral(
               "\r\n%1 的 统计信息：\r\n\t数据包：已发送 = %2，已接收 = %3，丢包 = %4\r\n\r\n\r\n")
        .arg(DottedAddress(shownAddress))
        .arg(sent)
        .arg(received)
        .arg(sent - received);
}

QString PingNoSocketLine(bool notPermitted, int errorCode, const QString& remedy) {
    // The remedy is shown only for missing permission, the error code only otherwise.
    if (notPermitted)
        return QStringLiteral("无法发送 ICMP：本程序没有发送 ICMP 的权限（%1）。\r\n").arg(remedy);
    return QStringLiteral("无法发送 ICMP：系统拒绝打开 ICMP 套接字（错误 %1）。\r\n")
        .arg(errorCode);
}

QString PingAddressErrorText() {
    return QStringLiteral("IP地址输入有误，请重新输入。");
}

QString PingAddressErrorTitle() {
    return QStringLiteral("错误");
}

} // namespace linkterm
