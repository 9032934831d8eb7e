#include "tools/tq4802ctl/module_values.h"

#include "thermocfg/module/commands.h"
#include "thermocfg/module/entry_numbers.h"
#include "thermocfg/module/lists.h"
#include "thermocfg/module/register_map.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace tq4802ctl {

namespace {

using thermocfg::Command;
using thermocfg::FieldSnapshot;

const QLocale kPoint(QLocale::C); // tenths with a point, whatever the user's locale

struct QuantityInfo {
    Quantity quantity;
    const char* suffix; // after "chN." or the whole name
    bool perChannel;
    Command read;
    std::optional<Command> write;
};

constexpr std::array<QuantityInfo, 14> kQuantities{{
    {Quantity::Temperature, "temp", true, Command::Command8, std::nullopt},
    {Quantity::Resistance, "resistance", true, Command::Command11, std::nullopt},
    {Quantity::SensorType, "type", true, Command::Command27, Command::Command26},
    {Quantity::Enable, "enable", true, Command::Command15, Command::Command16},
    {Quantity::KValue, "k", true, Command::Command9, Command::Command10},
    {Quantity::BValue, "b", true, Command::B_read, Command::B_set},
    {Quantity::ZeroOffset, "offset", true, Command::Command2, Command::Command3},
    {Quantity::ModuleTemperature, "module.temp", false, Command::Command25, std::nullopt},
    {Quantity::Id, "id", false, Command::Command58, std::nullopt},
    {Quantity::Inputs, "inputs", false, Command::Command18, std::nullopt},
    {Quantity::Station, "station", false, Command::Command20, Command::Command21},
    {Quantity::Baud, "baud", false, Command::Command7, Command::Command6},
    {Quantity::Parity, "parity", false, Command::Command57, Command::Command60},
    {Quantity::StopBits, "stopbits", false, Command::Command65, Command::Command64},
}};

const QuantityInfo& InfoOf(Quantity quantity) {
    for (const auto& info : kQuantities)
        if (info.quantity == quantity)
            return info;
    return kQuantities[0];
}

FieldSnapshot StationFields(int station, int channel) {
    FieldSnapshot fields;
    fields.Slaveaddr = QString::number(station);
    fields.CHx = channel;
    return fields;
}

std::string Request(Command command, const FieldSnapshot& fields,
                    const thermocfg::GuardValues& guards = thermocfg::DefaultGuardValues()) {
    // The fields are filled from accepted values only, so the command always builds a request.
    return thermocfg::RunCommand(command, fields, guards, kPoint).request.value_or(std::string());
}

std::int16_t Signed(std::uint16_t word) {
    return static_cast<std::int16_t>(word);
}

// The value of a decimal text times 10^decimals, when the text holds no more digits after the
// point than that (so nothing is rounded away); nullopt for a text that is not a number or
// lies beyond the 32-bit range.
enum class Exactness { Exact, TooPrecise, NotANumber, TooLarge };
Exactness ExactScaled(const QString& text, int decimals, std::int64_t& value) {
    const auto scaled = thermocfg::ScaledWholeNumber(text, decimals, kPoint);
    if (!scaled) {
        // A number too large for 32 bits is still a number: say it is out of range.
        static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+(\\.\\d*)?\\s*$"));
        return number.match(text).hasMatch() ? Exactness::TooLarge : Exactness::NotANumber;
    }
    const auto fine = thermocfg::ScaledWholeNumber(text, 3, kPoint);
    if (!fine)
        return Exactness::TooLarge;
    std::int64_t factor = 1;
    for (int i = decimals; i < 3; ++i)
        factor *= 10;
    if (*fine != static_cast<std::int64_t>(*scaled) * factor)
        return Exactness::TooPrecise;
    // Digits beyond those kept must all be zero: 999.99999999 is not 1000.
    const QString trimmed = text.trimmed();
    if (const qsizetype point = trimmed.indexOf(QLatin1Char('.')); point >= 0)
        for (const QChar digit : trimmed.mid(point + 1 + decimals))
            if (digit != QLatin1Char('0'))
                return Exactness::TooPrecise;
    value = *scaled;
    return Exactness::Exact;
}

Bilingual RangeRefusal(const QString& name, const QString& low, const QString& high) {
    return Bilingual{QStringLiteral("%1 must lie between %2 and %3"),
                     QStringLiteral("%1 的取值范围为 %2 到 %3")}
        .arg(name)
        .arg(low)
        .arg(high);
}

// A number written with at most `decimals` digits after the point, kept in units of
// 10^-decimals, accepted when it lies in [low, high] (negative values as their two's complement
// word). lowText and highText show the range as the user writes it; tooPrecise says why a text
// with more digits after the point is refused (%1 the name, %2 the text).
ParsedWrite ScaledIn(const QString& name, const QString& text, int decimals, std::int64_t low,
                     std::int64_t high, const QString& lowText, const QString& highText,
                     const Bilingual& tooPrecise) {
    std::int64_t value = 0;
    switch (ExactScaled(text, decimals, value)) {
    case Exactness::Exact:
        if (value >= low && value <= high)
            return static_cast<std::uint16_t>(value & 0xFFFF);
        [[fallthrough]];
    case Exactness::TooLarge:
        return RangeRefusal(name, lowText, highText);
    case Exactness::TooPrecise:
        return tooPrecise.arg(name).arg(text);
    case Exactness::NotANumber:
        break;
    }
    return Bilingual{QStringLiteral("%1: \"%2\" is not a number"),
                     QStringLiteral("%1: \"%2\" 不是数字")}
        .arg(name)
        .arg(text);
}

ParsedWrite WholeNumberIn(const QString& name, const QString& text, std::int64_t low,
                          std::int64_t high) {
    return ScaledIn(name, text, 0, low, high, QString::number(low), QString::number(high),
                    Bilingual{QStringLiteral("%1 takes whole numbers only, not \"%2\""),
                              QStringLiteral("%1 只能是整数，不能是 \"%2\"")});
}

ParsedWrite ChoiceRefusal(const QString& name, const QString& text, const QString& choices) {
    return Bilingual{QStringLiteral("%1 cannot be \"%2\"; choose one of: %3"),
                     QStringLiteral("%1 不能为 \"%2\"，可选: %3")}
        .arg(name)
        .arg(text)
        .arg(choices);
}

// The index of text in items (compared without case), or -1.
int IndexIn(const QStringList& items, const QString& text) {
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString SensorTypeName(std::uint16_t word) {
    std::int32_t index = thermocfg::kNoSelection;
    thermocfg::type_to_ListIndex(word, index);
    return index == thermocfg::kNoSelection ? QString() : thermocfg::SensorTypeItems()[index];
}

// The rate of a module baud code, or 0 for the codes the module lists as not supported and
// codes beyond the list.
int RateOfCode(std::uint16_t code) {
    const QStringList items = thermocfg::ModuleBaudItems();
    return code < items.size() ? items[code].toInt() : 0;
}

const QStringList& ParityJsonNames() {
    static const QStringList names{QStringLiteral("none"), QStringLiteral("odd"),
                                   QStringLiteral("even")};
    return names;
}

Bilingual UnknownCode(std::uint16_t word) {
    return Bilingual{QStringLiteral("unknown code %1"), QStringLiteral("未知代码 %1")}.arg(word);
}

} // namespace

QString ValueRef::Name() const {
    const QuantityInfo& info = InfoOf(quantity);
    const QString suffix = QString::fromLatin1(info.suffix);
    return info.perChannel ? QStringLiteral("ch%1.").arg(channel + 1) + suffix : suffix;
}

std::optional<ValueRef> ParseValueName(const QString& name) {
    static const QRegularExpression channelName(QStringLiteral("^ch([1-4])\\.([a-z]+)$"));
    const auto match = channelName.match(name);
    for (const auto& info : kQuantities) {
        if (info.perChannel && match.hasMatch() && match.captured(2) == QLatin1String(info.suffix))
            return ValueRef{info.quantity, match.captured(1).toInt() - 1};
        if (!info.perChannel && name == QLatin1String(info.suffix))
            return ValueRef{info.quantity, -1};
    }
    return std::nullopt;
}

std::vector<ValueRef> AllReadableValues() {
    std::vector<ValueRef> values;
    for (int channel = 0; channel < thermocfg::regs::kChannelCount; ++channel)
        for (const auto& info : kQuantities)
            if (info.perChannel)
                values.push_back({info.quantity, channel});
    for (const auto& info : kQuantities)
        if (!info.perChannel)
            values.push_back({info.quantity, -1});
    return values;
}

std::vector<ValueRef> ConfigurationValues() {
    std::vector<ValueRef> values;
    for (const ValueRef& value : AllReadableValues())
        if (IsWritable(value.quantity))
            values.push_back(value);
    return values;
}

bool IsWritable(Quantity quantity) {
    return InfoOf(quantity).write.has_value();
}

std::string ReadRequest(ValueRef value, int station) {
    return Request(InfoOf(value.quantity).read, StationFields(station, value.channel));
}

std::string WriteRequest(ValueRef value, std::uint16_t word, int station) {
    const QuantityInfo& info = InfoOf(value.quantity);
    if (!info.write)
        return {};
    FieldSnapshot fields = StationFields(station, value.channel);
    switch (value.quantity) {
    case Quantity::ZeroOffset:
        fields.just1 = thermocfg::TenthsText(Signed(word), kPoint);
        break;
    case Quantity::KValue:
        fields.Array_Rp = QString::number(word);
        break;
    case Quantity::BValue: // the window's entry takes the word as a signed number
        fields.Array_Bx = QString::number(Signed(word));
        break;
    case Quantity::SensorType:
        thermocfg::type_to_ListIndex(word, fields.Array_type_CH1);
        break;
    case Quantity::Enable:
        fields.CH_EN = word;
        break;
    case Quantity::Baud:
        fields.bt = word;
        break;
    case Quantity::Parity:
        fields.usart_PS = word;
        break;
    case Quantity::StopBits:
        fields.usart_stop = word;
        break;
    case Quantity::Station:
        fields.fhGPRSaddr = QString::number(word);
        break;
    default:
        return {};
    }
    return Request(*info.write, fields);
}

std::string RestartRequest(int station, const thermocfg::GuardValues& guards) {
    return Request(Command::Command59, StationFields(station, -1), guards);
}

std::string ResetRequest(int station, const thermocfg::GuardValues& guards) {
    return Request(Command::Command83, StationFields(station, -1), guards);
}

ParsedWrite ParseWriteValue(ValueRef value, const QString& typed) {
    const QString name = value.Name();
    const QString text = typed.trimmed();
    switch (value.quantity) {
    case Quantity::Station:
        return WholeNumberIn(name, text, 0, 247);
    case Quantity::KValue:
    case Quantity::BValue:
        return WholeNumberIn(name, text, 0, 65535);
    case Quantity::ZeroOffset:
        return ScaledIn(name, text, 1, -32768, 32767, QStringLiteral("-3276.8"),
                        QStringLiteral("3276.7"),
                        Bilingual{QStringLiteral("%1 is kept in tenths: \"%2\" has more than one "
                                                 "digit after the point"),
                                  QStringLiteral("%1 以 0.1 为单位: \"%2\" 的小数多于一位")});
    case Quantity::SensorType: {
        const QStringList items = thermocfg::SensorTypeItems();
        const int index = IndexIn(items, text);
        if (index >= 0) {
            std::int32_t code = 0;
            thermocfg::ListIndex_to_type(index, code);
            return static_cast<std::uint16_t>(code);
        }
        return ChoiceRefusal(name, text, items.join(QStringLiteral(", ")));
    }
    case Quantity::Enable: {
        static const QStringList on{QStringLiteral("on"), QStringLiteral("1"),
                                    QStringLiteral("true"), QStringLiteral("开启")};
        static const QStringList off{QStringLiteral("off"), QStringLiteral("0"),
                                     QStringLiteral("false"), QStringLiteral("关闭")};
        if (IndexIn(on, text) >= 0)
            return std::uint16_t{1};
        if (IndexIn(off, text) >= 0)
            return std::uint16_t{0};
        return ChoiceRefusal(name, text, QStringLiteral("on, off"));
    }
    case Quantity::Baud: {
        const QStringList items = thermocfg::ModuleBaudItems();
        QStringList rates;
        for (int code = 0; code < items.size(); ++code) {
            bool isRate = false;
            items[code].toInt(&isRate);
            if (!isRate || thermocfg::GuardModuleBaudIndex(code) != code)
                continue;
            rates << items[code];
            if (items[code] == text)
                return static_cast<std::uint16_t>(code);
        }
        if (thermocfg::GuardModuleBaudIndex(IndexIn(items, text)) != IndexIn(items, text))
            return Bilingual{QStringLiteral("%1 cannot be %2: the PC cannot use that rate"),
                             QStringLiteral("%1 不能设为 %2: PC端不支持该波特率")}
                .arg(name)
                .arg(text);
        return ChoiceRefusal(name, text, rates.join(QStringLiteral(", ")));
    }
    case Quantity::Parity: {
        const int index = IndexIn(thermocfg::ParityItems(), text);
        if (index >= 0)
            return static_cast<std::uint16_t>(index);
        return ChoiceRefusal(name, text, ParityJsonNames().join(QStringLiteral(", ")));
    }
    case Quantity::StopBits: {
        const QStringList items = thermocfg::StopBitItems(); // "1.0", "1.5", "2.0"
        for (int code = 0; code < items.size(); ++code)
            if (text == items[code] || text + QStringLiteral(".0") == items[code])
                return static_cast<std::uint16_t>(code);
        return ChoiceRefusal(name, text, QStringLiteral("1, 1.5, 2"));
    }
    default:
        break;
    }
    return Bilingual{QStringLiteral("%1 is read-only"), QStringLiteral("%1 只读")}.arg(name);
}

ShownValue Show(ValueRef value, std::uint16_t word, Language language) {
    ShownValue shown;
    const auto unknown = [&] {
        shown.text = UnknownCode(word).in(language);
        shown.json = QJsonValue::Null;
    };
    switch (value.quantity) {
    case Quantity::Temperature:
    case Quantity::ModuleTemperature:
        if (Signed(word) == thermocfg::regs::kErrorMark) {
            shown.errorMark = true;
            shown.text = Bilingual{QStringLiteral("error (-2048: sensor broken or channel off)"),
                                   QStringLiteral("错误 (-2048: 传感器断开或通道关闭)")}
                             .in(language);
            shown.json = QJsonValue::Null;
            break;
        }
        [[fallthrough]];
    case Quantity::ZeroOffset: // tenths of a degree; the zero offset has no error mark
        shown.unit = QStringLiteral("°C");
        shown.text = thermocfg::TenthsText(Signed(word), kPoint);
        shown.json = Signed(word) / 10.0;
        break;
    case Quantity::Resistance:
    case Quantity::KValue:
    case Quantity::BValue:
    case Quantity::Id:
    case Quantity::Station:
        shown.text = QString::number(word);
        shown.json = word;
        break;
    case Quantity::SensorType: {
        const QString typeName = SensorTypeName(word);
        if (typeName.isEmpty()) {
            unknown();
            break;
        }
        shown.text = typeName;
        shown.json = typeName;
        break;
    }
    case Quantity::Enable:
        if (word > 1) {
            unknown();
            break;
        }
        shown.text = (word ? Bilingual{QStringLiteral("on"), QStringLiteral("开启")}
                           : Bilingual{QStringLiteral("off"), QStringLiteral("关闭")})
                         .in(language);
        shown.json = word == 1;
        break;
    case Quantity::Inputs: {
        QStringList parts;
        QJsonArray bits;
        for (int bit = 0; bit < 4; ++bit) {
            const bool active = (word >> bit) & 1;
            parts << QStringLiteral("IN%1=%2").arg(bit + 1).arg(active ? 1 : 0);
            bits.append(active);
        }
        shown.text = parts.join(QLatin1Char(' '));
        shown.json = bits;
        break;
    }
    case Quantity::Baud: {
        const int rate = RateOfCode(word);
        if (rate == 0) {
            const QStringList items = thermocfg::ModuleBaudItems();
            shown.text = word < items.size() ? Bilingual{QStringLiteral("not supported (code %1)"),
                                                         QStringLiteral("不支持 (代码 %1)")}
                                                   .arg(word)
                                                   .in(language)
                                             : UnknownCode(word).in(language);
            shown.json = QJsonValue::Null;
            break;
        }
        shown.text = QString::number(rate);
        shown.unit = QStringLiteral("bit/s");
        shown.json = rate;
        break;
    }
    case Quantity::Parity:
        if (word >= thermocfg::ParityItems().size()) {
            unknown();
            break;
        }
        shown.text = thermocfg::ParityItems()[word];
        shown.json = ParityJsonNames()[word];
        break;
    case Quantity::StopBits:
        if (word >= thermocfg::StopBitItems().size()) {
            unknown();
            break;
        }
        shown.text = thermocfg::StopBitItems()[word];
        shown.json = shown.text.toDouble();
        break;
    }
    return shown;
}

QJsonValue ShowJson(ValueRef value, std::uint16_t word) {
    const ShownValue shown = Show(value, word, Language::English);
    QJsonObject object{{QStringLiteral("value"), shown.json},
                       {QStringLiteral("text"), shown.text},
                       {QStringLiteral("raw"), static_cast<int>(word)}};
    if (shown.errorMark)
        object.insert(QStringLiteral("error"), QStringLiteral("measurement error"));
    if (!shown.unit.isEmpty())
        object.insert(QStringLiteral("unit"), shown.unit);
    return object;
}

std::optional<QString> WriteTextOfJson(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Double: {
        const double d = json.toDouble();
        if (std::isfinite(d) && std::abs(d) < 1e9 && d == std::floor(d))
            return QString::number(static_cast<qint64>(d));
        // Every digit the number has, so that nothing is rounded before it is checked.
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    default:
        return std::nullopt;
    }
}

} // namespace tq4802ctl
