#include "shell_fixture.h"

#include "linkterm/shell/controls.h"

#include "platform/ui_bridge.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using namespace linkterm;
using shelltest::ShellTest;

TEST_F(ShellTest, AWorkerReadsAndWritesControlsThroughTheBridge) {
    std::atomic<bool> done{false};
    QString textSeen;
    bool checkedSeen = false;
    int selectionSeen = -2;
    SetControlChecked(1056, true);
    std::thread worker([&] {
        SetControlText(1074, "512");
        textSeen = GetControlText(1017);
        checkedSeen = IsControlChecked(1056);
        selectionSeen = GetListSelection(1015);
        EnableControl(1023, false);
        EXPECT_EQ(Control(1074), nullptr) << "widgets are for the user-interface thread only";
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(GetControlText(1074), "512");
    EXPECT_EQ(textSeen, "TCP Server");
    EXPECT_TRUE(checkedSeen);
    EXPECT_EQ(selectionSeen, 11);
    EXPECT_FALSE(IsControlEnabled(1023));
}

TEST_F(ShellTest, TheDialogEndingWhileWorkersWaitNeitherHangsNorCrashes) {
    boxes.script({platform::MsgAnswer::Yes});
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    // A receive thread appending to its area, and a sender reading its options, until stopped.
    auto work = [&](int area, int box) {
        while (!stop.load()) {
            SetControlText(area, QString::number(rounds.load()));
            (void)IsControlChecked(box);
            (void)GetControlText(area);
            ++rounds;
        }
    };
    std::thread receiver(work, 1011, 1056);
    std::thread sender(work, 1006, 1067);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rounds.load() > 20; }, 10000));
    // Let both workers block in the bridge, then end the dialog without running their calls.
    QElapsedTimer t;
    t.start();
    while (platform::waitingUiCalls() < 2 && t.elapsed() < 10000)
        std::this_thread::yield();
    RegisterCloseStep([&] {
        // The close steps stop the threads and wait for them: they must be free by now.
        stop = true;
        receiver.join();
        sender.join();
    });
    MainDialogProc(2, kBnClicked);
    EXPECT_FALSE(receiver.joinable());
    EXPECT_FALSE(dialog->isVisible());
    dialog.reset(); // the controls are gone; calls still queued must not reach them
    QApplication::processEvents();
    QApplication::processEvents();

    // A worker reaching for the ended window gets nothing and does not wait.
    QString late = "unchanged";
    std::thread([&] {
        SetControlText(1011, "late");
        late = GetControlText(1011);
    }).join();
    EXPECT_EQ(late, "");
    EXPECT_EQ(MainDialog(), nullptr);
}
