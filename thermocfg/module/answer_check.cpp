#include "thermocfg/module/answer_check.h"

#include <algorithm>

namespace thermocfg {

namespace {

constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::size_t kExceptionLength = 5; // station, function | 0x80, code, CRC
constexpr std::size_t kEchoLength = 8;      // station, function, register, value or count, CRC
constexpr std::size_t kOneRegisterRead = 7; // station, 03, count 2, word, CRC
constexpr int kAnswerMarginMs = 500;

} // namespace

std::size_t ExpectedAnswerLength(const ByteArray& bytes) {
    if (bytes.size() < 2)
        return 0;
    const std::uint8_t function = bytes[1];
    if (function & kExceptionBit)
        return kExceptionLength;
    if (function == 0x03)
        return bytes.size() < 3 ? 0 : 5 + std::size_t{bytes[2]};
    return kEchoLength;
}

std::size_t AnswerLengthFor(const ByteArray& request) {
    if (request.size() >= 2 && request[1] == 0x03)
        return request.size() >= 6 ? 5 + 2 * std::size_t(request[4] << 8 | request[5])
                                   : kOneRegisterRead;
    return kEchoLength;
}

AnswerVerdict CheckAnswerAgainst(const ByteArray& request, const ByteArray& answer) {
    if (request.size() < 6 || answer.size() < kExceptionLength)
        return {};
    const bool broadcast = request[0] == 0;
    if (!broadcast && answer[0] != request[0])
        return {};
    if (answer[1] == (request[1] | kExceptionBit))
        return answer.size() == kExceptionLength ? AnswerVerdict{AnswerFit::Exception, answer[2]}
                                                 : AnswerVerdict{};
    if (answer[1] != request[1] || answer.size() != AnswerLengthFor(request))
        return {};
    if (request[1] == 0x03)
        return answer[2] + 5u == answer.size() ? AnswerVerdict{AnswerFit::Fits} : AnswerVerdict{};
    // A write is answered by the echo of its register and its value (or quantity).
    if (!std::equal(request.begin() + 1, request.begin() + 6, answer.begin() + 1))
        return {};
    return {AnswerFit::Fits};
}

QString ExceptionMeaning(int exceptionCode) {
    switch (exceptionCode) {
    case 1:
        return QStringLiteral("模块拒绝：非法功能");
    case 2:
        return QStringLiteral("模块拒绝：非法寄存器");
    case 3:
        return QStringLiteral("模块拒绝：非法数据值");
    case 4:
        return QStringLiteral("模块拒绝：设备故障");
    default:
        return QStringLiteral("模块拒绝：异常码 %1")
            .arg(exceptionCode, 2, 16, QLatin1Char('0'))
            .toUpper();
    }
}

int BitsPerCharacter(int stopBitIndex, int parityIndex) {
    return 1 + 8 + (parityIndex > 0 ? 1 : 0) + (stopBitIndex == 1 ? 2 : 1);
}

int AnswerWaitMs(const ByteArray& request, std::int32_t baudrate, int bitsPerCharacter) {
    if (baudrate <= 0)
        return kAnswerMarginMs;
    const auto bits =
        static_cast<std::int64_t>(request.size() + AnswerLengthFor(request)) * bitsPerCharacter;
    return kAnswerMarginMs + static_cast<int>((bits * 1000 + baudrate - 1) / baudrate);
}

} // namespace thermocfg
