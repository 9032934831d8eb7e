// The answer path said in words: only the answer to the request decodes as a value; a refusal
// adds its meaning and never shows as a value; a request without an answer adds "无应答" and
// its field shows that it holds no value. The test plays the module on a pseudo-terminal.

#include "platform/message_box.h"
#include "platform/serial_device_map.h"
#include "tests/support/fixtures/pty_pair.h"
#include "tests/thermocfg/ui/support/allowed_ports_library.h"
#include "tests/thermocfg/ui/support/ui_test_support.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/io_indicator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using thermocfg::frmMain;
using uitest::Bytes;
using uitest::Find;
using uitest::MonitorText;

namespace {

class AnswerInWordsTest : public testing::Test {
protected:
    void SetUp() override {
        uitest::ClearSettings();
        ASSERT_TRUE(module.ok());
        ASSERT_EQ(platform::registerSerialDevice(module.slavePath(), 1), 1);
        uitest::AllowPorts({1});
        window = std::make_unique<frmMain>(uitest::AllowedPortsLibrary());
        window->show();
        window->Load();
        Find<QComboBox>(*window, QStringLiteral("ComboPort"))->setCurrentIndex(0);
        Find<QComboBox>(*window, QStringLiteral("Combt"))->setCurrentIndex(5); // 9600
        uitest::Press(*window, QStringLiteral("cmdOpenPort"));
        ASSERT_TRUE(window->comm()->PortOpen());
        Text("Slaveaddr")->setText(QStringLiteral("1"));
        Find<QComboBox>(*window, QStringLiteral("CHx"))->setCurrentIndex(1);
    }
    void TearDown() override {
        window.reset();
        platform::unregisterSerialDevice(1);
    }
    QLineEdit* Text(const char* name) {
        return Find<QLineEdit>(*window, QString::fromLatin1(name));
    }
    // CH1 holds no value: empty, and it says so (to the eye and to assistive technologies).
    bool NoValue(QLineEdit* field) {
        return field->text().isEmpty() && field->placeholderText() == QStringLiteral("无值") &&
               field->accessibleDescription() == QStringLiteral("无值");
    }
    // Reads CH2's live temperature; the module answers with `answer` (nothing when empty).
    void ReadCh2(const QByteArray& answer) {
        uitest::Press(*window, QStringLiteral("Command8"));
        ASSERT_EQ(module.read(8), Bytes({0x01, 0x03, 0x00, 0x29, 0x00, 0x01, 0x55, 0xC2}));
        if (!answer.isEmpty())
            module.write(answer);
    }

    platform::MessageBoxRecorder boxes;
    testsupport::PtyPair module;
    std::unique_ptr<frmMain> window;
};

TEST_F(AnswerInWordsTest, RefusalsAndStrayFramesNeverShowAsValues) {
    const struct {
        const char* what;
        QByteArray answer;
        const char* line; // what the monitor says after the echo
    } cases[] = {
        {"exception 02", Bytes({0x01, 0x83, 0x02, 0xC0, 0xF1}), "模块拒绝：非法寄存器\n"},
        {"exception 01", Bytes({0x01, 0x83, 0x01, 0x80, 0xF0}), "模块拒绝：非法功能\n"},
        {"exception 03", Bytes({0x01, 0x83, 0x03, 0x01, 0x31}), "模块拒绝：非法数据值\n"},
        {"another station", Bytes({0x02, 0x03, 0x02, 0x00, 0xEB, 0xBC, 0x0B}), ""},
        {"another function", Bytes({0x01, 0x04, 0x02, 0x00, 0xEB, 0xF9, 0x7F}), ""},
        {"a byte count of 4", Bytes({0x01, 0x03, 0x04, 0x00, 0xEB, 0x00, 0x01, 0x4B, 0xC7}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = MonitorText(*window);
        ReadCh2(c.answer);
        ASSERT_TRUE(uitest::WaitFor([&] { return NoValue(Text("CH1")); }));
        const QString added = MonitorText(*window).mid(before.size());
        EXPECT_TRUE(added.endsWith(QStringLiteral("接收: \n") +
                                   QString::fromLatin1(c.answer.toHex(' ').toUpper()) +
                                   QStringLiteral("\n") + QString::fromUtf8(c.line)))
            << added.toStdString();
        EXPECT_FALSE(added.contains(QStringLiteral("无应答")));
    }
    // A true answer shows as it always has, and takes the mark away.
    ReadCh2(Bytes({0x01, 0x03, 0x02, 0x00, 0xEB, 0xF8, 0x0B}));
    ASSERT_TRUE(uitest::WaitFor([&] { return Text("CH1")->text() == QStringLiteral("23.5"); }));
    EXPECT_TRUE(Text("CH1")->accessibleDescription().isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(AnswerInWordsTest, NoAnswerIsSaidAndALateAnswerStillLands) {
    ReadCh2({});
    ASSERT_TRUE(uitest::WaitFor(
        [&] { return MonitorText(*window).endsWith(QStringLiteral("\n无应答\n")); }));
    EXPECT_TRUE(NoValue(Text("CH1")));
    // An answer that comes after its time is still the request's answer.
    module.write(Bytes({0x01, 0x03, 0x02, 0x00, 0xEB, 0xF8, 0x0B}));
    ASSERT_TRUE(uitest::WaitFor([&] { return Text("CH1")->text() == QStringLiteral("23.5"); }));

    // The inputs' read: the indicators keep their blank, which says "无数据".
    uitest::Press(*window, QStringLiteral("Command18"));
    ASSERT_EQ(module.read(8).size(), 8);
    ASSERT_TRUE(uitest::WaitFor(
        [&] { return uitest::Count(MonitorText(*window), QStringLiteral("无应答")) == 2; }));
    EXPECT_TRUE(Find<thermocfg::IoIndicator>(*window, QStringLiteral("IOIN1"))
                    ->accessibleDescription()
                    .endsWith(QStringLiteral("无数据")));

    // The sensor type's editable list says it too, in its own text.
    uitest::Press(*window, QStringLiteral("Command27"));
    ASSERT_EQ(module.read(8).size(), 8);
    auto* type = Find<QComboBox>(*window, QStringLiteral("Array_type_CH1"));
    ASSERT_TRUE(
        uitest::WaitFor([&] { return type->accessibleDescription() == QStringLiteral("无值"); }));
    EXPECT_EQ(type->lineEdit()->placeholderText(), QStringLiteral("无值"));
    EXPECT_TRUE(type->currentText().isEmpty());

    // A write to the broadcast address is never answered, and nothing is said about it.
    Text("Slaveaddr")->setText(QStringLiteral("0"));
    Text("Array_Rp")->setText(QStringLiteral("1000"));
    uitest::Press(*window, QStringLiteral("Command10"));
    ASSERT_EQ(module.read(8).size(), 8);
    QTest::qWait(900);
    EXPECT_EQ(uitest::Count(MonitorText(*window), QStringLiteral("无应答")), 3);
}

} // namespace
