/*
 * Checks the building blocks of the simulator in process, with no program started: sensor curves,
 * live channel values, the settings and their text form, the state file, frame assembly by
 * silence, command line parsing and the MBAP conversion. Time is passed in as a number, so gaps
 * and wraparound are tested without waiting. The settings tests build on one another: text must
 * round-trip before a saved file can load as the same value. Options and codec calls report
 * refusal through an empty result, which the tests check before reading the value.
 */
#include "tools/tq4802-sim/frame_assembler.h"
#include "tools/tq4802-sim/live_values.h"
#include "tools/tq4802-sim/mbap_codec.h"
#include "tools/tq4802-sim/module_config.h"
#include "tools/tq4802-sim/sim_options.h"
#include "tools/tq4802-sim/state_file.h"

#include "thermocfg/module/guard_values.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tq4802sim;

namespace {

TEST(PlatinumCurve, MatchesTheIec60751Table) {
    struct Point {
        double t, ohms;
    };
    // Pt100 reference values (ohms) of the standard's table.
    for (const auto& p :
         {Point{-200, 18.52}, Point{-100, 60.26}, Point{0, 100.00}, Point{25, 109.73},
          Point{100, 138.51}, Point{400, 247.09}, Point{850, 390.48}}) {
        // The tolerance grows with the nominal resistance: 0.01 ohm at 100 ohm nominal is the same
        // relative error as 0.1 ohm at 1000.
        EXPECT_NEAR(platinumResistance(p.t, 100), p.ohms, 0.01) << p.t;
        EXPECT_NEAR(platinumResistance(p.t, 1000), p.ohms * 10, 0.1) << p.t;
    }
    // The NTC is 10 kilohm at 25 °C. At 0 °C a B value of 3950 gives 10000 * exp(3950 * (1/273.15
    // - 1/298.15)), about 33620 ohm.
    EXPECT_NEAR(ntcResistance(25, 3950), 10000, 0.5);
    EXPECT_NEAR(ntcResistance(0, 3950), 33620, 60);
}

TEST(LiveValues, ReadingsFollowTheSensorTypeGainAndOffset) {
    LiveValues live(42);
    ModuleConfig c;
    c.sensorType = {sensor::kPt100, sensor::kPt1000, sensor::kThermocoupleK, sensor::kMillivolt};
    for (std::uint32_t t : {0u, 123456u, 599999u}) {
        const auto pt100 = live.channel(0, c, false, t);
        // Live values are tenths of a degree, so this range is 22.0 to 25.0 °C.
        EXPECT_GE(pt100.liveValue, 220);
        EXPECT_LE(pt100.liveValue, 250);
        // The resistance belongs to the temperature shown (within the noise).
        EXPECT_NEAR(pt100.resistance, platinumResistance(pt100.liveValue / 10.0, 100), 1.0);
        const auto pt1000 = live.channel(1, c, false, t);
        // Near room temperature a Pt1000 changes by about 3.9 ohm per degree, so 2 ohm allows
        // roughly half a degree between the two readings.
        EXPECT_NEAR(pt1000.resistance, platinumResistance(pt1000.liveValue / 10.0, 1000), 2.0);
        // A thermocouple has no resistance to report, so its channel gives 0, unlike the 0xFFFF of
        // a broken sensor below.
        EXPECT_EQ(live.channel(2, c, false, t).resistance, 0);
        EXPECT_NEAR(live.channel(3, c, false, t).liveValue, 125, 1);
        const auto m = live.moduleTemperature(t);
        EXPECT_GE(m, 290);
        EXPECT_LE(m, 320);
    }
    // The gain is in thousandths, so 2000 doubles the reading. The offset is in tenths and is
    // added after the gain: 23.0 °C gives 2 * 230 - 100 = 360, whereas adding it first would give
    // 260 and miss the tolerance.
    c.kValue[0] = 2000;
    c.zeroOffset[0] = -100;
    const auto doubled = live.channel(0, c, false, 0);
    EXPECT_NEAR(doubled.liveValue, 2 * 10 * LiveValues::roomTemperature(0, 0) - 100, 4);

    // The third argument marks the sensor as broken: value and resistance then both carry an error
    // pattern instead of a reading.
    EXPECT_EQ(live.channel(0, c, true, 0).liveValue, kErrorMark);
    EXPECT_EQ(live.channel(0, c, true, 0).resistance, 0xFFFF);
    // A disabled channel shows the same error mark even though its sensor is intact.
    c.enabled[1] = 0;
    EXPECT_EQ(live.channel(1, c, false, 0).liveValue, kErrorMark);
}

TEST(ModuleConfigText, RoundTripsAndSkipsWhatItCannotRead) {
    ModuleConfig c;
    c.station = 17;
    c.baudCode = 11;
    c.stopBitCode = 2;
    c.parityCode = 1;
    c.sensorType = {0x00, 0x01, 0x17, 0x23};
    // The offsets include both ends of the signed 8-bit range, and the B and K values below reach
    // 65535, so a narrower type or a lost sign in the text form would show up here.
    c.zeroOffset = {-128, 0, 5, 127};
    c.enabled = {1, 0, 1, 0};
    c.bValue = {1, 3950, 4100, 65535};
    c.kValue = {1000, 999, 1, 65535};
    EXPECT_EQ(fromText(toText(c)), c);

    // Lines that cannot be used leave the base value alone: a station or code out of range,
    // channel 5 of four, trailing characters after a number, and a line without a key. The two
    // good lines stand after bad ones, so reading has to go on past an error.
    const ModuleConfig read = fromText("station=300\nbaud_code=1\nch2.sensor_type=2\n"
                                       "ch5.enabled=0\nparity_code=2x\ngarbage\n"
                                       "ch3.zero_offset=-5\nstop_bit_code=1\n",
                                       c);
    ModuleConfig expected = c;
    // Channels are counted from 1 in the text and from 0 in the arrays, so ch3 is index 2.
    expected.zeroOffset[2] = -5;
    expected.stopBitCode = 1;
    EXPECT_EQ(read, expected);
}

TEST(StateFile, SavedSettingsLoadAgainAndAMissingFileGivesTheBase) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("module.state").toStdString();
    ModuleConfig base;
    EXPECT_EQ(loadState(path, base), base);
    ModuleConfig c;
    c.bValue[3] = 3435;
    ASSERT_TRUE(saveState(path, c));
    EXPECT_EQ(loadState(path, base), c);
    // Missing parent folders are not created; the save reports failure instead.
    EXPECT_FALSE(saveState(dir.filePath("no/such/folder/x").toStdString(), c));
}

TEST(FrameAssembler, AFrameEndsAtItsSilenceGap) {
    // The argument is the time of one character in microseconds. 3.5 * 1042 = 3647 µs is rounded
    // up to 4 ms, and 3.5 * 9167 = 32084.5 µs to 33 ms.
    EXPECT_EQ(frameGapMs(1042), 4u);  // 3.5 characters at 9600 bit/s
    EXPECT_EQ(frameGapMs(9167), 33u); // at 1200 bit/s
    EXPECT_EQ(frameGapMs(87), 3u);    // never below 3 ms
    FrameAssembler f;
    f.setGapMs(4);
    // With no bytes held there is nothing to wait for, which is reported as -1 rather than 0.
    EXPECT_EQ(f.msUntilDue(0), -1);
    f.feed({1, 3, 0}, 100);
    f.feed({0x28, 0, 1}, 103); // within the gap: the same frame
    // The gap counts from the latest bytes: 103 + 4 = 107, so 3 ms remain at 104. Counted from the
    // first bytes, the frame would already have been cut at 104.
    EXPECT_EQ(f.msUntilDue(104), 3);
    EXPECT_FALSE(f.take(106));
    EXPECT_EQ(f.take(107), (Bytes{1, 3, 0, 0x28, 0, 1}));
    // Taking a frame empties the assembler, so the same bytes are not handed out twice.
    EXPECT_FALSE(f.take(200));
    // The tick may wrap between two bytes.
    f.feed({9}, 0xFFFFFFFEu);
    // From 0xFFFFFFFE to 1 is 3 ms in unsigned arithmetic, one short of the gap; at 2 the 4 ms are
    // complete.
    EXPECT_FALSE(f.take(1));
    EXPECT_EQ(f.take(2), Bytes{9});
    // A run longer than any frame keeps only what a frame can hold.
    f.feed(Bytes(1000, 0x55), 500);
    EXPECT_EQ(f.take(600)->size(), FrameAssembler::kMaxFrame);
}

TEST(SimOptions, EveryOptionIsReadAndDefaultsAreTheModules) {
    const auto none = parseOptions({});
    ASSERT_TRUE(none.options);
    // The station stays unset instead of holding a default, so a caller can tell that it was not
    // given.
    EXPECT_FALSE(none.options->station);
    EXPECT_EQ(none.options->comNumber, 0);
    EXPECT_EQ(none.options->restartGuard, thermocfg::kDefaultRestartGuard);
    EXPECT_EQ(none.options->resetGuard, thermocfg::kDefaultResetGuard);

    // Covers both spellings, a value as the next argument and one after an equals sign, and
    // numbers in decimal, hexadecimal and binary.
    const auto all = parseOptions({"--station",
                                   "17",
                                   "--rate=43000",
                                   "--parity",
                                   "even",
                                   "--stop",
                                   "1.5",
                                   "--com",
                                   "12",
                                   "--state",
                                   "/tmp/s",
                                   "--broken",
                                   "1,4",
                                   "--inputs",
                                   "0b1010",
                                   "--restart-guard",
                                   "0x1234",
                                   "--reset-guard=4660",
                                   "--seed",
                                   "9",
                                   "-v"});
    ASSERT_TRUE(all.options) << all.error;
    const SimOptions& o = *all.options;
    EXPECT_EQ(o.station, 17);
    EXPECT_EQ(o.baudCode, 8);
    EXPECT_EQ(o.parityCode, 2);
    EXPECT_EQ(o.stopBitCode, 1);
    EXPECT_EQ(o.comNumber, 12);
    EXPECT_EQ(o.stateFile, "/tmp/s");
    // Broken channels are listed from 1, so "1,4" sets the first and last entries.
    EXPECT_EQ(o.broken, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(o.digitalInputs, 10);
    EXPECT_EQ(o.restartGuard, 0x1234);
    // 4660 is 0x1234 in decimal, so both guards must come out equal.
    EXPECT_EQ(o.resetGuard, 0x1234);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_TRUE(o.verbose);
    EXPECT_TRUE(parseOptions({"-h"}).options->help);
}

TEST(SimOptions, BadValuesAreRefusedWithAReason) {
    // Several entries sit just past a limit: stations run from 1 to 247, the four inputs fit in 0
    // to 15, and a guard is a 16-bit word. A listen address needs a known scheme, a numeric host
    // and a port up to 65535. Giving --no-pty alone is refused because it leaves no way to reach
    // the module.
    const std::vector<std::vector<std::string>> bad = {{"--station", "0"},
                                                       {"--station", "248"},
                                                       {"--rate", "300"},
                                                       {"--rate", "fast"},
                                                       {"--parity", "mark"},
                                                       {"--stop", "3"},
                                                       {"--com", "0"},
                                                       {"--broken", "5"},
                                                       {"--broken", "1,,2"},
                                                       {"--inputs", "16"},
                                                       {"--reset-guard", "0x10000"},
                                                       {"--station"},
                                                       {"--frobnicate"},
                                                       {"--state", ""},
                                                       {"--listen", "udp://127.0.0.1:5020"},
                                                       {"--listen", "modbus-tcp://127.0.0.1"},
                                                       {"--listen", "rtu-tcp://localhost:5020"},
                                                       {"--listen", "rtu-tcp://127.0.0.1:70000"},
                                                       {"--no-pty"}};
    for (const auto& args : bad) {
        const auto r = parseOptions(args);
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_FALSE(r.error.empty()) << args[0];
    }
}

TEST(SimOptions, HelpDocumentsEveryOption) {
    const std::string help = helpText();
    // This list is kept by hand; a new option has to be added here for its help text to be
    // checked.
    for (const char* opt : {"--station", "--rate", "--parity", "--stop", "--com", "--state",
                            "--broken", "--inputs", "--restart-guard", "--reset-guard", "--seed",
                            "--verbose", "--help", "--listen", "--no-pty"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
}

} // namespace

namespace {

TEST(SimOptions, ListenAddressesKeepTheirKindAndOrder) {
    const auto r = parseOptions(
        {"--listen", "rtu-tcp://127.0.0.1:0", "--no-pty", "--listen", "modbus-tcp://0.0.0.0:5020"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_FALSE(r.options->pseudoTerminal);
    ASSERT_EQ(r.options->listen.size(), 2u);
    EXPECT_EQ(r.options->listen[0].kind, ListenAddress::Kind::RtuOverTcp);
    // Port 0 asks the system to choose, so the URL is built with the port really bound, not the
    // one requested.
    EXPECT_EQ(r.options->listen[0].url(40123), "rtu-tcp://127.0.0.1:40123");
    EXPECT_EQ(r.options->listen[1].kind, ListenAddress::Kind::ModbusTcp);
    EXPECT_EQ(r.options->listen[1].address, "0.0.0.0");
    EXPECT_EQ(r.options->listen[1].port, 5020);
    EXPECT_TRUE(parseOptions({}).options->pseudoTerminal);
}

TEST(MbapCodec, RequestsBecomeSerialFramesAndAnswersGoBackUnderTheirTransactionId) {
    const Bytes request{0xAB, 0xCD, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x21, 0x00, 0x01};
    // The header's length field counts what follows it: 6 bytes, plus the 6 up to and including
    // that field, make 12.
    EXPECT_EQ(mbapRequestLength(request), request.size());
    // Zero means that more bytes are needed. It differs from the empty result further down, which
    // refuses the data.
    EXPECT_EQ(mbapRequestLength(Bytes(request.begin(), request.begin() + 6)), 0u);
    EXPECT_EQ(serialFrameOfMbap(request), withCrc({0x01, 0x03, 0x00, 0x21, 0x00, 0x01}));
    // The CRC is dropped and the length recomputed as 5: station, function, byte count and two
    // data bytes. The transaction id 0xABCD comes from the request, since a serial frame has no
    // place for it.
    EXPECT_EQ(mbapOfSerialAnswer(withCrc({0x01, 0x03, 0x02, 0x12, 0x34}), request),
              (Bytes{0xAB, 0xCD, 0x00, 0x00, 0x00, 0x05, 0x01, 0x03, 0x02, 0x12, 0x34}));
    Bytes otherProtocol = request;
    otherProtocol[2] = 0x01;
    EXPECT_FALSE(mbapRequestLength(otherProtocol));
    Bytes tooLong = request;
    // The length becomes 0x0106 = 262, more than the 254 bytes that a station number and the
    // largest Modbus PDU can take.
    tooLong[4] = 0x01;
    EXPECT_FALSE(mbapRequestLength(tooLong));
}

} // namespace
