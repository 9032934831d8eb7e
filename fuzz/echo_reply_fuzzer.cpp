// The ping tool's reply test on arbitrary datagrams, as anyone on the network can send them to a
// raw ICMP socket. Input layout: byte 0 picks the form (with or without the IPv4 header) and
// whether the expected request is taken from the datagram itself (so that most inputs reach the
// field comparisons) and whether the reply comes from the address pinged, the rest is the
// datagram.

#include "fuzz/require.h"
#include "linkterm/ping/echo_message.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    using namespace linkterm;
    const DatagramForm form = data[0] & 1 ? DatagramForm::WithIpHeader : DatagramForm::IcmpOnly;
    // An exact-size copy, so that reading past the datagram is seen by the sanitizer.
    const std::vector<std::uint8_t> datagram(data + 1, data + size);
    const std::size_t n = datagram.size();
    const std::size_t header =
        form == DatagramForm::WithIpHeader && n > 0 ? std::size_t{datagram[0] & 0x0Fu} * 4 : 0;

    ExpectedReply expected{{0x12, 0x34}, 7, 0x01020304, 0x7F000001};
    const std::uint32_t source = data[0] & 4 ? expected.pinged : 0x0A000001;
    if ((data[0] & 2) && n >= header + 12) {
        const std::uint8_t* icmp = datagram.data() + header;
        expected.identifier = {icmp[4], icmp[5]};
        expected.sequence = static_cast<std::uint16_t>(icmp[6] | icmp[7] << 8);
        expected.sendTick = std::uint32_t{icmp[8]} | std::uint32_t{icmp[9]} << 8 |
                            std::uint32_t{icmp[10]} << 16 | std::uint32_t{icmp[11]} << 24;
    }
    if (!IsReplyTo(datagram.data(), n, form, expected, source))
        return 0;
    // Whatever counts is an echo reply from the address pinged (type 0, code 0) carrying the
    // identifier and sequence of the request.
    Require(source == expected.pinged);
    if (form == DatagramForm::WithIpHeader)
        Require(n >= 20 && (datagram[0] >> 4) == 4 && header >= 20);
    Require(n >= header + 12);
    const std::uint8_t* icmp = datagram.data() + header;
    Require(icmp[0] == kEchoReplyType && icmp[1] == 0);
    Require(icmp[4] == expected.identifier[0] && icmp[5] == expected.identifier[1]);
    Require((icmp[6] | icmp[7] << 8) == expected.sequence);
    return 0;
}
