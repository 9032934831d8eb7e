/*
 * Turns one answer of the module into the changes the window makes. DecodeAnswer first drops
 * answers that arrive during a scan or fail the length or CRC check, then wraps the bytes in
 * Answer, which reads fixed positions and reports a missing byte as nullopt. The switch on
 * PendingKind picks the field and the conversion, and small lambdas append the updates to the
 * result. The monitor echo is added after the switch, so an answer that fills no field is still
 * echoed.
 */
#include "thermocfg/module/decoder.h"

#include "thermocfg/module/entry_numbers.h"
#include "thermocfg/module/lists.h"
#include "thermocfg/module/register_map.h"

#include <limits>

namespace thermocfg {

namespace {

// Values at the fixed positions of an answer; each is absent when the answer is too short.
class Answer {
public:
    explicit Answer(const ByteArray& bytes) : b_(bytes) {}

    std::optional<std::uint8_t> Byte(std::size_t position) const {
        if (position >= b_.size())
            return std::nullopt;
        return b_[position];
    }
    // Byte 3 high, byte 4 low.
    std::optional<std::int32_t> UnsignedWord() const {
        // Bytes 3 and 4 are both read, so five bytes are the least that will do.
        if (b_.size() < 5)
            return std::nullopt;
        // The sum is formed in int and covers 0..65535: bytes 0x01 and 0x2C give 1 * 256 + 44 =
        // 300.
        return b_[3] * 256 + b_[4];
    }
    std::optional<std::int32_t> SignedWord() const {
        if (b_.size() < 5)
            return std::nullopt;
        // A float holds every 16-bit whole number exactly, so such a value survives the way
        // through it and back to an integer.
        float nums = 0;
        byte_to_Integer(nums, b_[3], b_[4]);
        return static_cast<std::int32_t>(nums);
    }
    // Byte 4 alone; byte 3 is not looked at.
    std::optional<int> Code() const {
        const auto byte = Byte(4);
        if (!byte)
            return std::nullopt;
        return *byte;
    }

private:
    // Only a reference is kept, so the answer's bytes must outlive this object.
    const ByteArray& b_;
};

} // namespace

std::optional<DecodeResult> DecodeAnswer(std::int32_t PendingKind, const ByteArray& answer,
                                         std::uint16_t resetGuardValue) {
    return DecodeAnswer(PendingKind, answer, resetGuardValue, QLocale::system());
}

std::optional<DecodeResult> DecodeAnswer(std::int32_t PendingKind, const ByteArray& answer,
                                         std::uint16_t resetGuardValue, const QLocale& locale) {
    // While a scan owns the answers (-1) nothing is decoded or echoed.
    if (PendingKind == -1)
        return std::nullopt;
    // Only the CRC decides whether an answer is decoded; station, function and byte count are
    // not compared with the request.
    if (answer.size() < 3 ||
        answer.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()) ||
        !CheckCRC(answer, static_cast<std::int16_t>(answer.size())))
        return std::nullopt;

    // From here on the CRC matches, but the answer may still be too short for its value; the
    // lambdas then add no update and the field stays as it is.
    DecodeResult result;
    const Answer a(answer);
    const auto text = [&](Field field, const std::optional<std::int32_t>& value) {
        if (value)
            result.updates.push_back(FieldUpdate::Text(field, QString::number(*value)));
    };
    // The error mark is compared with the raw tenths, before any formatting, and only for callers
    // that pass errorMark.
    const auto temperature = [&](Field field, const std::optional<std::int32_t>& tenths,
                                 bool errorMark) {
        if (!tenths)
            return;
        result.updates.push_back(FieldUpdate::Text(field, errorMark && *tenths == regs::kErrorMark
                                                              ? kTextMeasurementError
                                                              : TenthsText(*tenths, locale)));
    };
    // A missing index adds no update, while an index outside the list adds one that clears the
    // selection.
    const auto select = [&](Field field, const std::optional<int>& index, qsizetype itemCount) {
        if (index)
            result.updates.push_back(FieldUpdate::List(field, IndexIfListed(*index, itemCount)));
    };
    // Keeps two failures apart: no byte 4 gives nullopt, an unknown code gives kNoSelection. Code
    // 0x23 gives index 10.
    const auto typeIndex = [&]() -> std::optional<int> {
        const auto code = a.Code();
        if (!code)
            return std::nullopt;
        std::int32_t index = kNoSelection;
        type_to_ListIndex(*code, index);
        return index;
    };

    switch (PendingKind) {
    case 2:
        temperature(Field::CH1, a.SignedWord(), true);
        break;
    case 3:
        text(Field::Array_Rp, a.UnsignedWord());
        break;
    case 4:
        text(Field::Array_Bx, a.UnsignedWord());
        break;
    case 5: // no error mark for the zero offset
        temperature(Field::just1, a.SignedWord(), false);
        break;
    case 6:
        text(Field::resistance, a.UnsignedWord());
        break;
    case 7: {
        // The module echoes the reset request: bytes 4 and 5 hold the reset guard value.
        const auto high = a.Byte(4);
        const auto low = a.Byte(5);
        // With a guard of 0xA55A, byte 4 must be 0xA5 and byte 5 must be 0x5A. Any other answer
        // sets no message but is still echoed.
        if (high && low && *high == resetGuardValue >> 8 && *low == (resetGuardValue & 0xFF))
            result.message = kMsgResetDone;
        break;
    }
    case 8:
        temperature(Field::NtcTemp, a.SignedWord(), true);
        break;
    case 9:
        text(Field::fhGPRSaddr, a.UnsignedWord());
        break;
    case 10: {
        const auto code = a.Code();
        // The guard runs before the list check, so code 8 selects index 5, and a code of 12 or
        // more clears the selection.
        select(Field::bt, code ? std::optional<int>(GuardModuleBaudIndex(*code)) : std::nullopt,
               ModuleBaudItems().size());
        break;
    }
    case 20:
        select(Field::Array_type_CH1, typeIndex(), SensorTypeItems().size());
        break;
    case 21:
        // The code goes through the sensor type table here too. Codes 0 and 1 map to themselves;
        // 0x10 maps to index 2, which this two-item list lacks, so the selection is cleared.
        select(Field::CH_EN, typeIndex(), ChannelEnableItems().size());
        break;
    case 30:
        text(Field::random_ID, a.UnsignedWord());
        break;
    case 31:
        // Bit 0 belongs to IOIN1 and bit 3 to IOIN4. Code 0x05 paints IOIN1 and IOIN3 active and
        // the other two inactive; higher bits are ignored.
        if (const auto code = a.Code()) {
            const Field indicators[] = {Field::IOIN1, Field::IOIN2, Field::IOIN3, Field::IOIN4};
            for (int bit = 0; bit < 4; ++bit)
                result.updates.push_back(FieldUpdate::Paint(
                    indicators[bit], (*code >> bit) & 1 ? kIndicatorActive : kIndicatorInactive));
        }
        break;
    case 50:
        select(Field::usart_stop, a.Code(), StopBitItems().size());
        break;
    case 51:
        select(Field::usart_PS, a.Code(), ParityItems().size());
        break;
    default: // 0 after a write, or a kind without a meaning: only the echo
        break;
    }

    result.monitorEcho =
        QStringLiteral("接收: \r\n") + QString::fromLatin1(GetHEXString(answer).c_str());
    return result;
}

} // namespace thermocfg
