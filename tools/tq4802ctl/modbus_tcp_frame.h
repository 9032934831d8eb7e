#pragma once
// Modbus TCP as a gateway speaks it: the same requests as on the serial line, with the
// station's CRC dropped and the MBAP header in front (transaction id, protocol id 0, the
// length of what follows, unit id = the station). Answers are turned back into the serial
// form (station, function, data, CRC), so that every check and decoder of the serial path
// applies to them unchanged. Pure.

#include "thermocfg/link/hex_codec.h"
#include "tools/tq4802ctl/ctl_text.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace tq4802ctl {

using thermocfg::ByteArray;

inline constexpr std::uint16_t kModbusTcpPort = 502;
inline constexpr std::size_t kMbapHeaderLength = 7; // transaction, protocol, length, unit
inline constexpr std::size_t kMaxModbusTcpPdu = 253;

// modbus-tcp://HOST[:PORT]; HOST a name, an IPv4 address or an IPv6 address in brackets.
struct ModbusTcpAddress {
    QString host; // without brackets
    std::uint16_t port = kModbusTcpPort;
    QString Url() const; // as the user gives it, with the port
};

// Whether --port names a Modbus TCP server rather than a serial port.
bool IsModbusTcpUrl(const QString& text);
std::variant<ModbusTcpAddress, Bilingual> ParseModbusTcpUrl(const QString& text);

// The request of a sealed serial frame (station, function, data, CRC) under a transaction id.
ByteArray MbapRequest(const ByteArray& serialFrame, std::uint16_t transactionId);

// How long the answer that bytes begin is, header included: 0 while the header is not complete,
// nullopt when the header cannot begin an answer (protocol id not 0, length out of range).
std::optional<std::size_t> MbapAnswerLength(const ByteArray& bytes);
std::uint16_t MbapTransactionId(const ByteArray& answer);
// A whole answer (header and PDU) in the serial form: unit id, PDU, CRC.
ByteArray SerialFormOf(const ByteArray& answer);

} // namespace tq4802ctl
