/*
 * Cuts Modbus TCP requests out of a byte stream and swaps the MBAP framing for the serial one and
 * back, keeping no state between calls.
 */
#include "tools/tq4802-sim/mbap_codec.h"

namespace tq4802sim {

namespace {
constexpr std::size_t kMaxPdu = 253;
}

std::optional<std::size_t> mbapRequestLength(const Bytes& bytes) {
    if (bytes.size() < kMbapHeader)
        return 0;
    if (bytes[2] != 0 || bytes[3] != 0)
        return std::nullopt;
    const std::size_t length = std::size_t{bytes[4]} << 8 | bytes[5];
    // The length counts the unit id, so 2 is a bare function code; a read request has 6 and gives
    // 12 bytes in all.
    if (length < 2 || length > 1 + kMaxPdu)
        return std::nullopt;
    return 6 + length;
}

Bytes serialFrameOfMbap(const Bytes& request) {
    if (request.size() <= 6)
        return {};
    return withCrc(Bytes(request.begin() + 6, request.end()));
}

Bytes mbapOfSerialAnswer(const Bytes& answer, const Bytes& request) {
    if (answer.size() < 4 || request.size() < 2)
        return {};
    // Leaves out the CRC: a 7-byte serial answer has 5 bytes here and becomes 11.
    const std::size_t unitAndPdu = answer.size() - 2;
    Bytes out;
    out.reserve(6 + unitAndPdu);
    out.push_back(request[0]); // the request's transaction id
    out.push_back(request[1]);
    for (const unsigned field : {0u, static_cast<unsigned>(unitAndPdu)}) {
        out.push_back(static_cast<std::uint8_t>(field >> 8));
        out.push_back(static_cast<std::uint8_t>(field & 0xFF));
    }
    for (std::size_t i = 0; i < unitAndPdu; ++i)
        out.push_back(answer[i]);
    return out;
}

} // namespace tq4802sim
