#include "tools/tq4802-sim/simulated_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tq4802sim;

namespace {

constexpr std::uint16_t kRestartGuard = 0x55AA;
constexpr std::uint16_t kResetGuard = 0xA55A;

ModuleOptions options() {
    ModuleOptions o;
    o.restartGuard = kRestartGuard;
    o.resetGuard = kResetGuard;
    o.seed = 7;
    return o;
}

std::string hex(const std::optional<Bytes>& b) {
    if (!b)
        return "(no answer)";
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < b->size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", (*b)[i]);
        out += buf;
    }
    return out;
}

// The request without its CRC; the CRC is added here.
Bytes req(Bytes body) {
    return withCrc(std::move(body));
}

// Answer without its CRC (checked to be right), or "(no answer)".
std::string body(const std::optional<Bytes>& answer) {
    if (!answer)
        return "(no answer)";
    EXPECT_TRUE(crcIsRight(*answer)) << hex(answer);
    return hex(Bytes(answer->begin(), answer->end() - 2));
}

class ModuleTest : public ::testing::Test {
protected:
    SimulatedModule::Result send(Bytes request, std::uint32_t rate = 9600) {
        return module.handle(req(std::move(request)), {rate}, now);
    }
    std::uint16_t readOne(std::uint16_t address) {
        const auto r = send({1, 0x03, std::uint8_t(address >> 8), std::uint8_t(address), 0, 1});
        EXPECT_TRUE(r.answer.has_value());
        if (!r.answer || r.answer->size() != 7)
            return 0xDEAD;
        return std::uint16_t(((*r.answer)[3] << 8) | (*r.answer)[4]);
    }

    std::uint32_t now = 100000;
    SimulatedModule module{ModuleConfig{}, options(), now};
};

TEST_F(ModuleTest, WhatTheModuleCannotDoGetsTheStandardException) {
    struct Case {
        Bytes request;
        std::string answer;
    };
    const Case cases[] = {
        {{1, 0x04, 0, 0, 0, 1}, "01 84 01"},                   // function not offered
        {{1, 0x03, 0, 0x05, 0, 1}, "01 83 02"},                // no register there
        {{1, 0x03, 0, 0x1E, 0, 8}, "01 83 02"},                // runs over the gap at 0x0024
        {{1, 0x03, 0xFF, 0xFF, 0, 2}, "01 83 02"},             // past the end of the address space
        {{1, 0x03, 0, 0x28, 0, 0}, "01 83 03"},                // count 0
        {{1, 0x03, 0, 0x28, 0, 126}, "01 83 03"},              // count above 125
        {{1, 0x06, 0, 0x20, 0, 1}, "01 86 02"},                // module temperature is read-only
        {{1, 0x06, 0x06, 0x68, 0, 1}, "01 86 02"},             // so is the resistance
        {{1, 0x06, 0x12, 0x34, 0, 1}, "01 86 02"},             // no register there
        {{1, 0x06, 0, 0x1F, 0, 1}, "01 86 03"},                // baud code 1 is not supported
        {{1, 0x06, 0, 0x1F, 0, 12}, "01 86 03"},               // nor is 12
        {{1, 0x06, 0, 0x1E, 0, 0}, "01 86 03"},                // station 0 is the broadcast address
        {{1, 0x06, 0, 0x22, 0, 3}, "01 86 03"},                // stop-bit code
        {{1, 0x06, 0, 0xDC, 0, 0x02}, "01 86 03"},             // no such sensor type
        {{1, 0x06, 0x01, 0xF4, 0, 0x80}, "01 86 03"},          // offset 12.8 is out of range
        {{1, 0x06, 0x01, 0xF4, 0xFF, 0x7F}, "01 86 03"},       // as is -12.9
        {{1, 0x06, 0x05, 0xF0, 0, 0}, "01 86 03"},             // B value 0
        {{1, 0x06, 0x02, 0x58, 0, 2}, "01 86 03"},             // enable is 0 or 1
        {{1, 0x06, 0, 0x25, 0x12, 0x34}, "01 86 03"},          // wrong restart guard
        {{1, 0x06, 0, 0x28}, "01 86 03"},                      // too short for function 06
        {{1, 0x10, 0, 0xDC, 0, 2, 3, 0, 0, 0, 1}, "01 90 03"}, // byte count does not match
        {{1, 0x10, 0, 0xDC, 0, 2, 4, 0, 0, 0}, "01 90 03"},    // frame shorter than its count
    };
    for (const auto& c : cases)
        EXPECT_EQ(body(send(c.request).answer), c.answer) << hex(c.request);
}

TEST_F(ModuleTest, ReadsOneOrMoreConsecutiveRegisters) {
    // Station, baud code, module temperature, random ID, stop bits, parity.
    const auto r = send({1, 0x03, 0, 0x1E, 0, 6});
    ASSERT_TRUE(r.answer.has_value());
    const Bytes& a = *r.answer;
    ASSERT_EQ(a.size(), 3u + 12u + 2u);
    EXPECT_EQ(body(r.answer).substr(0, 20), "01 03 0C 00 01 00 05");
    const auto moduleTemp = std::int16_t((a[7] << 8) | a[8]);
    EXPECT_GT(moduleTemp, 250);
    EXPECT_LT(moduleTemp, 350);
    EXPECT_EQ(std::uint16_t((a[9] << 8) | a[10]), module.randomId());
    EXPECT_EQ(a[11] << 8 | a[12], 0);
    EXPECT_EQ(a[13] << 8 | a[14], 0);

    // Four live temperatures (PT100 by default, around room temperature) in one request.
    const auto t = send({1, 0x03, 0, 0x28, 0, 4});
    ASSERT_TRUE(t.answer && t.answer->size() == 3u + 8u + 2u);
    for (int n = 0; n < 4; ++n) {
        const auto v = std::int16_t(((*t.answer)[3 + 2 * n] << 8) | (*t.answer)[4 + 2 * n]);
        EXPECT_GT(v, 200) << n;
        EXPECT_LT(v, 260) << n;
    }
    // The scan's probe: registers 0 to 4 (reserved ones read 0, then the digital inputs).
    EXPECT_EQ(body(send({1, 0x03, 0, 0, 0, 5}).answer), "01 03 0A 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(ModuleTest, WritesAreEchoedStoredAndReadBack) {
    EXPECT_EQ(body(send({1, 0x06, 0x01, 0xF6, 0xFF, 0xFB}).answer), "01 06 01 F6 FF FB");
    EXPECT_EQ(readOne(0x01F6), 0xFFFB);
    EXPECT_EQ(module.config().zeroOffset[2], -5);

    const auto multi = send({1, 0x10, 0, 0xDC, 0, 4, 8, 0, 0x1F, 0, 0x1F, 0, 0x1F, 0, 0x1F});
    EXPECT_EQ(body(multi.answer), "01 10 00 DC 00 04");
    EXPECT_TRUE(multi.configChanged);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(readOne(std::uint16_t(0xDC + n)), 0x1F);
    // An NTC of 10 kOhm at 25 degC shows some 11 kOhm a little below it.
    const std::uint16_t ohms = readOne(0x0668);
    EXPECT_GT(ohms, 9000);
    EXPECT_LT(ohms, 13000);

    // All or nothing: one bad value in a block stores none of it.
    const auto bad = send({1, 0x10, 0x06, 0x04, 0, 4, 8, 0x03, 0xE8, 0x07, 0xD0, 0, 0, 0x0B, 0xB8});
    EXPECT_EQ(body(bad.answer), "01 90 03");
    EXPECT_FALSE(bad.configChanged);
    EXPECT_EQ(module.config().kValue, (std::array<std::uint16_t, 4>{1000, 1000, 1000, 1000}));
}

TEST_F(ModuleTest, WrongCrcOtherStationsAndAnotherLineRateOrStopBitsGetNoAnswer) {
    Bytes corrupt = req({1, 0x03, 0, 0x28, 0, 1});
    corrupt.back() ^= 0x01;
    EXPECT_FALSE(module.handle(corrupt, {9600}, now).answer);
    EXPECT_FALSE(module.handle(Bytes{1, 3, 0}, {9600}, now).answer);
    EXPECT_FALSE(send({2, 0x03, 0, 0x28, 0, 1}).answer);
    EXPECT_FALSE(send({2, 0x06, 0x01, 0xF4, 0, 1}).answer);
    EXPECT_EQ(module.config().zeroOffset[0], 0);
    for (std::uint32_t rate : {1200u, 19200u, 115200u, 0u})
        EXPECT_FALSE(send({1, 0x03, 0, 0x28, 0, 1}, rate).answer) << rate;
    EXPECT_TRUE(send({1, 0x03, 0, 0x28, 0, 1}, 9600).answer);
    EXPECT_FALSE(module.handle(req({1, 0x03, 0, 0x28, 0, 1}), {9600, true}, now).answer);

    // A module of 1.5 or 2 stop bits answers a line of two (a PC has no 1.5 at 8 data bits),
    // and not a line of one.
    for (std::uint16_t code : {1, 2}) {
        ModuleConfig c;
        c.stopBitCode = code;
        SimulatedModule m(c, options(), now);
        EXPECT_FALSE(m.handle(req({1, 0x03, 0, 0x28, 0, 1}), {9600, false}, now).answer) << code;
        EXPECT_TRUE(m.handle(req({1, 0x03, 0, 0x28, 0, 1}), {9600, true}, now).answer) << code;
    }
}

TEST_F(ModuleTest, BroadcastWritesAreDoneSilentlyAndReadsAnswered) {
    const auto w = send({0, 0x06, 0x01, 0xF5, 0x00, 0x07});
    EXPECT_FALSE(w.answer);
    EXPECT_EQ(module.config().zeroOffset[1], 7);
    EXPECT_FALSE(send({0, 0x10, 0x02, 0x58, 0, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0}).answer);
    EXPECT_EQ(module.config().enabled, (std::array<std::uint16_t, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(send({0, 0x06, 0, 0x20, 0, 1}).answer); // a failed broadcast write: silent too

    // The scan's probe 00 03 00 00 00 05 84 18: answered, under the module's own station.
    ModuleConfig c;
    c.station = 9;
    SimulatedModule other(c, options(), now);
    const auto probe = other.handle(Bytes{0, 3, 0, 0, 0, 5, 0x84, 0x18}, {9600}, now);
    EXPECT_EQ(body(probe.answer), "09 03 0A 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(body(other.handle(req({0, 0x03, 0, 0x05, 0, 1}), {9600}, now).answer), "09 83 02");
    // Disabled channels read as the error mark.
    EXPECT_EQ(readOne(0x0028), 0xF800);
}

TEST_F(ModuleTest, LineSettingsAndStationTakeEffectAtTheRestart) {
    now += 5000; // past the reset window
    EXPECT_EQ(body(send({1, 0x06, 0, 0x1F, 0, 6}).answer), "01 06 00 1F 00 06"); // 19200
    EXPECT_EQ(body(send({1, 0x06, 0, 0x23, 0, 2}).answer), "01 06 00 23 00 02"); // even
    EXPECT_EQ(body(send({1, 0x06, 0, 0x1E, 0, 7}).answer), "01 06 00 1E 00 07"); // station 7
    EXPECT_EQ(readOne(0x1F), 6); // read back at once
    EXPECT_EQ(module.rate(), 9600u);
    EXPECT_FALSE(send({1, 0x03, 0, 0x1F, 0, 1}, 19200).answer);
    EXPECT_FALSE(send({7, 0x03, 0, 0x1F, 0, 1}).answer);

    const auto restart = send({1, 0x06, 0, 0x25, 0x55, 0xAA});
    EXPECT_EQ(body(restart.answer), "01 06 00 25 55 AA");
    EXPECT_TRUE(restart.restarted);
    EXPECT_EQ(restart.answerCharTimeUs, characterTimeUs(9600, 0, 0)); // the old line's pace
    EXPECT_EQ(module.rate(), 19200u);
    EXPECT_EQ(module.station(), 7);
    EXPECT_EQ(module.charTimeUs(), characterTimeUs(19200, 2, 0));
    EXPECT_FALSE(send({1, 0x03, 0, 0x1F, 0, 1}, 19200).answer);
    EXPECT_FALSE(send({7, 0x03, 0, 0x1F, 0, 1}, 9600).answer);
    EXPECT_EQ(body(send({7, 0x03, 0, 0x1F, 0, 1}, 19200).answer), "07 03 02 00 06");
}

TEST_F(ModuleTest, ResetWorksOnlyWithinTwoSecondsOfAStartOrRestart) {
    ModuleConfig c;
    c.station = 12;
    c.baudCode = 7; // 38400
    c.stopBitCode = 2;
    c.parityCode = 1;
    SimulatedModule m(c, options(), 1000);
    const Bytes reset = req({12, 0x06, 0x01, 0x09, 0xA5, 0x5A});

    EXPECT_EQ(body(m.handle(reset, {38400, true}, 3001).answer), "0C 86 03"); // 2001 ms after start
    EXPECT_EQ(body(m.handle(req({12, 0x06, 0x01, 0x09, 0x12, 0x34}), {38400, true}, 1500).answer),
              "0C 86 03"); // wrong guard

    m.handle(req({12, 0x06, 0, 0x25, 0x55, 0xAA}), {38400, true}, 50000); // restart
    const auto r = m.handle(reset, {38400, true}, 52000);                 // 2000 ms after it
    ASSERT_TRUE(r.answer);
    EXPECT_EQ(*r.answer, reset);
    EXPECT_TRUE(r.configChanged);
    EXPECT_EQ(m.station(), 1);
    EXPECT_EQ(m.rate(), 9600u);
    EXPECT_EQ(m.parityCode(), 0);
    EXPECT_EQ(m.stopBitCode(), 0);
    ModuleConfig expected = c;
    resetCommunication(expected);
    EXPECT_EQ(m.config(), expected);

    // A module whose station is unknown is reset by broadcast, and still echoes.
    SimulatedModule lost(c, options(), 0);
    const Bytes broadcastReset = req({0, 0x06, 0x01, 0x09, 0xA5, 0x5A});
    EXPECT_EQ(lost.handle(broadcastReset, {38400, true}, 10).answer, broadcastReset);
    EXPECT_EQ(lost.station(), 1);
}

TEST_F(ModuleTest, GuardValuesComeFromTheOptions) {
    ModuleOptions o = options();
    o.restartGuard = 0x1234;
    SimulatedModule m(ModuleConfig{}, o, 0);
    EXPECT_EQ(body(m.handle(req({1, 0x06, 0, 0x25, 0x55, 0xAA}), {9600}, 5000).answer), "01 86 03");
    EXPECT_TRUE(m.handle(req({1, 0x06, 0, 0x25, 0x12, 0x34}), {9600}, 5000).restarted);
}

TEST_F(ModuleTest, BrokenChannelsAndDigitalInputsFollowTheOptions) {
    ModuleOptions o = options();
    o.broken = {false, true, false, false};
    o.digitalInputs = 0b0101;
    SimulatedModule m(ModuleConfig{}, o, 0);
    auto read = [&](std::uint16_t a) {
        const auto r =
            m.handle(req({1, 0x03, std::uint8_t(a >> 8), std::uint8_t(a), 0, 1}), {9600}, 10);
        return r.answer ? std::uint16_t(((*r.answer)[3] << 8) | (*r.answer)[4]) : 0xDEAD;
    };
    EXPECT_EQ(read(0x0029), 0xF800);
    EXPECT_NE(read(0x0028), 0xF800);
    EXPECT_EQ(read(0x0004), 0b0101);
}

TEST(CharacterTime, CountsStartDataParityAndStopBits) {
    EXPECT_EQ(characterTimeUs(9600, 0, 0), 1042u); // 10 bits
    EXPECT_EQ(characterTimeUs(9600, 2, 2), 1250u); // 12 bits
    EXPECT_EQ(characterTimeUs(9600, 0, 1), 1094u); // 10.5 bits
    EXPECT_EQ(characterTimeUs(1200, 1, 0), 9167u); // 11 bits
    EXPECT_EQ(characterTimeUs(115200, 0, 0), 87u);
}

} // namespace
