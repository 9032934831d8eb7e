// The pure parts of Modbus TCP and of runs over several modules: the URL of --port, the MBAP
// header around the serial requests, and which modules the options name.

#include "tools/tq4802ctl/ctl_options.h"
#include "tools/tq4802ctl/many_modules.h"
#include "tools/tq4802ctl/modbus_tcp_frame.h"

#include <gtest/gtest.h>

namespace {

using namespace tq4802ctl;

// Without a port the URL gets 502, an upper-case scheme is accepted, a closing slash is allowed,
// and an IPv6 host comes back without its brackets.
TEST(ModbusTcpUrl, HostsPortsAndWhatIsRefused) {
    struct Case {
        const char* text;
        const char* host; // nullptr: refused
        int port;
    };
    const Case cases[] = {
        {"modbus-tcp://gw.plant.local", "gw.plant.local", 502},
        {"MODBUS-TCP://10.0.0.5:1502", "10.0.0.5", 1502},
        {"modbus-tcp://[fe80::1]:503", "fe80::1", 503},
        {"modbus-tcp://[::1]", "::1", 502},
        {"modbus-tcp://127.0.0.1:65535/", "127.0.0.1", 65535},
        {"modbus-tcp://", nullptr, 0},
        {"modbus-tcp://host:0", nullptr, 0},
        {"modbus-tcp://host:65536", nullptr, 0},
        {"modbus-tcp://host:", nullptr, 0},
        {"modbus-tcp://::1", nullptr, 0}, // IPv6 needs its brackets
        {"modbus-tcp://user@host", nullptr, 0},
        {"modbus-tcp://host/unit/1", nullptr, 0},
        {"modbus-tcp://host name", nullptr, 0},
        {"tcp://host:502", nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseModbusTcpUrl(QString::fromLatin1(c.text));
        const auto* address = std::get_if<ModbusTcpAddress>(&parsed);
        ASSERT_EQ(address != nullptr, c.host != nullptr) << c.text;
        if (!address)
            continue;
        EXPECT_EQ(address->host, QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
    }
    // Url() puts the brackets back and writes the port out even when it is the default.
    const auto v6 = std::get<ModbusTcpAddress>(ParseModbusTcpUrl("modbus-tcp://[::1]"));
    EXPECT_EQ(v6.Url(), QStringLiteral("modbus-tcp://[::1]:502"));
}

TEST(ModbusTcpFrame, RequestsDropTheCrcAndAnswersGetItBack) {
    const ByteArray read = thermocfg::SealRequest("09 03 00 29 00 01").value();
    // SealRequest made eight bytes, the last two a CRC. The frame drops those and puts transaction
    // 0x1234, protocol 0 and length 6 before the remaining six: the unit 09 and five bytes of PDU.
    EXPECT_EQ(MbapRequest(read, 0x1234),
              (ByteArray{0x12, 0x34, 0x00, 0x00, 0x00, 0x06, 0x09, 0x03, 0x00, 0x29, 0x00, 0x01}));

    const ByteArray answer{0x12, 0x34, 0x00, 0x00, 0x00, 0x05, 0x09, 0x03, 0x02, 0x00, 0xEB};
    // The length field counts what follows it: 6 bytes up to its end + 5 = 11, the whole frame.
    EXPECT_EQ(MbapAnswerLength(answer), answer.size());
    EXPECT_EQ(MbapTransactionId(answer), 0x1234);
    // The six bytes before the unit go, and a CRC over the remaining five is appended.
    EXPECT_EQ(SerialFormOf(answer), thermocfg::SealRequest("09 03 02 00 EB").value());

    struct Case {
        ByteArray bytes;
        std::optional<std::size_t> length;
    };
    // 0 means too few bytes to tell, nullopt a header that is refused. Seven bytes decide before
    // the body has come: 0xFE gives 6 + 254 = 260, while 0x0100 would give 262.
    const Case cases[] = {
        {{0x12, 0x34, 0x00, 0x00, 0x00, 0x05}, 0},                  // header not complete
        {{0x12, 0x34, 0x00, 0x01, 0x00, 0x05, 0x09}, std::nullopt}, // another protocol
        {{0x12, 0x34, 0x00, 0x00, 0x00, 0x01, 0x09}, std::nullopt}, // no function code
        {{0x12, 0x34, 0x00, 0x00, 0x01, 0x00, 0x09}, std::nullopt}, // longer than Modbus allows
        {{0x12, 0x34, 0x00, 0x00, 0x00, 0xFE, 0x09}, 260},          // the longest there is
    };
    for (const Case& c : cases)
        EXPECT_EQ(MbapAnswerLength(c.bytes), c.length) << thermocfg::GetHEXString(c.bytes);
}

TEST(ManyModules, StationsPairWithPortsByPosition) {
    // A refusal by ModuleTargets comes back as an empty list. A command line that ParseCommandLine
    // rejects makes std::get throw instead, so the empty lists expected below come from the
    // pairing.
    const auto targets = [](const QStringList& arguments) -> std::vector<ModuleTarget> {
        const auto options =
            std::get<CtlOptions>(ParseCommandLine(arguments + QStringList{"read"}));
        const auto chosen = ModuleTargets(options);
        const auto* list = std::get_if<std::vector<ModuleTarget>>(&chosen);
        return list ? *list : std::vector<ModuleTarget>{};
    };
    EXPECT_FALSE(NamesSeveralModules(
        std::get<CtlOptions>(ParseCommandLine({"--port", "COM1", "--station", "3", "read"}))));
    EXPECT_EQ(targets({"--port", "COM1", "--port", "COM2"}),
              (std::vector<ModuleTarget>{{"COM1", 1}, {"COM2", 1}}));
    // A single station holds for both ports; with none given, as above, it is 1.
    EXPECT_EQ(targets({"--port", "COM1", "--port", "COM2", "--station", "5"}),
              (std::vector<ModuleTarget>{{"COM1", 5}, {"COM2", 5}}));
    // Only the order within each option counts: the first station goes to the first port, however
    // the two options are mixed.
    EXPECT_EQ(targets({"--station", "2", "--port", "COM1", "--port", "COM2", "--station", "4"}),
              (std::vector<ModuleTarget>{{"COM1", 2}, {"COM2", 4}}));
    EXPECT_EQ(targets({"--port", "COM3", "--station", "1", "--station", "2", "--station", "3"}),
              (std::vector<ModuleTarget>{{"COM3", 1}, {"COM3", 2}, {"COM3", 3}}));
    EXPECT_EQ(targets({"--station", "1", "--station", "2"}),
              (std::vector<ModuleTarget>{{"", 1}, {"", 2}})); // the remembered port
    // Three ports and two stations: the numbers differ and neither is one, so they cannot be
    // paired.
    EXPECT_TRUE(targets({"--port", "COM1", "--port", "COM2", "--port", "COM3", "--station", "1",
                         "--station", "2"})
                    .empty());
    // Port names compare without regard to case, and both fall to station 1.
    EXPECT_TRUE(targets({"--port", "COM1", "--port", "com1"}).empty()); // one module twice
}

TEST(ManyModules, AModulesLineJoinsWhatItPrintedAfterItsResult) {
    const ModuleTarget target{"modbus-tcp://gw:502", 3};
    // Runs of spaces shrink to one and the printed lines are joined by semicolons.
    EXPECT_EQ(ModuleLine(target, kExitOk, {"ch1.k     1000", "ch1.b  3950"}, {}, Language::English),
              QStringLiteral("modbus-tcp://gw:502 station 3: ok: ch1.k 1000; ch1.b 3950"));
    // A failure shows its exit code and the error text without the leading program name.
    EXPECT_EQ(ModuleLine(target, kExitNoAnswer, {}, {"tq4802ctl: no answer"}, Language::Chinese),
              QStringLiteral("modbus-tcp://gw:502 站 3: 失败 (退出码 3): no answer"));
}

} // namespace
