// The sealed requests and the answer decoding checked against libmodbus, an independent
// Modbus-RTU implementation, over a pseudo-terminal: libmodbus as master builds the same
// requests byte for byte, and libmodbus as slave accepts our frames and answers them.

#include "tests/support/fixtures/pty_pair.h"
#include "thermocfg/link/hex_codec.h"
#include "thermocfg/module/commands.h"
#include "thermocfg/module/decoder.h"

#include "module_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#if __has_include(<modbus.h>)
#include <modbus.h>
// Set only when the header is found; otherwise the file still builds, with a single skipped test
// in place of the comparison.
#define TQ_HAVE_LIBMODBUS 1
#endif

namespace {

using thermocfg::ByteArray;
using thermocfg::Command;
using thermocfg::FieldSnapshot;

#ifdef TQ_HAVE_LIBMODBUS

const QLocale kC(QLocale::C);

QByteArray ToQt(const ByteArray& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}
ByteArray FromQt(const QByteArray& bytes) {
    return ByteArray(bytes.begin(), bytes.end());
}

// Takes a command the whole way from field texts to a sealed frame. EXPECT is used because ASSERT
// needs a function returning void; a refused command therefore records its failure and the caller
// carries on with whatever the empty request gives.
ByteArray Frame(Command command, const FieldSnapshot& fields) {
    const auto out = thermocfg::RunCommand(command, fields, thermocfg::DefaultGuardValues(), kC);
    EXPECT_TRUE(out.request) << (out.checkMessage ? out.checkMessage->toStdString() : "");
    return thermocfg::SealRequest(out.request.value_or("")).value_or(ByteArray{});
}

// A libmodbus context on the slave side of the pty, for station 1.
struct Context {
    // connected stays false if either creating or opening the context fails, so SetUp has one
    // thing to check. The timeouts, 2 s for an answer and 5 s for a request, let a blocked
    // libmodbus call return, so that joining its thread cannot hang the test.
    explicit Context(const testsupport::PtyPair& pty) {
        ctx = modbus_new_rtu(pty.slavePath().toLocal8Bit().constData(), 9600, 'N', 8, 1);
        if (ctx) {
            modbus_set_slave(ctx, 1);
            modbus_set_response_timeout(ctx, 2, 0);
            modbus_set_indication_timeout(ctx, 5, 0);
            connected = modbus_connect(ctx) == 0;
        }
    }
    // The context owns the handle and must not be copied, or it would be freed twice.
    ~Context() {
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    modbus_t* ctx = nullptr;
    bool connected = false;
};

class LibmodbusPeer : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a dead line.
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(context.connected) << modbus_strerror(errno);
    }
    // Must stay before context: members are built in this order, and context opens the slave path
    // of this pty. On destruction libmodbus closes its end first.
    testsupport::PtyPair pty;
    Context context{pty};
};

// Channels count from 0, so CH4 is 3; -1 is used for commands that concern the whole module or all
// channels.
FieldSnapshot Station1(int channel = -1) {
    FieldSnapshot f;
    f.Slaveaddr = QStringLiteral("1");
    f.CHx = channel;
    return f;
}

// libmodbus as master: it writes its request, the test compares it with ours and answers so
// that libmodbus also checks the CRC of a frame that our codec sealed.
TEST_F(LibmodbusPeer, MasterBuildsTheSameRequests) {
    struct Case {
        const char* name;
        std::function<int(modbus_t*)> libmodbusCall;
        ByteArray ours;
        ByteArray answer;
    };
    // The fields hold what a user would type, and the frames must carry the register words: -1
    // becomes 0xFFFF, and -0.5 becomes -5 tenths, which is 0xFFFB.
    FieldSnapshot k = Station1(3);
    k.Array_Rp = QStringLiteral("1000");
    FieldSnapshot b = Station1();
    b.Array_Bx = QStringLiteral("-1");
    FieldSnapshot offset = Station1(2);
    offset.just1 = QStringLiteral("-0.5");

    std::uint16_t readValue = 0;
    const std::uint16_t fourB[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    // Per-channel registers are a base plus the channel: the zero offset of CH3 is 500 + 2 =
    // 0x01F6, and the K value of CH4 is 0x0604 + 3 = 0x0607. The zero offset read must stay the
    // last read, as readValue is checked after the loop.
    const std::vector<Case> cases{
        {"read module temperature",
         [&](modbus_t* m) { return modbus_read_registers(m, 0x0020, 1, &readValue); },
         Frame(Command::Command25, Station1()), thermocfg::SealRequest("01 03 02 00 EB").value()},
        {"read zero offset CH4",
         [&](modbus_t* m) { return modbus_read_registers(m, 500 + 3, 1, &readValue); },
         Frame(Command::Command2, Station1(3)), thermocfg::SealRequest("01 03 02 FF FB").value()},
        {"write K value CH4",
         [](modbus_t* m) { return modbus_write_register(m, 0x0607, 1000); },
         Frame(Command::Command10, k),
         {}},
        {"write zero offset CH3",
         [](modbus_t* m) { return modbus_write_register(m, 0x01F6, 0xFFFB); },
         Frame(Command::Command3, offset),
         {}},
        {"restart",
         [](modbus_t* m) { return modbus_write_register(m, 0x0025, 0x55AA); },
         Frame(Command::Command59, Station1()),
         {}},
        {"write B value to all channels",
         [&](modbus_t* m) { return modbus_write_registers(m, 0x05F0, 4, fourB); },
         Frame(Command::Command14, b), thermocfg::SealRequest("01 10 05 F0 00 04").value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int rc = -2;
        // The libmodbus call sends its request and then blocks for the answer, so it needs a
        // thread of its own while the test plays the module.
        std::thread master([&] { rc = c.libmodbusCall(context.ctx); });
        const QByteArray request = pty.read(static_cast<int>(c.ours.size()), 3000);
        EXPECT_EQ(thermocfg::GetHEXString(FromQt(request)), thermocfg::GetHEXString(c.ours));
        // a write single register is answered with its echo
        pty.write(ToQt(c.answer.empty() ? c.ours : c.answer));
        master.join();
        // libmodbus returns the number of registers handled, 1 or 4 here, and -1 on failure.
        EXPECT_GE(rc, 1) << modbus_strerror(errno);
    }
    EXPECT_EQ(readValue, 0xFFFB); // the last read got the value of our sealed answer
}

// libmodbus as slave: it must accept each of our frames, apply it to its registers, and its
// answer must decode to what the window shows.
TEST_F(LibmodbusPeer, SlaveAcceptsOurFramesAndItsAnswersDecode) {
    // The registers start at zero, and 0x0700 of them cover the highest address used, 0x0607.
    modbus_mapping_t* map = modbus_mapping_new(0, 0, 0x0700, 0);
    ASSERT_NE(map, nullptr);
    // Each value tests a decoding rule: 235 tenths show as 23.5, 0xF800 shows as an error and not
    // as -204.8, 0x1F is list index 12, and 40000 must be read as unsigned, since as a signed word
    // it would be -25536.
    map->tab_registers[0x0028 + 1] = 235;  // live temperature, CH2
    map->tab_registers[0x0020] = 0xF800;   // module temperature
    map->tab_registers[0x00DC + 2] = 0x1F; // sensor type, CH3
    map->tab_registers[0x0604] = 40000;    // K value, CH1

    struct Case {
        const char* name;
        Command command;
        FieldSnapshot fields;
        std::vector<thermocfg::FieldUpdate> updates;
        std::optional<QString> message;
    };
    using thermocfg::Field;
    using thermocfg::FieldUpdate;
    FieldSnapshot allK = Station1();
    allK.Array_Rp = QStringLiteral("1000");
    // The cases share one register map, so order matters: writing K to all channels replaces the
    // 40000 in CH1 and has to follow the case that reads it.
    const std::vector<Case> cases{
        {"live temperature CH2",
         Command::Command8,
         Station1(1),
         {FieldUpdate::Text(Field::CH1, QStringLiteral("23.5"))},
         std::nullopt},
        {"module temperature error",
         Command::Command25,
         Station1(),
         {FieldUpdate::Text(Field::NtcTemp, QStringLiteral("错误"))},
         std::nullopt},
        {"sensor type CH3",
         Command::Command27,
         Station1(2),
         {FieldUpdate::List(Field::Array_type_CH1, 12)},
         std::nullopt},
        {"K value CH1",
         Command::Command9,
         Station1(0),
         {FieldUpdate::Text(Field::Array_Rp, QStringLiteral("40000"))},
         std::nullopt},
        {"reset communication", Command::Command83, Station1(), {}, QStringLiteral("复位成功")},
        {"K value all channels", Command::Command13, allK, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out =
            thermocfg::RunCommand(c.command, c.fields, thermocfg::DefaultGuardValues(), kC);
        ASSERT_TRUE(out.request);
        int received = -2;
        int replied = -2;
        // The roles are swapped: libmodbus waits for our frame in the thread and replies from the
        // map. received and replied are read only after the join.
        std::thread slave([&] {
            std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
            received = modbus_receive(context.ctx, query);
            if (received > 0)
                replied = modbus_reply(context.ctx, query, received, map);
        });
        pty.write(ToQt(thermocfg::SealRequest(*out.request).value()));
        slave.join();
        ASSERT_GT(received, 0) << "libmodbus refused the frame: " << modbus_strerror(errno);
        ASSERT_GT(replied, 0);
        // replied is the length of the answer in bytes, so exactly one frame is read and nothing
        // is left for the next case.
        const ByteArray answer = FromQt(pty.read(replied, 3000));
        // A Modbus read answer does not name its register, so the kind noted by RunCommand has to
        // tell the decoder what was asked.
        const auto decoded = thermocfg::DecodeAnswer(out.pendingKind.value_or(0), answer,
                                                     thermocfg::kDefaultResetGuard, kC);
        ASSERT_TRUE(decoded) << thermocfg::GetHEXString(answer);
        EXPECT_EQ(decoded->updates, c.updates);
        EXPECT_EQ(decoded->message, c.message);
    }
    // The decoded answers alone do not prove that the writes took effect; the map does.
    EXPECT_EQ(map->tab_registers[0x0109], 0xA55A); // the reset guard value
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(map->tab_registers[0x0604 + n], 1000) << n; // K values of CH1..CH4
    modbus_mapping_free(map);
}

#else

TEST(LibmodbusPeer, NeedsLibmodbus) {
    GTEST_SKIP() << "libmodbus-dev is not installed";
}

#endif

} // namespace
