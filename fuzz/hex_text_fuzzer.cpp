// Request text to bytes on arbitrary input: no crash, no sanitizer report, and whatever converts
// survives the round trip through the monitor text and seals into a frame whose CRC checks.

#include "fuzz/require.h"
#include "thermocfg/link/hex_codec.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto bytes = thermocfg::GetByteArrForHexString(text, " ");
    if (bytes) {
        Require(!bytes->empty());
        Require(thermocfg::GetByteArrForHexString(thermocfg::GetHEXString(*bytes), " ") == bytes);
        const auto frame = thermocfg::SealRequest(text);
        Require(frame && frame->size() == bytes->size() + 2);
        if (frame->size() <= 32767)
            Require(thermocfg::CheckCRC(*frame, static_cast<std::int16_t>(frame->size())));
    } else {
        Require(!thermocfg::SealRequest(text));
    }

    // The same text split at other delimiters, one and two characters long.
    for (std::string_view delimiter : {",", ", "}) {
        const auto split = thermocfg::GetByteArrForHexString(text, delimiter);
        Require(!split || !split->empty());
    }
    (void)thermocfg::initArr_Long(text);
    return 0;
}
