#include "thermocfg/module/decoder.h"

#include "module_printers.h"
#include "thermocfg/module/guard_values.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using thermocfg::ByteArray;
using thermocfg::Field;
using thermocfg::FieldUpdate;

const QLocale kC(QLocale::C);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// An answer exactly as written, CRC included.
ByteArray Frame(const char* text) {
    return thermocfg::GetByteArrForHexString(text, " ").value();
}
// An answer body with its CRC appended.
ByteArray Sealed(const char* text) {
    return thermocfg::SealRequest(text).value();
}

FieldUpdate Text(Field f, const char* text) {
    return FieldUpdate::Text(f, QString::fromUtf8(text));
}
FieldUpdate Select(Field f, int index) {
    return FieldUpdate::List(f, index);
}

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

struct DecodeCase {
    const char* name;
    std::int32_t kind;
    ByteArray answer;
    std::vector<FieldUpdate> updates;
    std::optional<QString> message = std::nullopt;
    const QLocale* locale = &kC;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class Decoder : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoder, ShowsTheValueAndEchoesTheWholeAnswer) {
    const auto& c = GetParam();
    const auto result =
        thermocfg::DecodeAnswer(c.kind, c.answer, thermocfg::kDefaultResetGuard, *c.locale);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->updates, c.updates);
    EXPECT_EQ(result->message, c.message);
    EXPECT_EQ(result->monitorEcho, QStringLiteral("接收: \r\n") +
                                       QString::fromStdString(thermocfg::GetHEXString(c.answer)));
}

INSTANTIATE_TEST_SUITE_P(
    Values, Decoder,
    testing::Values(
        DecodeCase{
            "LiveTemperatureTenths", 2, Frame("01 03 02 00 EB F8 0B"), {Text(Field::CH1, "23.5")}},
        DecodeCase{"LiveTemperatureErrorMark",
                   2,
                   Frame("01 03 02 F8 00 FB 84"),
                   {Text(Field::CH1, "错误")}},
        DecodeCase{"LiveTemperatureWholeDegreesHaveNoPointZero",
                   2,
                   Sealed("01 03 02 00 E6"),
                   {Text(Field::CH1, "23")}},
        DecodeCase{"LiveTemperatureSmallestWord",
                   2,
                   Sealed("01 03 02 80 00"),
                   {Text(Field::CH1, "-3276.8")}},
        DecodeCase{"LiveTemperatureLocaleSeparator",
                   2,
                   Frame("01 03 02 00 EB F8 0B"),
                   {Text(Field::CH1, "23,5")},
                   std::nullopt,
                   &kGerman},
        DecodeCase{
            "KValueIsUnsigned", 3, Frame("01 03 02 9C 40 D0 B4"), {Text(Field::Array_Rp, "40000")}},
        DecodeCase{
            "BValueIsUnsigned", 4, Sealed("01 03 02 FF FF"), {Text(Field::Array_Bx, "65535")}},
        DecodeCase{
            "ZeroOffsetTenths", 5, Frame("01 03 02 FF FB B8 37"), {Text(Field::just1, "-0.5")}},
        DecodeCase{"ZeroOffsetHasNoErrorMark",
                   5,
                   Sealed("01 03 02 F8 00"),
                   {Text(Field::just1, "-204.8")}},
        DecodeCase{"ZeroOffsetLocaleSeparator",
                   5,
                   Frame("01 03 02 FF FB B8 37"),
                   {Text(Field::just1, "-0,5")},
                   std::nullopt,
                   &kGerman},
        DecodeCase{"Resistance", 6, Sealed("01 03 02 04 D2"), {Text(Field::resistance, "1234")}},
        DecodeCase{"ModuleTemperature", 8, Sealed("01 03 02 00 FA"), {Text(Field::NtcTemp, "25")}},
        DecodeCase{"ModuleTemperatureErrorMark",
                   8,
                   Sealed("01 03 02 F8 00"),
                   {Text(Field::NtcTemp, "错误")}},
        DecodeCase{"StationAddress", 9, Sealed("01 03 02 00 F7"), {Text(Field::fhGPRSaddr, "247")}},
        DecodeCase{"RandomId", 30, Sealed("01 03 02 FF FE"), {Text(Field::random_ID, "65534")}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Codes, Decoder,
    testing::Values(
        DecodeCase{"Baud9600", 10, Sealed("01 03 02 00 05"), {Select(Field::bt, 5)}},
        DecodeCase{"Baud43000ShowsAs9600", 10, Sealed("01 03 02 00 08"), {Select(Field::bt, 5)}},
        DecodeCase{"BaudBeyondTheList", 10, Sealed("01 03 02 00 0C"), {Select(Field::bt, -1)}},
        DecodeCase{"BaudFromByteFourOnly", 10, Sealed("01 03 02 12 0B"), {Select(Field::bt, 11)}},
        DecodeCase{"SensorTypeNtc",
                   20,
                   Frame("01 03 02 00 1F F9 8C"),
                   {Select(Field::Array_type_CH1, 12)}},
        DecodeCase{"SensorTypeMillivoltsBeforeRes",
                   20,
                   Sealed("01 03 02 00 23"),
                   {Select(Field::Array_type_CH1, 10)}},
        DecodeCase{"SensorTypeResFromByteFourOnly",
                   20,
                   Sealed("01 03 02 7F 1E"),
                   {Select(Field::Array_type_CH1, 11)}},
        DecodeCase{"SensorTypeUnknownCode",
                   20,
                   Sealed("01 03 02 00 02"),
                   {Select(Field::Array_type_CH1, -1)}},
        DecodeCase{"EnableOff", 21, Sealed("01 03 02 00 00"), {Select(Field::CH_EN, 0)}},
        DecodeCase{"EnableOn", 21, Sealed("01 03 02 00 01"), {Select(Field::CH_EN, 1)}},
        DecodeCase{"EnableKnownTypeCodeBeyondTheList",
                   21,
                   Sealed("01 03 02 00 10"),
                   {Select(Field::CH_EN, -1)}},
        DecodeCase{"EnableUnknownCode", 21, Sealed("01 03 02 00 02"), {Select(Field::CH_EN, -1)}},
        DecodeCase{
            "DigitalInputsOneAndThree",
            31,
            Frame("01 03 02 00 05 78 47"),
            {FieldUpdate::Paint(Field::IOIN1, kRed), FieldUpdate::Paint(Field::IOIN2, kBlack),
             FieldUpdate::Paint(Field::IOIN3, kRed), FieldUpdate::Paint(Field::IOIN4, kBlack)}},
        DecodeCase{
            "DigitalInputsLowFourBitsOfByteFour",
            31,
            Sealed("01 03 02 FF FA"),
            {FieldUpdate::Paint(Field::IOIN1, kBlack), FieldUpdate::Paint(Field::IOIN2, kRed),
             FieldUpdate::Paint(Field::IOIN3, kBlack), FieldUpdate::Paint(Field::IOIN4, kRed)}},
        DecodeCase{"StopBits", 50, Sealed("01 03 02 00 02"), {Select(Field::usart_stop, 2)}},
        DecodeCase{
            "StopBitsBeyondTheList", 50, Sealed("01 03 02 00 03"), {Select(Field::usart_stop, -1)}},
        DecodeCase{"Parity", 51, Sealed("01 03 02 00 01"), {Select(Field::usart_PS, 1)}},
        DecodeCase{
            "ParityBeyondTheList", 51, Sealed("01 03 02 00 FF"), {Select(Field::usart_PS, -1)}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    EchoOnly, Decoder,
    testing::Values(
        DecodeCase{"ResetEchoed", 7, Sealed("01 06 01 09 A5 5A"), {}, QStringLiteral("复位成功")},
        DecodeCase{"ResetOtherValue", 7, Sealed("01 06 01 09 5A A5"), {}},
        DecodeCase{"ResetExceptionAnswer", 7, Frame("01 86 02 C3 A1"), {}},
        DecodeCase{"AfterAWrite", 0, Sealed("01 06 00 1f 00 05"), {}},
        DecodeCase{"KindWithoutMeaning", 99, Sealed("01 03 02 00 05"), {}},
        // too short for the bytes the kind reads: the fields keep what they held
        DecodeCase{"LiveTemperatureTooShort", 2, Sealed("01 03"), {}},
        DecodeCase{"KValueTooShort", 3, Sealed("01 03"), {}},
        DecodeCase{"CodeTooShort", 20, Sealed("01 03"), {}},
        DecodeCase{"DigitalInputsTooShort", 31, Sealed("01 03"), {}},
        DecodeCase{"ResetTooShort", 7, Sealed("01 06 01"), {}},
        DecodeCase{"OneByteAndItsCrc", 2, Sealed("01"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecoderDrops, WrongCrcOrTooFewBytesShowAndEchoNothing) {
    ByteArray damaged = Frame("01 03 02 00 EB F8 0B");
    for (std::size_t crcByte : {damaged.size() - 2, damaged.size() - 1}) {
        ByteArray answer = damaged;
        answer[crcByte] ^= 0x01;
        for (std::int32_t kind : {0, 2, 7, 31})
            EXPECT_EQ(thermocfg::DecodeAnswer(kind, answer, thermocfg::kDefaultResetGuard, kC),
                      std::nullopt);
    }
    for (const ByteArray& answer : {ByteArray{}, ByteArray{0x01}, ByteArray{0xFF, 0xFF}})
        EXPECT_EQ(thermocfg::DecodeAnswer(2, answer, thermocfg::kDefaultResetGuard, kC),
                  std::nullopt);
    // two answers taken as one fail the check together
    ByteArray twice = damaged;
    twice.insert(twice.end(), damaged.begin(), damaged.end());
    EXPECT_EQ(thermocfg::DecodeAnswer(2, twice, thermocfg::kDefaultResetGuard, kC), std::nullopt);
}

TEST(DecoderDrops, NothingWhileAScanOwnsTheAnswers) {
    EXPECT_EQ(thermocfg::DecodeAnswer(-1, Frame("01 03 02 00 EB F8 0B"),
                                      thermocfg::kDefaultResetGuard, kC),
              std::nullopt);
}

TEST(DecoderReset, ChecksBytesFourAndFiveAgainstTheResetGuardInForce) {
    const ByteArray echo = Sealed("01 06 01 09 12 34");
    EXPECT_EQ(thermocfg::DecodeAnswer(7, echo, 0x1234, kC)->message, QStringLiteral("复位成功"));
    EXPECT_EQ(thermocfg::DecodeAnswer(7, echo, thermocfg::kDefaultResetGuard, kC)->message,
              std::nullopt);
    EXPECT_EQ(thermocfg::DecodeAnswer(7, echo, 0x3412, kC)->message, std::nullopt);
}

} // namespace
