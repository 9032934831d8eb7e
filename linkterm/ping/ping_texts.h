#pragma once
// The lines the ping tool appends to its output, in the manner of the system's ping command.
// Every line ends with CR LF.

#include <QString>

#include <cstdint>

namespace linkterm {

// An IPv4 address (host byte order) in dotted decimal.
QString DottedAddress(std::uint32_t address);

QString PingStartLine(std::uint32_t destination);
QString PingSendFailedLine();
QString PingTimedOutLine();
// "来自 … 的回复：字节=64 " followed by the time text of the echo time.
QString PingReplyLine(std::uint32_t source, unsigned echoMs);
QString PingStatisticsLines(std::uint32_t shownAddress, int sent, int received);
// Why every send of the run will fail: no ICMP socket could be opened.
QString PingNoSocketLine(bool notPermitted, int errorCode, const QString& remedy);

QString PingAddressErrorText();
QString PingAddressErrorTitle();

} // namespace linkterm
