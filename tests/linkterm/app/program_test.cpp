/*
 * Runs the program's main dialog under a zero-delay timer whose callback presses Escape twice,
 * while scripted message box answers decide whether it closes.
 */
#include "linkterm/app/register_all_parts.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace linkterm;

TEST(Program, StartsWithEveryPartAndEndsOnlyThroughTheConfirmation) {
    ClearDispatch();
    RegisterAllParts();
    platform::MessageBoxRecorder boxes;
    boxes.script({platform::MsgAnswer::No, platform::MsgAnswer::Yes});
    bool sawDialog = false;
    // The timer has to be armed before RunMainDialog, which returns after the dialog has ended;
    // the callback runs inside that call, and sawDialog carries its finding out.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(MainDialog());
        ASSERT_NE(dialog, nullptr);
        sawDialog = dialog->isVisible() && Control(1011) != nullptr;
        QTest::keyClick(dialog, Qt::Key_Escape); // No: it goes on
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape); // Yes: it ends
    });
    EXPECT_EQ(RunMainDialog(), 0);
    EXPECT_TRUE(sawDialog);
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[1], "确定要退出吗？");
    ClearDispatch();
}
