// The answer decoder on arbitrary answers under every PendingKind. Input layout: byte 0 picks
// the kind and whether the answer gets a valid CRC appended (so that most inputs reach the
// decoding itself), bytes 1 and 2 the reset guard value, the rest is the answer.

#include "fuzz/require.h"
#include "thermocfg/module/decoder.h"
#include "thermocfg/module/lists.h"

#include <QLocale>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

using fuzzing::Require;

namespace {

constexpr std::int32_t kKinds[] = {-1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 21, 30, 31, 50, 51, 99};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    static const QLocale c(QLocale::C);
    static const QLocale german(QLocale::German, QLocale::Germany);

    const std::int32_t kind = kKinds[(data[0] >> 2) % std::size(kKinds)];
    const bool seal = data[0] & 1;
    const QLocale& locale = data[0] & 2 ? german : c;
    const auto resetGuard = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
    thermocfg::ByteArray answer(data + 3, data + size);
    if (seal) {
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        thermocfg::GetCRC(answer,
                          static_cast<std::int16_t>(std::min<std::size_t>(answer.size(), 32767)),
                          low, high);
        answer.push_back(low);
        answer.push_back(high);
    }

    const auto result = thermocfg::DecodeAnswer(kind, answer, resetGuard, locale);
    if (!result)
        return 0;
    Require(kind != -1 && answer.size() >= 3);
    Require(result->monitorEcho && result->monitorEcho->startsWith(QStringLiteral("接收: \r\n")));
    Require(result->updates.size() <= 4);
    for (const auto& update : result->updates) {
        if (update.kind == thermocfg::FieldUpdate::Kind::ListIndex)
            Require(update.index >= thermocfg::kNoSelection && update.index < 13);
        if (update.field == thermocfg::Field::bt)
            Require(update.index != 8 && update.index < 12); // the guard of the baud list
        if (update.kind == thermocfg::FieldUpdate::Kind::Text)
            Require(!update.text.isEmpty() && update.text.size() <= 7);
    }
    Require(!result->message || kind == 7);
    return 0;
}
