// The "工具" menu's send and line items on the serial side, through a pseudo-terminal: the check
// and the new-line choice on what goes out, and RTS, DTR, break and the modem lines.

#include "serial_fixture.h"

#include "linkterm/datapath/send_framing.h"
#include "linkterm/serial/serial_line_control.h"
#include "linkterm/shell/send_tools_menu.h"
#include "tests/support/fixtures/menu_item.h"

#include <vector>

namespace serialtest {
namespace {

using namespace linkterm;

using testsupport::chooseMenuItem;

TEST_F(SerialChannelTest, TheCheckAndTheNewLineGoOutWithTheTextAndAreCounted) {
    openPort();
    const struct {
        int checksum; // 0..3: 无, Modbus CRC-16, 累加和, XOR
        int newLine;  // 0..3: 文本前 CR LF, 文本后 CR LF, 文本后 LF, 文本后 CR
        bool newLineBox;
        bool hex;
        QString text;
        QByteArray out;
    } cases[] = {
        {1, 0, false, true, QStringLiteral("01 03 00 28 00 01"),
         QByteArray::fromHex("0103002800010402")},
        {1, 0, false, false, QStringLiteral("AB"), QByteArray("AB\xb1\xd1", 4)},
        {2, 0, true, false, QStringLiteral("ab"), "\r\nab\xc3"},
        {3, 1, true, true, QStringLiteral("01 02 03"), QByteArray::fromHex("010203000d0a")},
        {3, 2, true, false, QStringLiteral("x"), "xx\n"},
        {0, 3, true, false, QStringLiteral("AT"), "AT\r"},
        {0, 1, false, false, QStringLiteral("AT"), "AT"}, // "发送新行" not ticked
    };
    std::uint32_t counted = 0;
    for (const auto& c : cases) {
        chooseMenuItem(*dialog, kSerialFramingItems.checksumFirst + c.checksum);
        chooseMenuItem(*dialog, kSerialFramingItems.newLineFirst + c.newLine);
        EXPECT_TRUE(IsMenuItemTicked(kSerialFramingItems.checksumFirst + c.checksum));
        SetControlChecked(1139, c.newLineBox);
        SetControlChecked(1065, c.hex);
        SetControlText(1006, c.text);
        click(1023);
        EXPECT_EQ(sent(c.out.size()).toHex(' '), c.out.toHex(' ')) << c.text.toStdString();
        counted += static_cast<std::uint32_t>(c.out.size());
        ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
        EXPECT_TRUE(waitFor([&] { return counter(1077) == QString::number(counted); }))
            << counter(1077).toStdString();
    }
    // An empty send sends nothing, whatever check is chosen.
    SetControlText(1006, QString());
    click(1023);
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_EQ(sentWithin(100), QByteArray());
    EXPECT_TRUE(boxes.texts().empty());

    // The other channel keeps its own choice.
    EXPECT_EQ(SendFramingOf(1019).checksum, SendChecksum::None);
    EXPECT_EQ(SendFramingOf(1019).newLine, NewLinePlacement::CrLfBefore);
}

TEST_F(SerialChannelTest, LineItemsOnAPseudoTerminalWorkAndShowTheLinesAsUnknown) {
    EXPECT_TRUE(IsMenuItemTicked(kRtsMenuItem));
    EXPECT_TRUE(IsMenuItemTicked(kDtrMenuItem));
    EXPECT_FALSE(IsMenuItemEnabled(kBreakMenuItem)); // no port, no break
    EXPECT_EQ(MenuItemText(kModemLineItems[0]), "CTS：未知");

    openPort();
    EXPECT_TRUE(IsMenuItemEnabled(kBreakMenuItem));
    chooseMenuItem(*dialog, kRtsMenuItem);
    chooseMenuItem(*dialog, kDtrMenuItem);
    EXPECT_FALSE(RtsWanted());
    EXPECT_FALSE(DtrWanted());
    chooseMenuItem(*dialog, kBreakMenuItem);
    WaitForSerialBreak();
    // A pseudo-terminal has no modem lines: unknown, and no message.
    const char* names[] = {"CTS：未知", "DSR：未知", "DCD：未知", "RI：未知"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(MenuItemText(kModemLineItems[i]), names[i]);
    EXPECT_TRUE(boxes.texts().empty());
    // The port still carries data.
    SetControlText(1006, QStringLiteral("ok"));
    click(1023);
    EXPECT_EQ(sent(2), "ok");

    CloseSerialPort();
    EXPECT_TRUE(waitFor([] { return !IsMenuItemEnabled(kBreakMenuItem); }));
}

// A link that records what the line items ask of it.
struct RecordingLink : SerialLink {
    std::vector<QString> calls;
    std::optional<platform::SerialModemLines> lines;
    bool clearErrors() override { return true; }
    int bytesWaiting() override { return 0; }
    int read(char*, int) override { return 0; }
    int write(const char*, int n) override { return n; }
    void close() override {}
    bool setRts(bool on) override {
        calls.push_back(QStringLiteral("RTS %1").arg(on));
        return true;
    }
    bool setDtr(bool on) override {
        calls.push_back(QStringLiteral("DTR %1").arg(on));
        return true;
    }
    std::optional<platform::SerialModemLines> modemLines() override { return lines; }
};

// At open only a line the user dropped is touched: a user who never uses the items gets the
// port as the open leaves it.
TEST_F(SerialChannelTest, AnOpeningPortFollowsTheLineItemsAndShowsItsInputLines) {
    RecordingLink untouched;
    untouched.lines = platform::SerialModemLines{true, false, true, false};
    SerialLineOpened(untouched);
    EXPECT_TRUE(untouched.calls.empty());
    const char* shown[] = {"CTS：1", "DSR：0", "DCD：1", "RI：0"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(MenuItemText(kModemLineItems[i]), shown[i]);

    ApplyOutputLines(false, true);
    RecordingLink dropped;
    SerialLineOpened(dropped);
    EXPECT_EQ(dropped.calls, std::vector<QString>{"RTS 0"});
}

} // namespace
} // namespace serialtest
