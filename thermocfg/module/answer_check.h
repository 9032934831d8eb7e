#pragma once
// Whether an answer that passed its CRC belongs to the request that was sent: the same station,
// the request's function code (or its exception form) and, for a read, the byte count of the
// one register asked for. A frame from another station, with another function or count is a
// stray frame and is never taken for a value; an exception answer is the module's refusal.

#include "thermocfg/link/hex_codec.h"

#include <QString>

#include <cstdint>

namespace thermocfg {

enum class AnswerFit {
    Fits,      // the answer the request asked for
    Exception, // the module refused the request (function code + 0x80)
    Stray,     // a frame that is not the answer to this request
};

struct AnswerVerdict {
    AnswerFit fit = AnswerFit::Stray;
    int exceptionCode = 0; // for Exception
};

// request and answer are whole frames, CRC included. Station 0 in the request (the broadcast
// address) accepts any station in the answer.
AnswerVerdict CheckAnswerAgainst(const ByteArray& request, const ByteArray& answer);

// The length of the answer that bytes begin, as far as they tell (0: not yet known).
std::size_t ExpectedAnswerLength(const ByteArray& bytes);
// The length of the answer that a request gets when the module takes it.
std::size_t AnswerLengthFor(const ByteArray& request);

// The monitor line of an exception answer: "模块拒绝：" and what the code means.
QString ExceptionMeaning(int exceptionCode);
// The monitor line of a request that got no answer in time.
inline const QString kTextNoAnswer = QStringLiteral("无应答");

// How long a request waits for its answer: 500 ms plus the time the request and its answer need
// on the line at the rate (start bit, 8 data bits, parity bit if any, stop bits).
int AnswerWaitMs(const ByteArray& request, std::int32_t baudrate, int bitsPerCharacter);
// Bits on the line per character for the main window's stop-bit and parity list positions.
int BitsPerCharacter(int stopBitIndex, int parityIndex);

} // namespace thermocfg
