#pragma once
// The ping tool's ICMP echo request and the test that a datagram is the reply to it.
//
// Request, 44 bytes, multi-byte fields least significant byte first:
//   0 type 8 | 1 code 0 | 2-3 checksum | 4-5 identifier | 6-7 sequence | 8-11 send tick |
//   12-43 payload of 0x45

#include "platform/clock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace linkterm {

inline constexpr std::size_t kEchoRequestSize = 44;
inline constexpr std::uint8_t kEchoRequestType = 8;
inline constexpr std::uint8_t kEchoReplyType = 0;
inline constexpr std::uint8_t kEchoPayloadByte = 0x45;

using EchoRequest = std::array<std::uint8_t, kEchoRequestSize>;
using EchoIdentifier = std::array<std::uint8_t, 2>; // as the bytes 4 and 5 of the message

// The Internet checksum (RFC 1071) of n bytes: the one's-complement sum of the 16-bit words
// (a last odd byte added on its own), carries folded back, complemented. The result is stored
// in the same byte order in which the words were taken, so it is returned as those two bytes.
std::array<std::uint8_t, 2> IcmpChecksum(const std::uint8_t* bytes, std::size_t n);

// The low 16 bits of the process number, least significant byte first.
EchoIdentifier IdentifierOfProcess(std::uint32_t processId);

// A fresh request with the given identifier, sequence 0, send tick 0 and checksum 0.
EchoRequest BuildEchoRequest(EchoIdentifier identifier);
// Renews sequence and send tick, then the checksum over all 44 bytes.
void StampEchoRequest(EchoRequest& request, std::uint16_t sequence, platform::Tick sendTick);

// How a datagram reaches the tool: behind its IPv4 header (raw socket) or as the bare ICMP
// message (datagram socket).
enum class DatagramForm { WithIpHeader, IcmpOnly };

struct ExpectedReply {
    EchoIdentifier identifier{};
    std::uint16_t sequence = 0;
    platform::Tick sendTick = 0;
    std::uint32_t pinged = 0; // the address the request went to, host byte order
};

// True when the datagram, received from source, is the echo reply to the request described:
// from the address pinged, type 0 and code 0, a valid checksum, the identifier, the sequence and
// the send tick of that request. Our own request looped back, replies to other programs or to an
// earlier pass, a reply from another address or with a broken checksum (forged or damaged), and
// every other ICMP message are not.
bool IsReplyTo(const std::uint8_t* datagram, std::size_t size, DatagramForm form,
               const ExpectedReply& expected, std::uint32_t source);

} // namespace linkterm
