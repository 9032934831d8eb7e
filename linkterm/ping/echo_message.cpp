#include "linkterm/ping/echo_message.h"

namespace linkterm {

namespace {

constexpr std::size_t kTypeOffset = 0;
constexpr std::size_t kChecksumOffset = 2;
constexpr std::size_t kIdentifierOffset = 4;
constexpr std::size_t kSequenceOffset = 6;
constexpr std::size_t kSendTickOffset = 8;
constexpr std::size_t kPayloadOffset = 12;
constexpr std::size_t kIpv4MinHeader = 20;

std::uint32_t readTick(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

} // namespace

std::array<std::uint8_t, 2> IcmpChecksum(const std::uint8_t* bytes, std::size_t n) {
    // Summed as big-endian words and returned high byte first: the one's-complement sum does
    // not depend on the byte order, as long as it is stored in the order it was taken.
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < n; i += 2)
        sum += std::uint32_t{bytes[i]} << 8 | bytes[i + 1];
    if (i < n)
        sum += std::uint32_t{bytes[i]} << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    const auto checksum = static_cast<std::uint16_t>(~sum);
    return {static_cast<std::uint8_t>(checksum >> 8), static_cast<std::uint8_t>(checksum)};
}

EchoIdentifier IdentifierOfProcess(std::uint32_t processId) {
    return {static_cast<std::uint8_t>(processId), static_cast<std::uint8_t>(processId >> 8)};
}

EchoRequest BuildEchoRequest(EchoIdentifier identifier) {
    EchoRequest r{};
    r[kTypeOffset] = kEchoRequestType;
    r[kIdentifierOffset] = identifier[0];
    r[kIdentifierOffset + 1] = identifier[1];
    for (std::size_t i = kPayloadOffset; i < r.size(); ++i)
        r[i] = kEchoPayloadByte;
    return r;
}

void StampEchoRequest(EchoRequest& request, std::uint16_t sequence, platform::Tick sendTick) {
    request[kChecksumOffset] = 0;
    request[kChecksumOffset + 1] = 0;
    request[kSequenceOffset] = static_cast<std::uint8_t>(sequence);
    request[kSequenceOffset + 1] = static_cast<std::uint8_t>(sequence >> 8);
    for (int i = 0; i < 4; ++i)
        request[kSendTickOffset + i] = static_cast<std::uint8_t>(sendTick >> (8 * i));
    const auto checksum = IcmpChecksum(request.data(), request.size());
    request[kChecksumOffset] = checksum[0];
    request[kChecksumOffset + 1] = checksum[1];
}

bool IsReplyTo(const std::uint8_t* datagram, std::size_t size, DatagramForm form,
               const ExpectedReply& expected, std::uint32_t source) {
    if (source != expected.pinged)
        return false;
    std::size_t start = 0;
    if (form == DatagramForm::WithIpHeader) {
        // The header's own length field: options may make it longer than 20 bytes.
        if (size < kIpv4MinHeader || (datagram[0] >> 4) != 4)
            return false;
        start = std::size_t{datagram[0] & 0x0Fu} * 4;
        if (start < kIpv4MinHeader)
            return false;
    }
    if (size < start + kPayloadOffset)
        return false;
    const std::uint8_t* icmp = datagram + start;
    // The checksum over the whole message, its own field included, sums to zero when intact.
    const std::array<std::uint8_t, 2> zero{0, 0};
    return icmp[kTypeOffset] == kEchoReplyType && icmp[kTypeOffset + 1] == 0 &&
           IcmpChecksum(icmp, size - start) == zero &&
           icmp[kIdentifierOffset] == expected.identifier[0] &&
           icmp[kIdentifierOffset + 1] == expected.identifier[1] &&
           icmp[kSequenceOffset] == static_cast<std::uint8_t>(expected.sequence) &&
           icmp[kSequenceOffset + 1] == static_cast<std::uint8_t>(expected.sequence >> 8) &&
           readTick(icmp + kSendTickOffset) == expected.sendTick;
}

} // namespace linkterm
