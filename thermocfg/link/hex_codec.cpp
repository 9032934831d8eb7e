#include "thermocfg/link/hex_codec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace thermocfg {

namespace {

// CRC-16/MODBUS: register starts at 0xFFFF, reflected polynomial 0xA001, bytes least
// significant bit first, no final XOR. The table holds the eight shift steps of every byte.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t reg = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1u) ? static_cast<std::uint16_t>((reg >> 1) ^ 0xA001u)
                             : static_cast<std::uint16_t>(reg >> 1);
        table[i] = reg;
    }
    return table;
}
constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

std::uint16_t Crc16(const std::uint8_t* data, std::size_t count) {
    std::uint16_t reg = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i)
        reg = static_cast<std::uint16_t>((reg >> 8) ^ kCrcTable[(reg ^ data[i]) & 0xFFu]);
    return reg;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// One token of a request text: hexadecimal digits only, leading zeros allowed, at most 0xFF.
std::optional<std::uint8_t> ParseHexToken(std::string_view token) {
    if (token.empty())
        return std::nullopt;
    unsigned value = 0;
    for (char c : token) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
        if (value > 0xFF)
            return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::string_view TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

constexpr char kUpperDigits[] = "0123456789ABCDEF";

} // namespace

std::optional<ByteArray> GetByteArrForHexString(std::string_view inHexString,
                                                std::string_view Delimiter) {
    if (Delimiter.empty())
        return std::nullopt;
    const std::string_view rest = TrimSpaces(inHexString);
    if (rest.empty())
        return std::nullopt; // no token at all
    ByteArray bytes;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = rest.find(Delimiter, start);
        const std::string_view token = rest.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const auto value = ParseHexToken(token);
        if (!value)
            return std::nullopt;
        bytes.push_back(*value);
        if (end == std::string_view::npos)
            break;
        start = end + Delimiter.size();
    }
    return bytes;
}

std::string GetHEXString(const ByteArray& bData) {
    std::string text;
    if (bData.empty())
        return text;
    text.reserve(bData.size() * 3 - 1);
    for (std::size_t i = 0; i < bData.size(); ++i) {
        if (i > 0)
            text.push_back(' ');
        text.push_back(kUpperDigits[bData[i] >> 4]);
        text.push_back(kUpperDigits[bData[i] & 0x0F]);
    }
    return text;
}

void GetCRC(const ByteArray& Data, std::int16_t n, std::uint8_t& crcL, std::uint8_t& crcH) {
    // A count beyond the array covers the bytes that are there.
    const std::size_t count = n <= 0 ? 0 : std::min<std::size_t>(Data.size(), n);
    const std::uint16_t reg = Crc16(Data.data(), count);
    crcL = static_cast<std::uint8_t>(reg % 256);
    crcH = static_cast<std::uint8_t>(reg / 256);
}

bool CheckCRC(const ByteArray& Data, std::int16_t n) {
    if (n < 3 || static_cast<std::size_t>(n) > Data.size())
        return false;
    std::uint8_t crcL = 0;
    std::uint8_t crcH = 0;
    GetCRC(Data, static_cast<std::int16_t>(n - 2), crcL, crcH);
    return Data[n - 2] == crcL && Data[n - 1] == crcH;
}

std::optional<std::vector<std::int32_t>> initArr_Long(std::string_view sArr) {
    std::vector<std::int32_t> values;
    if (sArr.empty())
        return values;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = sArr.find(',', start);
        const std::string_view item = TrimSpaces(sArr.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
        std::size_t pos = 0;
        bool negative = false;
        if (pos < item.size() && (item[pos] == '+' || item[pos] == '-')) {
            negative = item[pos] == '-';
            ++pos;
        }
        if (pos == item.size())
            return std::nullopt;
        std::int64_t value = 0;
        for (; pos < item.size(); ++pos) {
            if (item[pos] < '0' || item[pos] > '9')
                return std::nullopt;
            value = value * 10 + (item[pos] - '0');
            if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
                return std::nullopt;
        }
        if (negative)
            value = -value;
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        values.push_back(static_cast<std::int32_t>(value));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return values;
}

void byte_to_Integer(float& Nums, std::uint8_t a, std::uint8_t B) {
    std::int32_t value = a * 256 + B;
    if (a >= 0x80)
        value -= 65536;
    Nums = static_cast<float>(value);
}

std::string TwoDigitToken(double value) {
    if (!std::isfinite(value))
        return {}; // not a number: no token, so the request text fails to convert
    // Round half to even without relying on the floating-point rounding mode.
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    double low = std::fmod(whole, 256.0); // exact for every whole double
    if (low < 0)
        low += 256.0;
    const auto byte = static_cast<unsigned>(low);
    return {kUpperDigits[byte >> 4], kUpperDigits[byte & 0x0F]};
}

std::optional<ByteArray> SealRequest(std::string_view requestText) {
    auto frame = GetByteArrForHexString(requestText, " ");
    if (!frame)
        return std::nullopt;
    const std::uint16_t crc = Crc16(frame->data(), frame->size());
    // Modbus-RTU sends the low order byte of the CRC first.
    frame->push_back(static_cast<std::uint8_t>(crc % 256));
    frame->push_back(static_cast<std::uint8_t>(crc / 256));
    return frame;
}

} // namespace thermocfg
