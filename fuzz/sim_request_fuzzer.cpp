// The simulated module on arbitrary line traffic: the stream is cut into frames by the frame
// assembler (the input's first byte spaces the chunks in time) and each frame is handled by
// the module. No crash, no sanitizer report, and every answer is a frame of at most 256 bytes
// whose CRC checks, addressed from the module's station (or echoing the request's, as the
// reset does).

#include "fuzz/require.h"
#include "tools/tq4802-sim/frame_assembler.h"
#include "tools/tq4802-sim/modbus_crc.h"
#include "tools/tq4802-sim/simulated_module.h"

#include <cstddef>
#include <cstdint>

using fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tq4802sim;
    if (size < 2)
        return 0;
    const std::size_t chunk = 1 + data[0] % 16;
    std::uint32_t now = 1000;
    ModuleOptions options;
    options.restartGuard = 0x55AA;
    options.resetGuard = 0xA55A;
    SimulatedModule module(ModuleConfig{}, options, now);
    FrameAssembler frames;
    for (std::size_t at = 1; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        frames.feed(Bytes(data + at, data + at + n), now);
        now += (data[at] & 0x80) ? 50 : 1; // a high bit in a chunk ends the frame before it
        while (const auto frame = frames.take(now)) {
            Require(frame->size() <= FrameAssembler::kMaxFrame);
            const std::uint8_t station = static_cast<std::uint8_t>(module.station());
            const LineFraming line{module.rate(), module.stopBitCode() != 0};
            const auto result = module.handle(*frame, line, now);
            if (!result.answer)
                continue;
            const Bytes& a = *result.answer;
            Require(a.size() >= 5 && a.size() <= 256);
            Require(a[0] == station || a[0] == (*frame)[0]);
            Require(crcIsRight(a));
        }
    }
    return 0;
}
