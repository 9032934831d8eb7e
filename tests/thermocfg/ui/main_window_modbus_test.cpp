// The window's write commands against libmodbus as the slave, on a pseudo-terminal pair made
// by socat: each request must land in the registers libmodbus's own decoding puts it in.

#include "platform/message_box.h"
#include "platform/serial_device_map.h"
#include "tests/thermocfg/ui/support/allowed_ports_library.h"
#include "tests/thermocfg/ui/support/ui_test_support.h"
#include "thermocfg/ui/frm_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#ifdef TQ_HAVE_LIBMODBUS
#include "tests/support/fixtures/modbus_slave.h"
#endif

#include <functional>
#include <vector>

using thermocfg::frmMain;
using uitest::Find;

namespace {

#ifdef TQ_HAVE_LIBMODBUS

constexpr int kStation = testsupport::ModbusSlave::kStation;
// The background value put in the slave's registers before each write. No case below expects it,
// so a register that still holds it was not written, and a write that went astray shows up beside
// the target.
constexpr std::uint16_t kUntouched = 0x7777;

using testsupport::ModbusSlave;

// Joins the window to the slave: one end of the pseudo-terminal pair is registered as COM7 and
// opened by the window, the other end is served by ModbusSlave. Text and List are public because
// the fill functions of WriteCase reach them through a reference to this class.
class MainWindowModbusTest : public testing::Test {
public:
    QLineEdit* Text(const QString& name) { return Find<QLineEdit>(*window, name); }
    QComboBox* List(const QString& name) { return Find<QComboBox>(*window, name); }

protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            GTEST_SKIP() << "socat is not installed";
        uitest::ClearSettings();
        pair = std::make_unique<uitest::SocatPair>();
        ASSERT_TRUE(pair->ok());
        // The number 7 recurs in AllowPorts, in the "COM7" looked up in ComboPort and in TearDown;
        // change them together.
        ASSERT_EQ(platform::registerSerialDevice(pair->a(), 7), 7);
        slave = std::make_unique<ModbusSlave>(pair->b());
        ASSERT_TRUE(slave->ok());
        uitest::AllowPorts({7});
        window = std::make_unique<frmMain>(uitest::AllowedPortsLibrary());
        window->show();
        window->Load();
        auto* port = Find<QComboBox>(*window, QStringLiteral("ComboPort"));
        // findText gives -1 for a missing entry, which clears the selection, so a port that was
        // not listed surfaces at the PortOpen check below.
        port->setCurrentIndex(port->findText(QStringLiteral("COM7")));
        Find<QComboBox>(*window, QStringLiteral("Combt"))->setCurrentIndex(5); // 9600
        uitest::Press(*window, QStringLiteral("cmdOpenPort"));
        ASSERT_TRUE(window->comm()->PortOpen());
        Text("Slaveaddr")->setText(QString::number(kStation));
    }
    // Runs after a skipped or failed SetUp too, when some pointers are still null; reset() accepts
    // that. The window goes before the slave and the pair it talks through.
    void TearDown() override {
        window.reset();
        slave.reset();
        pair.reset();
        platform::unregisterSerialDevice(7);
    }

    // The count covers the monitor's whole text, so callers compare it with a count taken before
    // the press.
    int Echoes() { return uitest::Count(uitest::MonitorText(*window), QStringLiteral("接收: ")); }

    platform::MessageBoxRecorder boxes;
    std::unique_ptr<uitest::SocatPair> pair;
    std::unique_ptr<ModbusSlave> slave;
    std::unique_ptr<frmMain> window;
};

struct WriteCase {
    const char* button;
    std::function<void(MainWindowModbusTest&)> fill;
    int firstRegister;
    std::vector<std::uint16_t> values; // from firstRegister on
};

TEST_F(MainWindowModbusTest, WritesLandInTheirRegisters) {
    auto text = [](const char* name, const char* value) {
        return [=](MainWindowModbusTest& t) {
            t.Text(QString::fromLatin1(name))->setText(QString::fromUtf8(value));
        };
    };
    auto list = [](const char* name, int index) {
        return [=](MainWindowModbusTest& t) {
            t.List(QString::fromLatin1(name))->setCurrentIndex(index);
        };
    };
    auto both = [](std::function<void(MainWindowModbusTest&)> a,
                   std::function<void(MainWindowModbusTest&)> b) {
        return [=](MainWindowModbusTest& t) {
            a(t);
            b(t);
        };
    };
    // CHx picks the channel by adding its index to the first channel's register: index 3 turns
    // 1540 into 1543. Values land as 16 bits: "-0.5" is sent in tenths, -5 or 0xFFFB, and 70000
    // keeps its low word, 70000 - 65536 = 4464 = 0x1170. A list may send a code instead of its
    // index: entry 12 of Array_type_CH1 gives 0x1F, entry 10 gives 0x23.
    const WriteCase cases[] = {
        // all four channels at once
        {"Command12", list("Array_type_CH1", 12), 220, {0x1F, 0x1F, 0x1F, 0x1F}},
        {"Command17", list("CH_EN", 1), 600, {1, 1, 1, 1}},
        {"Command13", text("Array_Rp", "1000"), 1540, {1000, 1000, 1000, 1000}},
        {"Command14", text("Array_Bx", "3950"), 1520, {3950, 3950, 3950, 3950}},
        // one register
        {"Command3", both(list("CHx", 2), text("just1", "-0.5")), 502, {0xFFFB}},
        {"Command10", both(list("CHx", 3), text("Array_Rp", "70000")), 1543, {0x1170}},
        {"B_set", both(list("CHx", 1), text("Array_Bx", "-1")), 1521, {0xFFFF}},
        {"Command26", both(list("CHx", 0), list("Array_type_CH1", 10)), 220, {0x23}},
        {"Command16", both(list("CHx", 3), list("CH_EN", 0)), 603, {0}},
        {"Command6", list("bt", 11), 31, {11}},
        {"Command64", list("usart_stop", 2), 34, {2}},
        {"Command60", list("usart_PS", 1), 35, {1}},
        {"Command21", text("fhGPRSaddr", "247"), 30, {247}},
        {"Command59", [](MainWindowModbusTest&) {}, 37, {0x55AA}},
        {"Command83", [](MainWindowModbusTest&) {}, 265, {0xA55A}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.button);
        // Refilled for each case, since several write the same registers: 220 is the target of
        // both Command12 and Command26.
        slave->Fill(kUntouched);
        c.fill(*this);
        const int echoes = Echoes();
        uitest::Press(*window, QString::fromLatin1(c.button));
        // libmodbus answers only a request it decoded with a right CRC; the echo shows it came.
        ASSERT_TRUE(uitest::WaitFor([&] { return Echoes() == echoes + 1; }));
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(slave->Register(c.firstRegister + static_cast<int>(i)), c.values[i])
                << "register " << c.firstRegister + static_cast<int>(i);
        // The registers on either side must be untouched; for four values from 220 these are 219
        // and 224.
        EXPECT_EQ(slave->Register(c.firstRegister - 1), kUntouched);
        EXPECT_EQ(slave->Register(c.firstRegister + static_cast<int>(c.values.size())), kUntouched);
    }
    // libmodbus echoes the communication reset: the window confirms it.
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("复位成功"));
    // One box for all the cases together: the other writes must succeed without a message.
    EXPECT_EQ(boxes.texts().size(), 1u);
}

TEST_F(MainWindowModbusTest, ReadsShowWhatTheSlaveHolds) {
    slave->Fill(0);
    slave->Set(0x20, static_cast<std::uint16_t>(-2048));
    // 0x0607 is 1543, the register Command10 writes for CHx index 3. 40000 is above 32767, so a
    // signed reading would show -25536.
    slave->Set(0x06 * 256 + 0x07, 40000); // K value of CH4
    // Register 223, the fourth channel's type; it must match the CHx index 3 chosen below.
    slave->Set(0xDC + 3, 0x1F);
    slave->Set(0x04, 0x05);
    List(QStringLiteral("CHx"))->setCurrentIndex(3);
    struct ReadCase {
        const char* button;
        std::function<bool()> shown;
    };
    const ReadCase reads[] = {
        {"Command25",
         [&] { return Text(QStringLiteral("NtcTemp"))->text() == QStringLiteral("错误"); }},
        {"Command9",
         [&] { return Text(QStringLiteral("Array_Rp"))->text() == QStringLiteral("40000"); }},
        {"Command27",
         [&] {
             return List(QStringLiteral("Array_type_CH1"))->currentText() == QStringLiteral("NTC");
         }},
    };
    for (const ReadCase& r : reads) {
        SCOPED_TRACE(r.button);
        uitest::Press(*window, QString::fromLatin1(r.button));
        // EXPECT lets the remaining reads run after one fails.
        EXPECT_TRUE(uitest::WaitFor(r.shown));
    }
}

#else

// A plain TEST, as the fixture is compiled only with libmodbus; the suite then reports a skip
// instead of vanishing.
TEST(MainWindowModbusTest, NeedsLibmodbus) {
    GTEST_SKIP() << "libmodbus is not installed";
}

#endif

} // namespace
