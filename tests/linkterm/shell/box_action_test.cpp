// Every way a user changes a box reaches the dispatch once: the mouse, the space bar and the
// action that assistive technologies call; a state set by the program reaches it not at all.

#include "shell_fixture.h"

#include "linkterm/shell/control_table.h"
#include "linkterm/shell/controls.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QTest>

using namespace linkterm;
using shelltest::ShellTest;

namespace {

// The parameter is the id of a box. SetUp registers a recording handler for that id, so a test can
// compare how often the dispatch ran with what the box itself shows.
struct BoxActionTest : ShellTest, testing::WithParamInterface<int> {
    int dispatched = 0;
    bool checkedWhenDispatched = false;

    void SetUp() override {
        ShellTest::SetUp();
        RegisterCommand(GetParam(), [this](int id, int code) {
            ++dispatched;
            EXPECT_EQ(code, kBnClicked);
            // Read inside the handler, not after the event: it shows that the box had already
            // changed when its command ran, which a handler that acts on the new state relies on.
            checkedWhenDispatched = IsControlChecked(id);
        });
    }
    QAbstractButton* box() { return qobject_cast<QAbstractButton*>(Control(GetParam())); }
    QAccessibleInterface* accessible() { return QAccessible::queryAccessibleInterface(box()); }
};

TEST_P(BoxActionTest, EachUserWayReachesTheDispatchOnceAndTheProgramsOwnChangeDoesNot) {
    ASSERT_NE(box(), nullptr);
    QTest::mouseClick(box(), Qt::LeftButton, {}, box()->rect().center());
    EXPECT_EQ(dispatched, 1);
    EXPECT_TRUE(box()->isChecked());
    EXPECT_TRUE(checkedWhenDispatched);

    // Space has to untick the box again, and that holds for the radio button among the parameters
    // too: a second action reverses the first instead of leaving it ticked.
    box()->setFocus();
    QTest::keyClick(box(), Qt::Key_Space);
    EXPECT_EQ(dispatched, 2);
    EXPECT_FALSE(box()->isChecked());

    QAccessibleActionInterface* actions = accessible()->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(dispatched, 3);
    EXPECT_TRUE(box()->isChecked());
    EXPECT_TRUE(checkedWhenDispatched);
    EXPECT_TRUE(accessible()->state().checked);

    // The three user actions left the box ticked, so setting it to false is a real change; the
    // count staying at 3 shows that the change came without a dispatch.
    SetControlChecked(GetParam(), false);
    EXPECT_FALSE(box()->isChecked());
    EXPECT_FALSE(accessible()->state().checked);
    EXPECT_EQ(dispatched, 3);
}

TEST_P(BoxActionTest, TheBoxKeepsItsRoleAndNameAndADisabledBoxOffersNoToggle) {
    const ControlRow* row = FindControlRow(GetParam());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(accessible()->role(), row->kind == ControlKind::RadioButton ? QAccessible::RadioButton
                                                                          : QAccessible::CheckBox);
    EXPECT_EQ(accessible()->text(QAccessible::Name), QString::fromUtf8(row->accessibleName));
    EXPECT_TRUE(accessible()->state().checkable);

    EnableControl(GetParam(), false);
    // The action is called directly although a disabled box no longer lists it: leaving it out of
    // the names is not enough, the call itself has to do nothing.
    accessible()->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(accessible()->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    EXPECT_EQ(dispatched, 0);
    EXPECT_FALSE(box()->isChecked());
}

// A receive area's "16进制", a send area's "16进制", "循环发送", "随机本地端口", "Ping设备".
INSTANTIATE_TEST_SUITE_P(Boxes, BoxActionTest, testing::Values(1056, 1065, 1067, 1193, 1180));

} // namespace
