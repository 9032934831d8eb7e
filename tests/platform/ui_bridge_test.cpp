/*
 * Checks how worker threads hand calls to the user interface thread and what becomes of those
 * calls when the bridge closes. The test body itself runs on the user interface thread, so queued
 * calls run only when it processes events, and a worker can be held blocked until then. A typical
 * test starts a worker, waits until the bridge counts it as waiting, then runs events or closes
 * the bridge, and joins last. Joining a waiting worker before that step would hang the test.
 */
#include "platform/message_box.h"
#include "platform/ui_bridge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <thread>

#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Waits, without running events, until a worker is blocked in the bridge.
bool waitForWaitingWorker(int count = 1) {
    QElapsedTimer t;
    t.start();
    while (waitingUiCalls() < count) {
        // The limit turns a worker that never reaches the bridge into a failed test instead of a
        // hang.
        if (t.elapsed() > 10000)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Open or closed is state shared by the whole process, so it is reset on both sides of a test;
// after a close, later calls would otherwise be refused.
struct BridgeTest : testing::Test {
    void SetUp() override { reopenUiBridge(); }
    void TearDown() override { reopenUiBridge(); }
};

} // namespace

TEST_F(BridgeTest, WorkerCallRunsOnTheUserInterfaceThreadWhileTheWorkerWaits) {
    QThread* uiThread = QThread::currentThread();
    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<bool> workerReturned{false};
    std::atomic<bool> result{false};
    // -1 means the call never ran, 0 that it ran before the worker went on, 1 that it ran after.
    std::atomic<int> seenByCall{-1};
    std::thread worker([&] {
        result = runOnUiThread([&] {
            ranOn = QThread::currentThread();
            seenByCall = workerReturned.load() ? 1 : 0;
        });
        workerReturned = true;
    });
    ASSERT_TRUE(waitForWaitingWorker());
    EXPECT_FALSE(workerReturned.load()) << "the worker must wait for its call";
    // qWaitFor processes events, and that runs the queued call and frees the worker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workerReturned.load(); }, 10000));
    worker.join();
    EXPECT_TRUE(result.load());
    EXPECT_EQ(ranOn.load(), uiThread);
    EXPECT_EQ(seenByCall.load(), 0) << "the call ran before the worker went on";
}

TEST_F(BridgeTest, OnTheUserInterfaceThreadTheCallRunsAtOnce) {
    bool ran = false;
    // No events are processed here, so a call that was queued and waited for would block this
    // thread on itself.
    EXPECT_TRUE(runOnUiThread([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST_F(BridgeTest, ClosingReleasesWaitingWorkersAndTheirCallsNeverRun) {
    std::atomic<bool> ran{false};
    std::atomic<int> released{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&] {
            if (!runOnUiThread([&] { ran = true; }))
                ++released;
        });
    ASSERT_TRUE(waitForWaitingWorker(3));
    closeUiBridge(); // the window ends while three workers wait
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(released.load(), 3);
    // The calls are still queued; running the events must not run them after the window ended.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran.load());

    // A worker that comes later does not wait at all.
    bool lateResult = true;
    std::thread([&] { lateResult = runOnUiThread([&] { ran = true; }); }).join();
    EXPECT_FALSE(lateResult);
    EXPECT_FALSE(ran.load());
}

TEST_F(BridgeTest, AMessageBoxOfAWorkerIsReleasedWhenTheWindowEnds) {
    // No recorder: the box would really be shown, but the window ends before it runs.
    MsgAnswer answer = MsgAnswer::Yes;
    // The answer starts as Yes, so No afterwards shows that the release set it. It needs no atomic
    // because it is read only after the join.
    std::thread worker([&] {
        answer = showMessageBox(nullptr, QStringLiteral("发送失败"), QStringLiteral("警告"),
                                MsgIcon::Warning, MsgButtons::YesNo);
    });
    ASSERT_TRUE(waitForWaitingWorker());
    closeUiBridge();
    worker.join();
    EXPECT_EQ(answer, MsgAnswer::No) << "a box that never showed changes nothing";
    QCoreApplication::processEvents();
}

TEST_F(BridgeTest, AWorkersMessageBoxIsOwnedByTheWindowAndHoldsTheWorkerUntilClosed) {
    QWidget owner;
    owner.show();
    std::atomic<bool> workerReturned{false};
    MsgAnswer answer = MsgAnswer::Yes;
    // What the open box showed, seen from inside its own event loop.
    bool seen = false, onUiThread = false, owned = false, workerWaited = false;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer poll;
    // The open box runs its own event loop inside qWaitFor below, so the checks and the click must
    // come from an event fired in that loop. The timer polls because the moment the box appears is
    // not known; seen makes the checks and the click happen once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seen)
            return;
        seen = true;
        onUiThread = box->thread() == QThread::currentThread();
        owned = box->parentWidget() == &owner;
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        workerWaited = !workerReturned.load();
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    std::thread worker([&] {
        answer = showMessageBox(&owner, QStringLiteral("发送失败"), QStringLiteral("警告"),
                                MsgIcon::Warning, MsgButtons::YesNo);
        workerReturned = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return workerReturned.load(); }, 10000));
    worker.join();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(onUiThread);
    EXPECT_TRUE(owned);
    EXPECT_TRUE(workerWaited) << "the worker goes on only once the box is closed";
    EXPECT_EQ(text, "发送失败");
    EXPECT_EQ(title, "警告");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(answer, MsgAnswer::No);
}

TEST_F(BridgeTest, APostedCallRunsLaterOnTheUserInterfaceThreadAndNeverAfterTheClose) {
    QThread* uiThread = QThread::currentThread();
    std::atomic<QThread*> ranOn{nullptr};
    // No events are processed before the check below, so the join returning shows that posting
    // does not block and the call is still queued.
    std::thread([&] { postToUiThread([&] { ranOn = QThread::currentThread(); }); }).join();
    EXPECT_EQ(ranOn.load(), nullptr) << "the worker does not wait for its call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranOn.load() != nullptr; }, 10000));
    EXPECT_EQ(ranOn.load(), uiThread);

    // Posted before the window ends, run after: dropped; its captures are let go all the same.
    auto held = std::make_shared<int>(0);
    bool ran = false;
    postToUiThread([&ran, held] { ran = true; });
    closeUiBridge();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    // A single owner left means the dropped call's copy of held is gone.
    EXPECT_EQ(held.use_count(), 1);
    postToUiThread([&ran] { ran = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}
