// The command line's values: names, what a write accepts (never wrapping), how a word is shown,
// and that a shown value written back gives the same word.

#include "thermocfg/link/hex_codec.h"
#include "tools/tq4802ctl/csv_text.h"
#include "tools/tq4802ctl/module_values.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using tq4802ctl::Bilingual;
using tq4802ctl::Language;
using tq4802ctl::ParseValueName;
using tq4802ctl::ParseWriteValue;
using tq4802ctl::Quantity;
using tq4802ctl::ValueRef;

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. A name that fails to parse is reported, and the Id value stands in so
// that the caller can go on.
ValueRef Named(const char* name) {
    const auto value = ParseValueName(QString::fromUtf8(name));
    EXPECT_TRUE(value) << name;
    return value.value_or(ValueRef{Quantity::Id});
}

TEST(ValueNames, EveryReadableNameParsesBackToItselfAndOthersAreUnknown) {
    const auto all = tq4802ctl::AllReadableValues();
    // Four channels with seven values each and seven values of the module itself make 35. A new
    // readable value must change this sum.
    ASSERT_EQ(all.size(), 4u * 7u + 7u);
    for (const ValueRef& value : all) {
        const auto parsed = ParseValueName(value.Name());
        ASSERT_TRUE(parsed) << value.Name().toStdString();
        EXPECT_EQ(*parsed, value);
    }
    // The first and last names pin the order of the list: channel 1 leads and the module's serial
    // settings close it.
    EXPECT_EQ(all.front().Name(), QStringLiteral("ch1.temp"));
    EXPECT_EQ(all.back().Name(), QStringLiteral("stopbits"));
    // Names must match exactly: upper case, a leading space, a channel outside 1 to 4 and a bare
    // "module" or "temp" are all refused.
    for (const char* bad : {"ch0.temp", "ch5.k", "ch1.kk", "CH1.temp", "ch1.", "temp", "module",
                            "ch1.module.temp", " id", ""})
        EXPECT_FALSE(ParseValueName(QString::fromUtf8(bad))) << bad;
}

struct WriteCase {
    const char* name;
    const char* typed;
    // An optional keeps a refusal apart from the valid word 0, which "ch1.enable=0" and
    // "parity=NONE" give.
    std::optional<std::uint16_t> word; // nullopt: refused
};

TEST(WriteValues, AcceptedValuesGiveTheirWordAndOthersAreRefusedNotWrapped) {
    // Offsets are stored as signed tenths: "-0.5" is -5, which as 16 bits is 0xFFFB, and "-3276.8"
    // is -32768, or 0x8000. "12.50" is exactly 125 tenths, but "12.25" falls between two steps and
    // is refused instead of rounded. "65536" would wrap to 0 if cut to 16 bits. Sensor types go by
    // label, so "31" is refused although NTC has that very code.
    const WriteCase cases[] = {
        {"station", "0", 0},
        {"station", "247", 247},
        {"station", "248", {}},
        {"station", "256", {}},
        {"station", "-1", {}},
        {"station", "1.5", {}},
        {"ch1.k", "0", 0},
        {"ch1.k", "65535", 65535},
        {"ch1.k", "65536", {}},
        {"ch1.k", "99999999999", {}},
        {"ch1.k", "1000.5", {}},
        {"ch1.k", "1000.0", 1000},
        {"ch1.k", "abc", {}},
        {"ch1.k", "", {}},
        {"ch2.b", "40000", 40000},
        {"ch2.b", "-1", {}},
        {"ch3.offset", "-0.5", 0xFFFB},
        {"ch3.offset", "1.2", 12},
        {"ch3.offset", "3276.7", 32767},
        {"ch3.offset", "-3276.8", 0x8000},
        {"ch3.offset", "3276.8", {}},
        {"ch3.offset", "12.25", {}},
        {"ch3.offset", "12.50", 125},
        {"ch3.offset", "1,5", {}},
        {"ch4.type", "NTC", 0x1F},
        {"ch4.type", "ntc", 0x1F},
        {"ch4.type", "+-100mV", 0x23},
        {"ch4.type", "31", {}},
        {"ch4.type", "PT10", {}},
        {"ch1.enable", "on", 1},
        {"ch1.enable", "开启", 1},
        {"ch1.enable", "0", 0},
        {"ch1.enable", "2", {}},
        {"baud", "9600", 5},
        {"baud", "115200", 11},
        {"baud", "1200", 2},
        {"baud", "43000", {}},
        {"baud", "300", {}},
        {"baud", "不支持", {}},
        {"parity", "even", 2},
        {"parity", "NONE", 0},
        {"parity", "mark", {}},
        {"stopbits", "1", 0},
        {"stopbits", "1.5", 1},
        {"stopbits", "2.0", 2},
        {"stopbits", "3", {}},
        {"ch1.temp", "20", {}},
    };
    for (const WriteCase& c : cases) {
        const auto parsed = ParseWriteValue(Named(c.name), QString::fromUtf8(c.typed));
        const std::string what = std::string(c.name) + "=" + c.typed;
        if (c.word) {
            ASSERT_TRUE(std::holds_alternative<std::uint16_t>(parsed)) << what;
            EXPECT_EQ(std::get<std::uint16_t>(parsed), *c.word) << what;
        } else {
            // A refusal is the variant's other alternative and carries its reason in both
            // languages.
            ASSERT_TRUE(std::holds_alternative<Bilingual>(parsed)) << what;
            const Bilingual& refusal = std::get<Bilingual>(parsed);
            // The English reason must repeat the value's name, so that a user who writes several
            // values can tell which one was refused.
            EXPECT_TRUE(refusal.en.contains(QString::fromUtf8(c.name))) << what;
            EXPECT_FALSE(refusal.zh.isEmpty()) << what;
            // Catches a message whose English text was merely copied into the Chinese field.
            EXPECT_NE(refusal.zh, refusal.en) << what;
        }
    }
}

TEST(WriteValues, RangeRefusalsNameTheRangeInBothLanguages) {
    // std::get throws if 248 were accepted, so the test fails here instead of comparing texts.
    const auto refusal = std::get<Bilingual>(ParseWriteValue(Named("station"), "248"));
    EXPECT_EQ(refusal.in(Language::English), QStringLiteral("station must lie between 0 and 247"));
    EXPECT_EQ(refusal.in(Language::Chinese), QStringLiteral("station 的取值范围为 0 到 247"));
}

// Pins register addresses, byte order and argument order. Station 17 appears as 11, and 1000 as 03
// E8 with the high byte first. The restart and reset rows pass the same pair of words: restart
// must send the first, 0x1234, and reset the second, 0xABCD, so a swap would show.
TEST(Requests, AreTheWindowsFramesForTheSameValues) {
    struct Case {
        std::string request;
        const char* frame; // before the CRC
    };
    const Case cases[] = {
        {tq4802ctl::ReadRequest(Named("ch2.temp"), 1), "01 03 00 29 00 01"},
        {tq4802ctl::ReadRequest(Named("ch3.offset"), 1), "01 03 01 F6 00 01"},
        {tq4802ctl::WriteRequest(Named("ch4.k"), 1000, 17), "11 06 06 07 03 E8"},
        {tq4802ctl::WriteRequest(Named("ch3.offset"), 0xFFFB, 1), "01 06 01 F6 FF FB"},
        {tq4802ctl::WriteRequest(Named("ch1.b"), 40000, 1), "01 06 05 F0 9C 40"},
        {tq4802ctl::WriteRequest(Named("ch1.type"), 0x1F, 2), "02 06 00 DC 00 1F"},
        {tq4802ctl::WriteRequest(Named("station"), 247, 1), "01 06 00 1E 00 F7"},
        {tq4802ctl::WriteRequest(Named("baud"), 11, 1), "01 06 00 1F 00 0B"},
        {tq4802ctl::RestartRequest(1, {0x1234, 0xABCD}), "01 06 00 25 12 34"},
        {tq4802ctl::ResetRequest(0, {0x1234, 0xABCD}), "00 06 01 09 AB CD"},
    };
    for (const Case& c : cases) {
        // The request is hex text without its CRC. Parsing it and printing it again proves that it
        // is valid hex and gives it the same spelling as the expected frame.
        const auto bytes = thermocfg::GetByteArrForHexString(c.request);
        ASSERT_TRUE(bytes) << c.request;
        EXPECT_EQ(thermocfg::GetHEXString(*bytes), c.frame);
    }
}

TEST(Shown, ValuesReadAsTheWindowShowsThemWithTheErrorMarkNamed) {
    struct Case {
        const char* name;
        std::uint16_t word;
        const char* text;
        // Null stands for a word without a usable value, such as the error mark or an unknown
        // code, so that a script cannot take it for a reading.
        QJsonValue json;
    };
    // 0xF800 is -2048 as a signed word. For a temperature it is the error mark, but for an offset
    // it is a plain -204.8, so the meaning depends on the quantity and not on the word alone.
    // Inputs are read from the lowest bit up: 5 is binary 0101, which sets IN1 and IN3.
    const Case cases[] = {
        {"ch1.temp", 235, "23.5", 23.5},
        {"ch1.temp", 230, "23", 23.0},
        {"ch1.temp", 0xFFFB, "-0.5", -0.5},
        {"module.temp", 0xF800, "error (-2048: sensor broken or channel off)", QJsonValue::Null},
        {"ch1.offset", 0xF800, "-204.8", -204.8}, // no error mark for the zero offset
        {"ch1.k", 40000, "40000", 40000},
        {"ch1.type", 0x1F, "NTC", QStringLiteral("NTC")},
        {"ch1.type", 0x02, "unknown code 2", QJsonValue::Null},
        {"ch1.enable", 1, "on", true},
        {"baud", 8, "43000", 43000}, // the module's own rate, not the window's 9600 guard
        {"baud", 0, "not supported (code 0)", QJsonValue::Null},
        {"parity", 2, "EVEN", QStringLiteral("even")},
        {"stopbits", 1, "1.5", 1.5},
        {"inputs", 5, "IN1=1 IN2=0 IN3=1 IN4=0", QJsonArray{true, false, true, false}},
    };
    for (const Case& c : cases) {
        const auto shown = tq4802ctl::Show(Named(c.name), c.word, Language::English);
        EXPECT_EQ(shown.text, QString::fromUtf8(c.text)) << c.name << " " << c.word;
        EXPECT_EQ(shown.json, c.json) << c.name << " " << c.word;
    }
    EXPECT_TRUE(tq4802ctl::Show(Named("ch2.temp"), 0xF800, Language::Chinese)
                    .text.startsWith(QStringLiteral("错误")));
    EXPECT_EQ(tq4802ctl::Show(Named("ch2.enable"), 0, Language::Chinese).text,
              QStringLiteral("关闭"));
}

// Ties Show, WriteTextOfJson and ParseWriteValue together: what one prints the others must accept
// without loss. For an offset, word 65534 is -2 tenths, is shown as -0.2 and must parse back to
// 65534.
TEST(Shown, EveryShownConfigurationValueWritesBackAsTheSameWord) {
    for (const ValueRef& value : tq4802ctl::ConfigurationValues()) {
        // The counter is wider than a word on purpose: a 16-bit one could never exceed 0xFFFF, so
        // the loop would not end. Steps of 7 run from 0 to 65534.
        for (std::uint32_t word = 0; word <= 0xFFFF; word += 7) {
            const auto shown =
                tq4802ctl::Show(value, static_cast<std::uint16_t>(word), Language::English);
            // Starts from the JSON value and not from the display text, which may hold a sentence
            // such as "unknown code 2".
            const auto text = tq4802ctl::WriteTextOfJson(shown.json);
            if (!text)
                continue; // an unknown code has no value to write
            const auto parsed = ParseWriteValue(value, *text);
            // Show does not limit the station, but a write does: 245 is the last step that must
            // come back, and 252 is skipped.
            if (value.quantity == Quantity::Station && word > 247)
                continue; // shown as read, refused as a station to set
            if (value.quantity == Quantity::Baud && word == 8)
                continue; // 43000: shown, but the PC cannot use it
            ASSERT_TRUE(std::holds_alternative<std::uint16_t>(parsed))
                << value.Name().toStdString() << " " << word << " " << text->toStdString();
            EXPECT_EQ(std::get<std::uint16_t>(parsed), word) << value.Name().toStdString();
        }
    }
}

} // namespace

namespace tq4802ctl {

// A CSV column of tenths writes every value with one decimal: "23.0" beside "23.1".
TEST(CsvText, TenthsAlwaysCarryOneDecimal) {
    // Negative entries become two's complement words in the cast below, so -5 is passed as 0xFFFB
    // and must be read as signed again. It is also the case where the whole part is 0, so the
    // minus sign cannot come from that part. The last two rows are the ends of the signed 16-bit
    // range.
    const std::pair<int, const char*> cases[] = {
        {230, "23.0"},   {231, "23.1"},     {0, "0.0"},        {-5, "-0.5"},
        {-230, "-23.0"}, {-2047, "-204.7"}, {32767, "3276.7"}, {-32768, "-3276.8"},
    };
    for (const auto& [tenths, text] : cases)
        EXPECT_EQ(CsvTenths(static_cast<std::uint16_t>(tenths)), QString::fromLatin1(text))
            << tenths;
}

} // namespace tq4802ctl
