// Modbus TCP on arbitrary network traffic, both ends: the stream is cut into requests as the
// simulator's listener cuts it and each one is answered by the module; the same bytes are
// cut into answers as tq4802ctl cuts them. No crash, no sanitizer report; every answer the
// simulator sends is one whole answer to tq4802ctl, under the request's transaction id, and
// turns back into the module's serial answer with a right CRC.

#include "fuzz/require.h"
#include "tools/tq4802-sim/mbap_codec.h"
#include "tools/tq4802-sim/simulated_module.h"
#include "tools/tq4802ctl/modbus_tcp_frame.h"
#include "tools/tq4802ctl/module_link.h"

#include <cstddef>
#include <cstdint>

using fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tq4802sim;
    std::uint32_t now = 1000;
    ModuleOptions options;
    options.restartGuard = 0x55AA;
    options.resetGuard = 0xA55A;
    SimulatedModule module(ModuleConfig{}, options, now);

    // The simulator's side: requests in, answers out.
    Bytes pending(data, data + size);
    for (;;) {
        const auto length = mbapRequestLength(pending);
        if (!length || *length == 0 || pending.size() < *length)
            break;
        const Bytes request(pending.begin(),
                            pending.begin() + static_cast<std::ptrdiff_t>(*length));
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(*length));
        const Bytes frame = serialFrameOfMbap(request);
        Require(crcIsRight(frame) && frame.size() == request.size() - 6 + 2);
        const LineFraming line{module.rate(), module.stopBitCode() != 0};
        const auto result = module.handle(frame, line, now += 10);
        if (!result.answer)
            continue;
        const Bytes answer = mbapOfSerialAnswer(*result.answer, request);
        Require(tq4802ctl::MbapAnswerLength(answer) == answer.size());
        Require(tq4802ctl::MbapTransactionId(answer) == (request[0] << 8 | request[1]));
        Require(tq4802ctl::SerialFormOf(answer) == *result.answer);
    }

    // tq4802ctl's side: the same bytes as answers to a read.
    const tq4802ctl::ByteArray read = thermocfg::SealRequest("01 03 00 29 00 01").value();
    tq4802ctl::ByteArray answers(data, data + size);
    for (;;) {
        const auto length = tq4802ctl::MbapAnswerLength(answers);
        if (!length || *length == 0 || answers.size() < *length)
            break;
        const tq4802ctl::ByteArray answer(answers.begin(),
                                          answers.begin() + static_cast<std::ptrdiff_t>(*length));
        answers.erase(answers.begin(), answers.begin() + static_cast<std::ptrdiff_t>(*length));
        const tq4802ctl::ByteArray frame = tq4802ctl::SerialFormOf(answer);
        Require(frame.size() == answer.size() - 6 + 2);
        Require(thermocfg::CheckCRC(frame, static_cast<std::int16_t>(frame.size())));
        tq4802ctl::MatchAnswer(read, frame);
    }
    return 0;
}
