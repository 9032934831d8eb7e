/*
 * Checks the text and byte helpers around the serial frames: hex text to bytes and back, the CRC,
 * sealing of requests, decimal lists, signed register words and two-digit tokens. The two list
 * parsers answer with nullopt when a part of the text is bad, instead of with a partial result, so
 * the tests compare the whole optional. Sealing joins two of the helpers: it turns the text into
 * bytes and appends the CRC that CheckCRC then accepts.
 */
#include "thermocfg/link/hex_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using thermocfg::ByteArray;

namespace {

struct HexTextCase {
    const char* text;
    // Empty when the text must be refused, which is not the same as an array without bytes.
    std::optional<ByteArray> bytes;
};

class HexTextToBytes : public testing::TestWithParam<HexTextCase> {};

TEST_P(HexTextToBytes, ConvertsWholeTextOrFailsAsAWhole) {
    const auto& c = GetParam();
    EXPECT_EQ(thermocfg::GetByteArrForHexString(c.text, " "), c.bytes)
        << "text: '" << c.text << "'";
}

// A token is judged by its value, not its length: 3 and 00FF pass, while 100 is 256 and fails the
// whole text.
INSTANTIATE_TEST_SUITE_P(
    Grammar, HexTextToBytes,
    testing::Values(
        HexTextCase{"01 03 00 20 00 01", ByteArray{0x01, 0x03, 0x00, 0x20, 0x00, 0x01}},
        // spaces at both ends are dropped
        HexTextCase{"  01 03 00 20 00 01 ", ByteArray{0x01, 0x03, 0x00, 0x20, 0x00, 0x01}},
        HexTextCase{"01 3", ByteArray{0x01, 0x03}}, HexTextCase{"00FF", ByteArray{0xFF}},
        HexTextCase{"0a ff", ByteArray{0x0A, 0xFF}}, HexTextCase{"0A FF", ByteArray{0x0A, 0xFF}},
        HexTextCase{"dc 1e F0", ByteArray{0xDC, 0x1E, 0xF0}},
        // failures: two spaces, non-hex, above 0xFF, no token, other white space, prefixes
        HexTextCase{"01  03", std::nullopt}, HexTextCase{"01 0G", std::nullopt},
        HexTextCase{"100", std::nullopt}, HexTextCase{"01 100", std::nullopt},
        HexTextCase{"", std::nullopt}, HexTextCase{"   ", std::nullopt},
        HexTextCase{"\t01 03", std::nullopt}, HexTextCase{"01 03\r\n", std::nullopt},
        HexTextCase{"0x01", std::nullopt}, HexTextCase{"01,03", std::nullopt},
        HexTextCase{"-1", std::nullopt}));

TEST(HexText, OtherDelimiterSplitsAtEachOccurrence) {
    EXPECT_EQ(thermocfg::GetByteArrForHexString("01,02,FF", ","), (ByteArray{0x01, 0x02, 0xFF}));
    EXPECT_EQ(thermocfg::GetByteArrForHexString("01,,02", ","), std::nullopt);
    EXPECT_EQ(thermocfg::GetByteArrForHexString("01 02", ""), std::nullopt);
}

TEST(MonitorText, TwoCapitalDigitsPerByteSingleSpaces) {
    EXPECT_EQ(thermocfg::GetHEXString({0x0A, 0xFF}), "0A FF");
    EXPECT_EQ(thermocfg::GetHEXString({0x01, 0x03, 0x00, 0x20, 0x00, 0x01, 0x85, 0xC0}),
              "01 03 00 20 00 01 85 C0");
    EXPECT_EQ(thermocfg::GetHEXString({0x00}), "00");
    EXPECT_EQ(thermocfg::GetHEXString({}), "");
}

TEST(MonitorText, EveryByteSurvivesTheRoundTrip) {
    ByteArray all;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never reach 256.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(thermocfg::GetByteArrForHexString(thermocfg::GetHEXString(all), " "), all);
}

struct CrcCase {
    ByteArray data;
    // Signed, so that zero and negative counts can be passed; they leave the CRC at its starting
    // value 0xFFFF.
    std::int16_t n;
    std::uint8_t low;
    std::uint8_t high;
};

class Crc : public testing::TestWithParam<CrcCase> {};

TEST_P(Crc, LowAndHighByteOfFirstNBytes) {
    const auto& c = GetParam();
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    thermocfg::GetCRC(c.data, c.n, low, high);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
}

// For the digits 1 to 9 the CRC-16 used by Modbus is 0x4B37, which arrives here as low 0x37 and
// high 0x4B.
INSTANTIATE_TEST_SUITE_P(
    CheckValues, Crc,
    testing::Values(CrcCase{{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 9, 0x37, 0x4B},
                    CrcCase{{0x01, 0x03, 0x00, 0x20, 0x00, 0x01}, 6, 0x85, 0xC0},
                    CrcCase{{0x00, 0x03, 0x00, 0x00, 0x00, 0x05}, 6, 0x84, 0x18},
                    // only the first n bytes count
                    CrcCase{{0x01, 0x03, 0x00, 0x20, 0x00, 0x01, 0x85, 0xC0}, 6, 0x85, 0xC0},
                    // n of zero or less processes nothing
                    CrcCase{{0x01, 0x02}, 0, 0xFF, 0xFF}, CrcCase{{0x01, 0x02}, -5, 0xFF, 0xFF},
                    CrcCase{{}, 0, 0xFF, 0xFF}));

TEST(CheckCrc, ValidOnlyWhenLastTwoBytesAreTheCrcOfTheRest) {
    const ByteArray frame{0x01, 0x03, 0x00, 0x20, 0x00, 0x01, 0x85, 0xC0};
    EXPECT_TRUE(thermocfg::CheckCRC(frame, 8));
    EXPECT_FALSE(thermocfg::CheckCRC({0x01, 0x03, 0x00, 0x20, 0x00, 0x01, 0xC0, 0x85}, 8));
    EXPECT_FALSE(thermocfg::CheckCRC(frame, 2));
    // With a count of seven, 0x01 and 0x85 are taken as the CRC of the first five bytes, which
    // they are not.
    EXPECT_FALSE(thermocfg::CheckCRC(frame, 7));
    // a count beyond the array cannot name a frame
    EXPECT_FALSE(thermocfg::CheckCRC(frame, 9));
    // n counts the frame's bytes; whatever follows is ignored
    ByteArray longer = frame;
    longer.push_back(0x55);
    EXPECT_TRUE(thermocfg::CheckCRC(longer, 8));
    // three bytes: one byte and its CRC
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    thermocfg::GetCRC({0x42}, 1, low, high);
    EXPECT_TRUE(thermocfg::CheckCRC({0x42, low, high}, 3));
}

TEST(SealRequest, AppendsCrcLowByteFirst) {
    EXPECT_EQ(thermocfg::SealRequest("01 03 00 20 00 01"),
              (ByteArray{0x01, 0x03, 0x00, 0x20, 0x00, 0x01, 0x85, 0xC0}));
    EXPECT_EQ(thermocfg::SealRequest("00 03 00 00 00 05"),
              (ByteArray{0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x84, 0x18}));
    EXPECT_EQ(thermocfg::SealRequest("01  03"), std::nullopt);
    const auto sealed = thermocfg::SealRequest("02 10 05 f0 00 04 08 0F 6E 0F 6E 0F 6E 0F 6E");
    ASSERT_TRUE(sealed);
    // Seven header bytes, four words of two bytes and the two CRC bytes make 17.
    EXPECT_EQ(sealed->size(), 17u);
    EXPECT_TRUE(thermocfg::CheckCRC(*sealed, 17));
}

// An item without digits fails the whole list, whether it stands between two commas or after the
// last one. The smallest value is written as -2147483647 - 1 because 2147483648 does not fit an
// int.
TEST(InitArrLong, CommaListOfDecimalNumbers) {
    EXPECT_EQ(thermocfg::initArr_Long("300,600,1200,2400,4800,9600,19200,38400,56000,57600,115200"),
              (std::vector<std::int32_t>{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000,
                                         57600, 115200}));
    EXPECT_EQ(thermocfg::initArr_Long("-5, 7"), (std::vector<std::int32_t>{-5, 7}));
    EXPECT_EQ(thermocfg::initArr_Long("2147483647,-2147483648"),
              (std::vector<std::int32_t>{2147483647, -2147483647 - 1}));
    EXPECT_EQ(thermocfg::initArr_Long(""), std::vector<std::int32_t>{});
    for (const char* bad : {"300,,600", "300,abc", "2147483648", "1.5", "300,", "-"})
        EXPECT_EQ(thermocfg::initArr_Long(bad), std::nullopt) << bad;
}

// The first byte is the high one: 0xF8 0x00 is 63488, and 63488 - 65536 gives -2048. nums starts
// at 12345 so that a call that leaves it unwritten fails the comparison.
TEST(ByteToInteger, SignedSixteenBitValueOfTwoBytes) {
    struct Case {
        std::uint8_t a;
        std::uint8_t b;
        float value;
    };
    for (const Case& c : {Case{0x00, 0xFA, 250}, Case{0xF8, 0x00, -2048}, Case{0xFF, 0xFF, -1},
                          Case{0x7F, 0xFF, 32767}, Case{0x80, 0x00, -32768}, Case{0x00, 0x00, 0}}) {
        float nums = 12345;
        thermocfg::byte_to_Integer(nums, c.a, c.b);
        EXPECT_EQ(nums, c.value) << int(c.a) << " " << int(c.b);
    }
}

// The value is rounded first and then cut to eight bits in two's complement: 70000 is 0x11170 and
// gives 70, while -2.5 rounds to -2 and gives FE. The cases 4294967295 and 1e18 lie beyond a
// signed 32-bit integer and must still give their low byte.
TEST(TwoDigitToken, RoundsHalfToEvenTakesLowEightBits) {
    struct Case {
        double value;
        const char* token;
    };
    for (const Case& c :
         {Case{5, "05"},      Case{30, "1E"},     Case{220, "DC"},          Case{300, "2C"},
          Case{-1, "FF"},     Case{255, "FF"},    Case{256, "00"},          Case{-256, "00"},
          Case{-128, "80"},   Case{2.5, "02"},    Case{3.5, "04"},          Case{-2.5, "FE"},
          Case{2.4999, "02"}, Case{2.5001, "03"}, Case{0.5, "00"},          Case{1.5, "02"},
          Case{-0.5, "00"},   Case{70000, "70"},  Case{4294967295.0, "FF"}, Case{1e18, "00"}})
        EXPECT_EQ(thermocfg::TwoDigitToken(c.value), c.token) << c.value;
}

// NaN and infinity cannot be rounded to an integer, so the token is empty text rather than two
// digits.
TEST(TwoDigitToken, NoTokenForAValueThatIsNotANumber) {
    EXPECT_EQ(thermocfg::TwoDigitToken(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(thermocfg::TwoDigitToken(std::numeric_limits<double>::infinity()), "");
}

} // namespace
