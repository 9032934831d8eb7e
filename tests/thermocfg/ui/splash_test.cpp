// The start-up and its splash: the main window at the fifteenth tick, the close at the
// twentieth, a click that closes the splash at once, and the web link.

#include "platform/message_box.h"
#include "platform/shell.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/frm_splash.h"
#include "thermocfg/ui/program_identity.h"
#include "thermocfg/ui/splash_picture.h"
#include "thermocfg/ui/startup.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using thermocfg::frmSplash;

namespace {

// Hidden windows that still exist are not counted, so zero means that nothing is left on the
// screen.
int VisibleTopLevels() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            ++count;
    return count;
}

// Starts the tool with a stand-in main window, so that only the splash's own logic runs.
class SplashTest : public testing::Test {
protected:
    void SetUp() override {
        thermocfg::StartUp([this] {
            ++mainShown;
            // Keeps the tick count at the moment of the call, because it changes afterwards; -1
            // means the splash was not known then.
            ticksWhenMainShown = splash ? splash->SplashTicks : -1;
            mainWindow = new QWidget();
            mainWindow->setAttribute(Qt::WA_DeleteOnClose);
            mainWindow->show();
        });
        // The splash is not handed out by StartUp, so it is picked from the top-level widgets by
        // type. One left over from an earlier test could be taken instead, which is why TearDown
        // flushes the deletions.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<frmSplash*>(w))
                splash = s;
        ASSERT_NE(splash, nullptr);
    }
    void TearDown() override {
        if (splash)
            splash->close();
        if (mainWindow)
            mainWindow->close();
        // WA_DeleteOnClose deletes through a posted event, and no event loop runs between tests;
        // without this the closed window would live on into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Takes the timer out of real time: the test counts the ticks itself.
    void HoldTimer() {
        // Delivers the pending show and activation events first, so that they cannot act on the
        // timer after it has been stopped.
        QCoreApplication::processEvents();
        splash->timer()->stop();
    }
    // Calls the timer's handler directly, without the event loop. Whatever a tick leaves in the
    // event queue happens only at the next processEvents.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            splash->Timer1_Timer();
    }
    void ClickPicture() {
        QWidget* picture = splash->findChild<QLabel*>(QStringLiteral("picture"));
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(200, 200));
    }

    // Guarded pointers: they turn null when the window is deleted, so the tests and TearDown can
    // ask whether it still exists.
    QPointer<frmSplash> splash;
    QPointer<QWidget> mainWindow;
    int mainShown = 0;
    int ticksWhenMainShown = -1;
};

TEST_F(SplashTest, MainWindowAtTheFifteenthTickAndCloseAtTheTwentieth) {
    EXPECT_TRUE(thermocfg::SplashRunning);
    EXPECT_TRUE(splash->timer()->isActive()) << "the first showing starts the timer";
    EXPECT_EQ(splash->timer()->interval(), 100);
    HoldTimer();

    // One tick short of the showing. The events are run before the check, so a showing that was
    // merely queued would be noticed too.
    Ticks(14);
    QCoreApplication::processEvents();
    EXPECT_EQ(mainShown, 0);
    EXPECT_TRUE(thermocfg::SplashRunning);

    Ticks(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(mainShown, 1);
    EXPECT_EQ(ticksWhenMainShown, 15);
    EXPECT_FALSE(thermocfg::SplashRunning);
    EXPECT_TRUE(splash->isVisible());

    // 15 + 4 = 19 ticks leave the splash open; the next one, the twentieth, closes it, stops the
    // timer and sets the count back to 0.
    Ticks(4);
    EXPECT_TRUE(splash->isVisible());
    Ticks(1);
    EXPECT_FALSE(splash->isVisible());
    EXPECT_EQ(splash->SplashTicks, 0);
    EXPECT_FALSE(splash->timer()->isActive());
    EXPECT_EQ(mainShown, 1);
    EXPECT_TRUE(mainWindow && mainWindow->isVisible());
}

TEST_F(SplashTest, ClickBeforeTheFifteenthTickEndsTheProgram) {
    HoldTimer();
    Ticks(10);
    // The program's own event loop, as main runs it; it must end by itself after the click.
    QTimer::singleShot(0, [this] { ClickPicture(); });
    // Ends a loop that would otherwise run for ever: exit code 99 after 5 s fails the comparison
    // with 0, instead of hanging the whole test run.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    safety.start(5000);
    EXPECT_EQ(QApplication::exec(), 0) << "the program did not end";
    safety.stop();
    // The splash may be hidden or already deleted by now; both count as closed.
    EXPECT_FALSE(splash && splash->isVisible());
    EXPECT_EQ(mainShown, 0);
    EXPECT_EQ(VisibleTopLevels(), 0);
}

TEST_F(SplashTest, ClickAfterTheFifteenthTickLeavesTheMainWindow) {
    HoldTimer();
    // Between the two limits: past 15, so the main window is there, and short of 20, so the splash
    // is still open for the click.
    Ticks(17);
    QCoreApplication::processEvents();
    ASSERT_EQ(mainShown, 1);
    ClickPicture();
    EXPECT_FALSE(splash->isVisible());
    EXPECT_TRUE(mainWindow && mainWindow->isVisible());
    EXPECT_EQ(VisibleTopLevels(), 1);
}

TEST_F(SplashTest, ActivationAfterTheMainWindowStopsTheTimerAndTheSplashStays) {
    HoldTimer();
    // At 16 ticks the main window is shown and four more would close the splash. The timer is
    // started again below, so that the activation has something to stop.
    Ticks(16);
    QCoreApplication::processEvents();
    splash->timer()->start();
    // A click on the frame is no click on the splash: it only activates it again.
    QTest::mouseClick(splash->findChild<QGroupBox*>(QStringLiteral("Frame1")), Qt::LeftButton, {},
                      QPoint(600, 10));
    EXPECT_FALSE(splash->timer()->isActive());
    EXPECT_TRUE(splash->isVisible());
    // 700 ms has room for about seven ticks of 100 ms, more than the four still needed to close
    // the splash, so a timer left running would show here.
    QTest::qWait(700);
    EXPECT_TRUE(splash->isVisible()) << "no tick closes it any more";
    ClickPicture();
    EXPECT_FALSE(splash->isVisible());
}

TEST_F(SplashTest, RealTimerShowsTheMainWindowThenClosesTheSplash) {
    // Fifteen ticks of 100 ms take about 1.5 s and all twenty about 2 s; the 10 s limits leave
    // room for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown == 1; }, 10000));
    EXPECT_TRUE(splash && splash->isVisible()) << "the splash outlives the main window's showing";
    EXPECT_EQ(ticksWhenMainShown, 15);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !splash || !splash->isVisible(); }, 10000));
    EXPECT_EQ(mainShown, 1);
    EXPECT_TRUE(mainWindow && mainWindow->isVisible());
}

TEST_F(SplashTest, WindowAndContent) {
    EXPECT_EQ(splash->size(), QSize(801, 712));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    // The window type is a value spread over several bits, some shared with other types such as
    // Qt::Dialog, so it is compared whole under the mask and not tested as a single flag.
    EXPECT_EQ((splash->windowFlags() & Qt::WindowType_Mask), Qt::SplashScreen)
        << "a splash screen is kept out of the task bar";

    auto* picture = splash->findChild<QLabel*>(QStringLiteral("picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->geometry(), QRect(0, 0, 800, 641));
    // The same size as the label, so the picture is shown unscaled and uncut.
    EXPECT_EQ(picture->pixmap().size(), QSize(800, 641));

    auto* frame = splash->findChild<QGroupBox*>(QStringLiteral("Frame1"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QStringLiteral("版权信息"));
    EXPECT_EQ(frame->geometry(), QRect(0, 642, 802, 67));

    auto* label1 = splash->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label1, nullptr);
    EXPECT_TRUE(label1->text().startsWith(QStringLiteral("TQ4802 温度变送模块调试软件 ")));
    EXPECT_TRUE(label1->text().endsWith(QStringLiteral(" V1.0")));
    EXPECT_EQ(label1->font().pointSizeF(), 9);

    auto* url = splash->findChild<QLabel*>(QStringLiteral("labURL"));
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->text(), thermocfg::kMakerAddress);
    // QRect::right() is left + width - 1, hence the + 1. With the edge fixed at 490, a label 100
    // wide starts at 390, and a longer address grows to the left.
    EXPECT_EQ(url->geometry().right() + 1, 490) << "right-aligned: the right edge stays";
    EXPECT_GE(url->width(), url->fontMetrics().horizontalAdvance(url->text()));
    for (const QString& name :
         {QStringLiteral("Frame1"), QStringLiteral("Label1"), QStringLiteral("labURL")})
        EXPECT_EQ(splash->findChild<QWidget*>(name)->accessibleName(), name);
    // Assistive technologies read what the labels show, not only their names.
    auto heard = [](QWidget* w) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a ? a->text(QAccessible::Description) : QString();
    };
    EXPECT_EQ(heard(label1), label1->text());
    EXPECT_EQ(heard(url), thermocfg::kMakerAddress);
}

TEST_F(SplashTest, LinkTurnsBlueUnderTheMouseBlackOverTheFrameAndOpensTheAddress) {
    HoldTimer();
    auto* url = splash->findChild<QLabel*>(QStringLiteral("labURL"));
    auto* frame = splash->findChild<QGroupBox*>(QStringLiteral("Frame1"));
    const QColor initial = url->palette().color(QPalette::WindowText);

    // Sends the move straight to the widget, so the result does not depend on where the real
    // pointer is.
    auto move = [](QWidget* w, QPoint at) {
        QMouseEvent event(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    };
    move(url, QPoint(2, 2));
    EXPECT_EQ(url->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    move(frame, QPoint(20, 20));
    EXPECT_EQ(url->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_NE(initial, QColor(0, 0, 255));

    QStringList opened;
    // Takes the place of the system's opener, so the click starts no browser. The handler refers
    // to the local list and is therefore removed again right after the click.
    platform::setOpenAddressHandler([&](const QString& address) {
        opened << address;
        return false; // a shell that fails is not reported
    });
    QTest::mouseClick(url, Qt::LeftButton, {}, QPoint(2, 2));
    platform::setOpenAddressHandler({});
    EXPECT_EQ(opened, QStringList{thermocfg::kMakerAddress});
    EXPECT_TRUE(splash->isVisible()) << "the link is not a click on the splash";
}

TEST_F(SplashTest, StartUpShowsTheStandardButtonsOfBoxesInChinese) {
    // The boxes' texts are Chinese; their OK button must not be the only English word.
    QMessageBox box(QMessageBox::NoIcon, thermocfg::kProgramTitle, QStringLiteral("串口未打开!"),
                    QMessageBox::Ok);
    ASSERT_NE(box.button(QMessageBox::Ok), nullptr);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
}

// Uses StartUp without a callback and outside the fixture, so the fifteenth tick has to create and
// load the real main window.
TEST(StartUpTest, FifteenthTickShowsTheLoadedMainWindow) {
    platform::MessageBoxRecorder boxes;
    thermocfg::StartUp();
    frmSplash* splash = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<frmSplash*>(w))
            splash = s;
    ASSERT_NE(splash, nullptr);
    QCoreApplication::processEvents();
    splash->timer()->stop();
    for (int i = 0; i < 15; ++i)
        splash->Timer1_Timer();
    QCoreApplication::processEvents();
    thermocfg::frmMain* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<thermocfg::frmMain*>(w))
            window = m;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->AllowMonitor) << "its load has run";
    EXPECT_NE(window->comm(), nullptr);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    // Both windows are closed and their deferred deletions carried out here, as this test has no
    // fixture to do it and later tests search the same top-level widgets.
    splash->close();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
