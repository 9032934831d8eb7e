// The network settings group: presets, adapter listing, protocol choice and the port fields.

#include "net_fixture.h"

#include <QComboBox>

namespace nettest {
namespace {

using namespace linkterm;
using platform::NetworkAdapter;

// Drives the dialog's network group through its controls and compares the text, selection and
// enabled state they show afterwards. The adapter hook hands out a copy of one shared vector, so a
// test edits that vector and then presses the refresh button to bring the new listing into the
// group. Tests that pick another adapter set the selection first and then send the change
// notification themselves. The pure text functions are checked apart, without the dialog.
std::vector<NetworkAdapter> listed;

struct NetSettingsTest : NetChannelTest {
    void SetUp() override {
        // Assigned afresh for each test, because the vector is global and tests append to it or
        // clear it. The loopback entry has no MAC bytes on purpose: its line must still show six
        // zero bytes.
        listed = {{QStringLiteral("eth0"),
                   QStringLiteral("192.168.1.10"),
                   {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
                  {QStringLiteral("lo"), QStringLiteral("127.0.0.1"), {}}};
        NetChannelTest::SetUp();
        // The lambda reads the vector at each call, so later edits are seen by the next listing.
        // It needs no capture, since the vector has static storage.
        platform::setAdapterListingForTesting(
            [] { return std::optional<std::vector<NetworkAdapter>>(listed); });
        // Installing the hook does not list by itself. This call puts the two entries above into
        // the group before the test body starts.
        ListAdapters();
    }
    QStringList adapterEntries() {
        QStringList entries;
        auto* list = qobject_cast<QComboBox*>(Control(kAdapterList));
        for (int i = 0; i < list->count(); ++i)
            entries.append(list->itemText(i));
        return entries;
    }
};

TEST(NetSettingsText, AdapterLinesAndPortFields) {
    EXPECT_EQ(AdapterLine({QStringLiteral("eth0"),
                           QStringLiteral("192.168.1.10"),
                           {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}),
              "IP:192.168.1.10 MAC:00-1A-2B-3C-4D-5E");
    // An adapter with an empty MAC prints six zero bytes. That differs from having no adapter,
    // where nothing follows "MAC:".
    EXPECT_EQ(AdapterLine({QStringLiteral("tun0"), QStringLiteral("0.0.0.0"), {}}),
              "IP:0.0.0.0 MAC:00-00-00-00-00-00");
    EXPECT_EQ(AdapterEntry(3, {QStringLiteral("wlan0"), {}, {}}), "3.wlan0");

    // One text is read under two rules. As a target it counts only from 1 to 65535, else there is
    // no value; as a local port it keeps the low 16 bits. So 70000 gives no target but local 70000
    // - 65536 = 4464, and -5 gives 65536 - 5 = 65531. Reading stops at the first non-digit, hence
    // 12 from "12ab". In the last row 1234567 is 0x12D687, whose low half is 0xD687.
    const struct {
        const char* text;
        std::optional<std::uint16_t> target;
        std::uint16_t local;
    } ports[] = {
        {"8800", 8800, 8800},
        {"1", 1, 1},
        {"65535", 65535, 65535},
        {"0", {}, 0},
        {"65536", {}, 0},
        {"70000", {}, 4464},
        {"abc", {}, 0},
        {"", {}, 0},
        {"12ab", 12, 12},
        {"-5", {}, 65531},
        {"12345678", {}, 0xD687} /* its first 7 characters: 1234567 */,
    };
    for (const auto& p : ports) {
        EXPECT_EQ(TargetPortOf(QString::fromLatin1(p.text)), p.target) << p.text;
        EXPECT_EQ(LocalPortOf(QString::fromLatin1(p.text)), p.local) << p.text;
    }
}

TEST_F(NetSettingsTest, TheGroupStartsAsTcpServerOnTheFirstAdapter) {
    EXPECT_EQ(adapterEntries(), (QStringList{"1.eth0", "2.lo"}));
    EXPECT_EQ(GetListSelection(kAdapterList), 0);
    EXPECT_EQ(text(kAdapterLine), "IP:192.168.1.10 MAC:00-1A-2B-3C-4D-5E");
    EXPECT_EQ(text(kTargetIp), "192.168.1.10");
    EXPECT_EQ(LocalAddress(), 0xC0A8010Au);
    EXPECT_EQ(GetListSelection(kProtocolList), kTcpServer);
    EXPECT_EQ(text(kProtocolList), "TCP Server");
    EXPECT_EQ(text(kLocalPortEdit), "8800");
    EXPECT_EQ(text(kTargetPortEdit), "8800");
    EXPECT_EQ(text(1069), "500");
    EXPECT_EQ(text(kNetOpenButton), "监听");
    EXPECT_EQ(status(), "网络状态：未连接");
    // A server has no target to dial, so the target fields are disabled although they are filled
    // in.
    EXPECT_FALSE(enabled(kTargetIp));
    EXPECT_FALSE(enabled(kTargetPortEdit));
    EXPECT_FALSE(enabled(kRandomPortBox));
    EXPECT_TRUE(enabled(kLocalPortEdit));
}

TEST_F(NetSettingsTest, ChoosingAnAdapterShowsItAndOverwritesTheTargetIp) {
    // A typed target, present so that the change below can be seen to replace it.
    SetControlText(kTargetIp, QStringLiteral("10.0.0.5"));
    SetListSelection(kAdapterList, 1);
    MainDialogProc(kAdapterList, kCbnSelChange);
    EXPECT_EQ(text(kAdapterLine), "IP:127.0.0.1 MAC:00-00-00-00-00-00");
    EXPECT_EQ(text(kTargetIp), "127.0.0.1");
    EXPECT_EQ(LocalAddress(), 0x7F000001u);

    // "刷新" after an adapter was added lists it and selects the first entry again.
    listed.push_back({QStringLiteral("usb0"), QStringLiteral("0.0.0.0"), {}});
    click(kRefreshButton);
    EXPECT_EQ(adapterEntries(), (QStringList{"1.eth0", "2.lo", "3.usb0"}));
    EXPECT_EQ(GetListSelection(kAdapterList), 0);
    EXPECT_EQ(text(kTargetIp), "192.168.1.10");

    // An adapter without an IPv4 address binds to every local address.
    SetListSelection(kAdapterList, 2);
    MainDialogProc(kAdapterList, kCbnSelChange);
    EXPECT_EQ(text(kAdapterLine), "IP:0.0.0.0 MAC:00-00-00-00-00-00");
    EXPECT_EQ(LocalAddress(), 0u);
}

TEST_F(NetSettingsTest, MoreThanEightAdaptersAreAllListedAndNoAdapterBindsToEveryAddress) {
    listed.clear();
    // The index starts at 0 and the shown number at 1, so the eleventh entry is "11.if10" with
    // address 10.0.0.10.
    for (int i = 0; i < 11; ++i)
        listed.push_back({QStringLiteral("if%1").arg(i), QStringLiteral("10.0.0.%1").arg(i), {}});
    click(kRefreshButton);
    EXPECT_EQ(adapterEntries().size(), 11);
    EXPECT_EQ(adapterEntries().last(), "11.if10");
    SetListSelection(kAdapterList, 10);
    MainDialogProc(kAdapterList, kCbnSelChange);
    EXPECT_EQ(text(kTargetIp), "10.0.0.10");

    listed.clear();
    // Typed before the refresh to show the difference: a refresh that finds an adapter overwrites
    // the target, one that finds none leaves it.
    SetControlText(kTargetIp, QStringLiteral("10.1.2.3"));
    click(kRefreshButton);
    EXPECT_EQ(GetListCount(kAdapterList), 0);
    EXPECT_EQ(text(kAdapterLine), "IP:0.0.0.0 MAC:");
    EXPECT_EQ(text(kTargetIp), "10.1.2.3"); // the user's target stays
    EXPECT_EQ(LocalAddress(), 0u);
}

TEST_F(NetSettingsTest, EachProtocolEnablesAndCaptionsItsControls) {
    struct Case {
        int protocol;
        const char* caption;
        bool targetIp, targetPort, randomBox, localPort;
    };
    // UDP comes again at the end, after the client and server rows have each disabled some of its
    // controls, so a control that stays off after a change of role fails there.
    const Case cases[] = {
        {kUdp, "创建", true, true, true, true},
        {kTcpClient, "连接", true, true, false, false},
        {kTcpServer, "监听", false, false, false, true},
        {kUdp, "创建", true, true, true, true},
    };
    for (const Case& c : cases) {
        chooseProtocol(c.protocol);
        EXPECT_EQ(text(kNetOpenButton), QString::fromUtf8(c.caption));
        // The accessible name has to follow the caption, or a screen reader would announce the
        // previous role's action.
        EXPECT_EQ(accessible(kNetOpenButton, QAccessible::Name), QString::fromUtf8(c.caption));
        EXPECT_EQ(enabled(kTargetIp), c.targetIp) << c.protocol;
        EXPECT_EQ(enabled(kTargetPortEdit), c.targetPort) << c.protocol;
        EXPECT_EQ(enabled(kRandomPortBox), c.randomBox) << c.protocol;
        EXPECT_EQ(enabled(kLocalPortEdit), c.localPort) << c.protocol;
    }
}

TEST_F(NetSettingsTest, TheRandomBoxIsForUdpOnlyAndLeavingUdpGivesThePortBack) {
    chooseProtocol(kUdp);
    click(kRandomPortBox);
    EXPECT_EQ(text(kLocalPortEdit), "随机");
    EXPECT_FALSE(enabled(kLocalPortEdit));
    click(kRandomPortBox);
    EXPECT_EQ(text(kLocalPortEdit), "8800");
    EXPECT_TRUE(enabled(kLocalPortEdit));

    // Ticked again so that UDP is left while the field shows the placeholder instead of a number.
    // The port must come back even though the client role keeps the field disabled.
    click(kRandomPortBox);
    chooseProtocol(kTcpClient);
    EXPECT_FALSE(IsControlChecked(kRandomPortBox));
    EXPECT_FALSE(enabled(kRandomPortBox));
    EXPECT_EQ(text(kLocalPortEdit), "8800");
    EXPECT_FALSE(enabled(kLocalPortEdit));
    EXPECT_EQ(text(kNetOpenButton), "连接");

    chooseProtocol(kUdp);
    EXPECT_TRUE(enabled(kRandomPortBox));
    // The tick was dropped on leaving UDP and is not restored on return, so the port field can be
    // edited at once.
    EXPECT_FALSE(IsControlChecked(kRandomPortBox));
    EXPECT_TRUE(enabled(kLocalPortEdit));
}

} // namespace
} // namespace nettest
