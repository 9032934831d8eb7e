/*
 * With a MessageBoxRecorder in place, showMessageBox() returns scripted answers and the test runs
 * without a user. Each request is kept in call order, whichever thread made it.
 */
#include "platform/message_box.h"

#include <thread>

#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBox, RecorderNotesEveryBoxAndAnswersFromItsScript) {
    MessageBoxRecorder rec;
    rec.script({MsgAnswer::No});
    EXPECT_EQ(
        showMessageBox(nullptr, "确定要退出吗？", "提示", MsgIcon::Warning, MsgButtons::YesNo),
        MsgAnswer::No);
    // Empty script: the first button.
    EXPECT_EQ(showMessageBox(nullptr, "a", "t", MsgIcon::None, MsgButtons::YesNo), MsgAnswer::Yes);
    // From a worker thread too.
    MsgAnswer fromWorker = MsgAnswer::Cancel;
    // Joining before the checks ensures fromWorker is written before this thread reads it.
    std::thread([&] {
        fromWorker = showMessageBox(nullptr, "w", "警告", MsgIcon::Warning);
    }).join();
    // The script is used up and no buttons were named, so the answer is Ok.
    EXPECT_EQ(fromWorker, MsgAnswer::Ok);

    const auto shown = rec.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "确定要退出吗？");
    EXPECT_EQ(shown[0].title, "提示");
    EXPECT_EQ(shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(shown[2].text, "w");
}
