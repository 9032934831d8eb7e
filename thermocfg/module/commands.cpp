#include "thermocfg/module/commands.h"

#include "thermocfg/link/hex_codec.h"
#include "thermocfg/module/entry_numbers.h"
#include "thermocfg/module/lists.h"
#include "thermocfg/module/register_map.h"

#include <limits>

namespace thermocfg {

namespace {

constexpr std::int32_t kInt16Min = std::numeric_limits<std::int16_t>::min();
constexpr std::int32_t kInt16Max = std::numeric_limits<std::int16_t>::max();

std::string Tok(std::int64_t value) {
    return TwoDigitToken(static_cast<double>(value));
}

// " HH LL" of a 16-bit word: bits 15..8 and 7..0 (two's complement for negative numbers).
std::string WordTokens(std::int32_t word) {
    return " " + Tok((word >> 8) & 0xFF) + " " + Tok(word & 0xFF);
}

FieldUpdate BlankOf(Field field) {
    switch (field) {
    case Field::NtcTemp:
        return FieldUpdate::Text(field, QString());
    case Field::CH1:
    case Field::resistance:
    case Field::random_ID:
    case Field::just1:
    case Field::Array_Rp:
    case Field::Array_Bx:
    case Field::fhGPRSaddr:
        return FieldUpdate::Text(field, QStringLiteral(" "));
    case Field::Array_type_CH1:
    case Field::CH_EN:
    case Field::bt:
    case Field::usart_stop:
    case Field::usart_PS:
        return FieldUpdate::List(field, kNoSelection);
    case Field::IOIN1:
    case Field::IOIN2:
    case Field::IOIN3:
    case Field::IOIN4:
        break;
    }
    return FieldUpdate::Paint(field, kIndicatorButtonFace);
}

// One run of a command: the First actions, the checks in order (the first that fails ends the
// run with its message), the Then actions and the request.
class Run {
public:
    Run(const FieldSnapshot& fields, const QLocale& locale) : f_(fields), locale_(locale) {}

    // First and Then actions alike: a new PendingKind and the fields to blank.
    void Act(std::optional<std::int32_t> kind, std::initializer_list<Field> blanks = {}) {
        if (kind)
            out_.pendingKind = kind;
        for (Field field : blanks)
            out_.blanks.push_back(BlankOf(field));
    }

    bool Check(bool ok, const QString& message) {
        if (!ok && !out_.checkMessage)
            out_.checkMessage = message;
        return ok;
    }

    // n of the chosen channel.
    bool Channel() {
        n = IndexIfListed(f_.CHx, regs::kChannelCount);
        return Check(n != kNoSelection, kMsgChooseChannel);
    }

    // SS: the whole number of Slaveaddr, of which only the low eight bits are sent.
    bool Station() {
        const auto value = WholeNumberOf(f_.Slaveaddr, locale_);
        if (value)
            ss = Tok(*value);
        return Check(value.has_value(), kMsgBadStation);
    }

    // An entry's whole number within [min, max], scaled by 10^decimals.
    std::optional<std::int32_t> Entry(const QString& text, int decimals, std::int32_t min,
                                      std::int32_t max, const QString& message) {
        auto value = ScaledWholeNumber(text, decimals, locale_);
        if (value && (*value < min || *value > max))
            value.reset();
        Check(value.has_value(), message);
        return value;
    }
    std::optional<std::int32_t> KWord() {
        return Entry(f_.Array_Rp, 0, std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max(), kMsgBadKValue);
    }
    std::optional<std::int32_t> BWord() {
        return Entry(f_.Array_Bx, 0, kInt16Min, kInt16Max, kMsgBadBValue);
    }
    std::optional<std::int32_t> OffsetWord() {
        return Entry(f_.just1, 1, kInt16Min, kInt16Max, kMsgBadOffset);
    }
    std::optional<std::int32_t> StationValue() {
        return Entry(f_.fhGPRSaddr, 0, std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max(), kMsgBadNewStation);
    }

    // The type code of the chosen sensor type.
    bool SensorType() {
        const int index = IndexIfListed(f_.Array_type_CH1, SensorTypeItems().size());
        ListIndex_to_type(index, typeCode);
        return Check(index != kNoSelection, kMsgChooseType);
    }
    bool EnableState() {
        enable = IndexIfListed(f_.CH_EN, ChannelEnableItems().size());
        return Check(enable != kNoSelection, kMsgChooseType);
    }
    bool Chosen(int index, qsizetype itemCount, int& chosen) {
        chosen = IndexIfListed(index, itemCount);
        return Check(chosen != kNoSelection, kMsgChoose);
    }

    void Send(std::string request) { out_.request = std::move(request); }

    CommandOutcome Result() const { return out_; }

    int n = kNoSelection;
    std::string ss;
    std::int32_t typeCode = 0;
    int enable = kNoSelection;

private:
    const FieldSnapshot& f_;
    const QLocale& locale_;
    CommandOutcome out_;
};

} // namespace

CommandOutcome RunCommand(Command command, const FieldSnapshot& fields, const GuardValues& guards) {
    return RunCommand(command, fields, guards, QLocale::system());
}

CommandOutcome RunCommand(Command command, const FieldSnapshot& fields, const GuardValues& guards,
                          const QLocale& locale) {
    Run r(fields, locale);
    switch (command) {
    // Reads, function 03, one register.
    case Command::Command8:
        r.Act(2, {Field::CH1});
        if (r.Channel() && r.Station())
            r.Send(r.ss + " 03 00 " + Tok(0x28 + r.n) + " 00 01");
        break;
    case Command::Command9:
        r.Act(3, {Field::Array_Rp});
        if (r.Channel() && r.Station())
            r.Send(r.ss + " 03 06 " + Tok(0x04 + r.n) + " 00 01");
        break;
    case Command::B_read:
        r.Act(4, {Field::Array_Bx});
        if (r.Channel() && r.Station())
            r.Send(r.ss + " 03 05 " + Tok(0xF0 + r.n) + " 00 01");
        break;
    case Command::Command2:
        if (!r.Channel() || !r.Station())
            break;
        r.Act(5, {Field::just1});
        r.Send(r.ss + " 03 " + Tok((500 + r.n) >> 8) + " " + Tok((500 + r.n) & 0xFF) + " 00 01");
        break;
    case Command::Command11:
        if (!r.Channel() || !r.Station())
            break;
        r.Act(6, {Field::resistance});
        r.Send(r.ss + " 03 06 " + Tok(0x68 + r.n) + " 00 01");
        break;
    case Command::Command25:
        r.Act(8, {Field::NtcTemp});
        if (r.Station())
            r.Send(r.ss + " 03 00 20 00 01");
        break;
    case Command::Command20:
        r.Act(9, {Field::fhGPRSaddr});
        if (r.Station())
            r.Send(r.ss + " 03 00 1e 00 01");
        break;
    case Command::Command7:
        r.Act(10, {Field::bt});
        if (r.Station())
            r.Send(r.ss + " 03 00 1f 00 01");
        break;
    case Command::Command27:
        if (!r.Channel() || !r.Station())
            break;
        r.Act(20, {Field::Array_type_CH1});
        r.Send(r.ss + " 03 00 " + Tok(0xDC + r.n) + " 00 01");
        break;
    case Command::Command15:
        if (!r.Channel() || !r.Station())
            break;
        r.Act(21, {Field::CH_EN});
        r.Send(r.ss + " 03 02 " + Tok(0x58 + r.n) + " 00 01");
        break;
    case Command::Command58:
        r.Act(30, {Field::random_ID});
        if (r.Station())
            r.Send(r.ss + " 03 00 21 00 01");
        break;
    case Command::Command18:
        r.Act(31, {Field::IOIN1, Field::IOIN2, Field::IOIN3, Field::IOIN4});
        if (r.Station())
            r.Send(r.ss + " 03 00 04 00 01");
        break;
    case Command::Command65:
        r.Act(50, {Field::usart_stop});
        if (r.Station())
            r.Send(r.ss + " 03 00 22 00 01");
        break;
    case Command::Command57:
        r.Act(51, {Field::usart_PS});
        if (r.Station())
            r.Send(r.ss + " 03 00 23 00 01");
        break;

    // Single-register writes, function 06.
    case Command::Command3: {
        if (!r.Channel() || !r.Station())
            break;
        const auto word = r.OffsetWord();
        if (!word)
            break;
        r.Act(0);
        r.Send(r.ss + " 06 " + Tok((500 + r.n) >> 8) + " " + Tok((500 + r.n) & 0xFF) +
               WordTokens(*word));
        break;
    }
    case Command::Command10: {
        if (!r.Channel() || !r.Station())
            break;
        const auto word = r.KWord();
        if (!word)
            break;
        r.Act(0);
        r.Send(r.ss + " 06 06 " + Tok(0x04 + r.n) + WordTokens(*word));
        break;
    }
    case Command::B_set: {
        if (!r.Channel() || !r.Station())
            break;
        const auto word = r.BWord();
        if (!word)
            break;
        r.Act(0);
        r.Send(r.ss + " 06 05 " + Tok(0xF0 + r.n) + WordTokens(*word));
        break;
    }
    case Command::Command26:
        r.Act(0);
        if (r.Channel() && r.SensorType() && r.Station())
            r.Send(r.ss + " 06 00 " + Tok(0xDC + r.n) + " 00 " + Tok(r.typeCode));
        break;
    case Command::Command16:
        r.Act(0);
        if (r.Channel() && r.EnableState() && r.Station())
            r.Send(r.ss + " 06 02 " + Tok(0x58 + r.n) + " 00 " + Tok(r.enable));
        break;
    case Command::Command6: {
        // The list's guard never leaves "43000" selected; a snapshot taken without it gets it here.
        int code = kNoSelection;
        if (!r.Chosen(GuardModuleBaudIndex(fields.bt), ModuleBaudItems().size(), code) ||
            !r.Station())
            break;
        r.Act(0);
        r.Send(r.ss + " 06 00 1f 00 " + Tok(code));
        break;
    }
    case Command::Command64: {
        int code = kNoSelection;
        if (!r.Chosen(fields.usart_stop, StopBitItems().size(), code) || !r.Station())
            break;
        r.Act(0);
        r.Send(r.ss + " 06 00 22 00 " + Tok(code));
        break;
    }
    case Command::Command60: {
        int code = kNoSelection;
        if (!r.Chosen(fields.usart_PS, ParityItems().size(), code) || !r.Station())
            break;
        r.Act(0);
        r.Send(r.ss + " 06 00 23 00 " + Tok(code));
        break;
    }
    case Command::Command21: {
        r.Act(0);
        if (!r.Station())
            break;
        const auto v = r.StationValue();
        if (v) // quotient and remainder of a division by 256, both truncated towards zero
            r.Send(r.ss + " 06 00 1e " + Tok(*v / 256) + " " + Tok(*v % 256));
        break;
    }
    case Command::Command59:
        r.Act(0);
        if (r.Station())
            r.Send(r.ss + " 06 00 25" + WordTokens(guards.restart));
        break;
    case Command::Command83:
        r.Act(7);
        if (r.Station())
            r.Send(r.ss + " 06 01 09" + WordTokens(guards.reset));
        break;

    // Four-channel writes, function 0x10: start register, quantity 4, byte count 8, four words.
    case Command::Command12:
        r.Act(0);
        if (r.SensorType() && r.Station()) {
            const std::string t = Tok(r.typeCode);
            r.Send(r.ss + " 10 00 DC 00 04 08 00 " + t + " 00 " + t + " 00 " + t + " 00 " + t);
        }
        break;
    case Command::Command17:
        r.Act(0);
        if (r.EnableState() && r.Station()) {
            // ListIndex_to_type of an enable index 0 or 1 is the index itself.
            std::int32_t e = r.enable;
            ListIndex_to_type(r.enable, e);
            const std::string t = Tok(e);
            r.Send(r.ss + " 10 02 58 00 04 08 00 " + t + " 00 " + t + " 00 " + t + " 00 " + t);
        }
        break;
    case Command::Command13: {
        r.Act(0);
        if (!r.Station())
            break;
        if (const auto word = r.KWord()) {
            const std::string w = WordTokens(*word);
            r.Send(r.ss + " 10 06 04 00 04 08" + w + w + w + w);
        }
        break;
    }
    case Command::Command14: {
        r.Act(0);
        if (!r.Station())
            break;
        if (const auto word = r.BWord()) {
            const std::string w = WordTokens(*word);
            r.Send(r.ss + " 10 05 f0 00 04 08" + w + w + w + w);
        }
        break;
    }
    }
    return r.Result();
}

} // namespace thermocfg
