// The Ping dialog with real widgets: its controls, runs to the loopback through it, and the
// main dialog's way into it.

#include "linkterm/ping/ping_commands.h"
#include "linkterm/ping/ping_dialog.h"
#include "linkterm/ping/ping_tool.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dialog_font.h"
#include "linkterm/shell/ip_address_edit.h"

#include "platform/clock.h"
#include "platform/icmp_socket.h"
#include "platform/message_box.h"

#include "tests/linkterm/ping/qt_printers.h"
#include "tests/linkterm/shell/shell_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace linkterm;

namespace {

// Addresses are numbers with the first part in the highest byte: 0x7F, 0, 0, 1 reads as 127.0.0.1.
constexpr std::uint32_t kLoopback = 0x7F000001;

// One step for a waiting loop: it handles the pending events, so the window thread keeps serving
// its widgets, and then sleeps a millisecond so that the wait does not spin.
void pump() {
    QApplication::processEvents();
    platform::sleepMs(1);
}

struct PingDialogTest : testing::Test {
    platform::MessageBoxRecorder boxes;
    // Runs after the dialogs local to a test body are gone, also when an ASSERT left the body
    // early, and while the message box recorder still exists.
    void TearDown() override { ShutdownPing(pump); }
};

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a test body.
// In a helper it would leave only the helper.
#define SKIP_WITHOUT_ICMP_SOCKET()                                                                 \
    if (!platform::IcmpSocket::open().socket)                                                      \
    GTEST_SKIP() << "this user may open neither a raw nor a datagram ICMP socket here"

// A run's output: the start line, four replies and the statistics, line breaks as the output
// shows them.
bool isOneLoopbackRun(const QString& text) {
    // A reply shows either "<1 ms" or a whole number from 1 up; "时间=0 ms" does not match. The
    // count {4} and the leading anchor reject a missing reply and any text before the start line.
    static const QRegularExpression run(QStringLiteral(
        "^正在 ping 127\\.0\\.0\\.1 具有 64 字节的数据：\n"
        "(来自 127\\.0\\.0\\.1 的回复：字节=64 ( 时间<1 ms| 时间=[1-9][0-9]* ms)\n){4}"
        "\n127\\.0\\.0\\.1 的 统计信息：\n\t数据包：已发送 = 4，已接收 = 4，丢包 = 0\n\n\n$"));
    return run.match(text).hasMatch();
}

// The end of a run is read from the button alone, so the button must already be disabled when the
// wait begins; otherwise it returns at once. qWaitFor processes events meanwhile and gives false
// after 20 seconds.
bool waitForRunEnd(PingDialog& d) {
    return QTest::qWaitFor([&] { return d.pingButton()->isEnabled(); }, 20000);
}

TEST_F(PingDialogTest, HoldsItsControlsWithNumbersNamesAndTheAddressHandedIn) {
    PingDialog d(nullptr, 0xC0A80001);
    EXPECT_EQ(d.objectName(), QStringLiteral("121"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ping工具"));
    EXPECT_TRUE(d.isModal());
    // The size depends on the font's metrics, so the expected pixels come from the same conversion
    // of template units and are not fixed numbers.
    EXPECT_EQ(d.size(), TemplateUnitsToPixels(DialogFont(10), 315, 198));

    struct Row {
        int id;
        // Compared only for push buttons; the empty captions of the other two rows are not
        // checked.
        const char* caption;
        const char* accessibleName;
    };
    for (const Row& r : {Row{1188, "", "IP地址"}, Row{1186, "Ping", "Ping"},
                         Row{1187, "退出", "退出"}, Row{1184, "", "Ping结果"}}) {
        auto* w = d.findChild<QWidget*>(QString::number(r.id));
        ASSERT_TRUE(w) << r.id;
        EXPECT_EQ(w->accessibleName(), QString::fromUtf8(r.accessibleName)) << r.id;
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(b->text(), QString::fromUtf8(r.caption));
        }
        EXPECT_TRUE(d.rect().contains(w->geometry())) << r.id;
    }
    EXPECT_TRUE(d.pingButton()->isDefault());
    EXPECT_FALSE(d.exitButton()->isDefault());
    EXPECT_TRUE(d.output()->isReadOnly());
    auto* label = d.findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("IP地址"));
    EXPECT_EQ(label->buddy(), d.addressControl());
    EXPECT_EQ(d.addressControl()->text(), QStringLiteral("192.168.0.1"));

    // The address is the control's value for assistive technologies, and follows a change.
    QAccessibleInterface* ip = QAccessible::queryAccessibleInterface(d.addressControl());
    ASSERT_TRUE(ip);
    EXPECT_EQ(ip->text(QAccessible::Name), QStringLiteral("IP地址"));
    EXPECT_EQ(ip->text(QAccessible::Description), QStringLiteral("192.168.0.1"));
    // The interface obtained before the change is asked again, so a description copied when it was
    // created would fail here.
    d.addressControl()->setText(QStringLiteral("10.0.0.7"));
    EXPECT_EQ(ip->text(QAccessible::Description), QStringLiteral("10.0.0.7"));
}

TEST_F(PingDialogTest, TwoRunsToTheLoopbackAppendOneAfterTheOther) {
    SKIP_WITHOUT_ICMP_SOCKET();
    PingDialog d(nullptr, kLoopback);
    d.show();
    QTest::mouseClick(d.pingButton(), Qt::LeftButton);
    // Checked before any wait, because a button still enabled here would make waitForRunEnd
    // succeed without a run.
    EXPECT_FALSE(d.pingButton()->isEnabled()) << "disabled while the run goes on";
    ASSERT_TRUE(waitForRunEnd(d));
    const QString first = d.output()->toPlainText();
    EXPECT_TRUE(isOneLoopbackRun(first)) << first.toStdString();

    // Enter presses the default button "Ping".
    d.addressControl()->field(3)->setFocus();
    QTest::keyClick(d.addressControl()->field(3), Qt::Key_Return);
    EXPECT_FALSE(d.pingButton()->isEnabled());
    ASSERT_TRUE(waitForRunEnd(d));
    const QString both = d.output()->toPlainText();
    // Fatal on failure, since cutting off first.size() characters isolates the second run only if
    // the old output is still the prefix.
    ASSERT_TRUE(both.startsWith(first));
    EXPECT_TRUE(isOneLoopbackRun(both.mid(first.size()))) << both.toStdString();

    // What the output shows reaches assistive technologies through the text interface.
    QAccessibleInterface* output = QAccessible::queryAccessibleInterface(d.output());
    ASSERT_TRUE(output && output->textInterface());
    const int length = output->textInterface()->characterCount();
    EXPECT_EQ(output->textInterface()->text(0, length), both);
    EXPECT_TRUE(output->state().readOnly);
}

TEST_F(PingDialogTest, IncompleteAddressShowsTheMessageAndLeavesPingUsable) {
    PingDialog d(nullptr, kLoopback);
    d.show();
    // One empty field is enough to make the whole address incomplete.
    d.addressControl()->field(1)->clear();
    QTest::mouseClick(d.pingButton(), Qt::LeftButton);
    // No ping goes out, yet the button must come back after the message, so the same wait serves
    // here.
    ASSERT_TRUE(waitForRunEnd(d));
    const auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("IP地址输入有误，请重新输入。"));
    EXPECT_EQ(shown[0].title, QStringLiteral("错误"));
    EXPECT_EQ(shown[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(shown[0].owner, &d);
    EXPECT_TRUE(d.output()->toPlainText().isEmpty());
    EXPECT_FALSE(PingRunning());
}

TEST_F(PingDialogTest, ClosedMidRunPrintsNoStatisticsAndDoesNotJoinTheNextRun) {
    SKIP_WITHOUT_ICMP_SOCKET();
    PingDialog first(nullptr, kLoopback);
    first.show();
    QTest::mouseClick(first.pingButton(), Qt::LeftButton);
    // The first reply shows that the run is under way with more requests to come, so the close
    // lands in the middle of it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return first.output()->toPlainText().contains(QStringLiteral("来自")); }, 20000));
    QTest::mouseClick(first.exitButton(), Qt::LeftButton);
    // 2 is neither QDialog's Rejected (0) nor its Accepted (1), so it tells this way of closing
    // from the standard ones.
    EXPECT_EQ(first.result(), 2);
    EXPECT_FALSE(first.isVisible());
    // The closed dialog is only hidden; its object lives to the end of the test, so its output can
    // be compared with this copy later.
    const QString atClose = first.output()->toPlainText();

    // A new dialog and run at once, while the first run may still be inside its pause.
    PingDialog second(nullptr, kLoopback);
    second.show();
    QTest::mouseClick(second.pingButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd(second));
    // Called while both dialogs still exist, so that a late line of the first run would show in
    // the comparison below. TearDown calls it again, so a repeated call must be harmless.
    ShutdownPing(pump);

    EXPECT_EQ(first.output()->toPlainText(), atClose) << "the stopped run wrote on";
    EXPECT_FALSE(atClose.contains(QStringLiteral("统计信息")));
    const QString text = second.output()->toPlainText();
    EXPECT_TRUE(isOneLoopbackRun(text)) << text.toStdString();
}

// The main dialog's radio button and menu item, with the real dialog opened modally.
struct PingCommandTest : shelltest::ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        RegisterPingTool();
    }
    void TearDown() override {
        // Reverse order of SetUp: the ping tool ends while the shell fixture is still in place for
        // the events that pump handles.
        ShutdownPing(pump);
        ShellTest::TearDown();
    }

    // Runs inside the modal dialog, then closes it with "退出".
    void whileOpen(const std::function<void(PingDialog&)>& check) {
        // Call this before the action that opens the dialog: that action blocks in the modal event
        // loop, and only this timer, firing inside the loop, gets the dialog closed. The check is
        // captured by value because whileOpen has returned by then.
        QTimer::singleShot(0, [check] {
            auto* d = dynamic_cast<PingDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d) << "the Ping dialog is not open";
            EXPECT_TRUE(IsControlChecked(kPingRadioButton)) << "ticked while the dialog is open";
            check(*d);
            QTest::mouseClick(d->exitButton(), Qt::LeftButton);
        });
    }
};

TEST_F(PingCommandTest, MenuItemOpensTheDialogWithTheTargetIpAndPingsIt) {
    SKIP_WITHOUT_ICMP_SOCKET();
    SetControlText(1013, QStringLiteral("127.0.0.1"));
    // Shows that the check ran to its end; a failed ASSERT inside the lambda leaves only the
    // lambda, and the dialog is still closed afterwards.
    bool ran = false;
    whileOpen([&](PingDialog& d) {
        EXPECT_EQ(d.addressControl()->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(d.parentWidget(), MainDialog());
        QTest::mouseClick(d.pingButton(), Qt::LeftButton);
        ASSERT_TRUE(waitForRunEnd(d));
        EXPECT_TRUE(isOneLoopbackRun(d.output()->toPlainText()));
        ran = true;
    });
    MainDialogProc(kPingMenuItem, kBnClicked);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(IsControlChecked(kPingRadioButton)) << "unticked when the dialog closes";
    EXPECT_TRUE(IsControlEnabled(kPingRadioButton));
}

TEST_F(PingCommandTest, RadioButtonWithAnEmptiedTargetIpOpensTheDialogAtZero) {
    auto* target = qobject_cast<IpAddressEdit*>(Control(1013));
    ASSERT_TRUE(target);
    target->clear();
    QString shown;
    whileOpen([&](PingDialog& d) { shown = d.addressControl()->text(); });
    QTest::mouseClick(static_cast<QAbstractButton*>(Control(kPingRadioButton)), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(IsControlChecked(kPingRadioButton));
}

} // namespace
