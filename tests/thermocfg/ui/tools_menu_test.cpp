// The tools menu above the main window's form, against the simulated module: the menu moves no
// control of the form; 全部读取 fills every field through the window's own commands, one request
// at a time, and stops when told; the live monitor owns the port while it polls, shows sensor
// errors and missing answers as gaps, records what it polled and gives the port back.

#include "platform/message_box.h"
#include "tests/thermocfg/ui/support/allowed_ports_library.h"
#include "tests/thermocfg/ui/support/sim_process.h"
#include "tests/thermocfg/ui/support/ui_test_support.h"
#include "thermocfg/module/read_all_plan.h"
#include "thermocfg/monitor/live_record.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/io_indicator.h"
#include "thermocfg/ui/live_monitor_window.h"
#include "thermocfg/ui/live_plot.h"
#include "thermocfg/ui/usage.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using thermocfg::frmMain;
using uitest::Find;
using uitest::MonitorText;

namespace {

TEST(ToolsMenuLayoutTest, TheMenuBarSitsAboveTheFormAndMovesNothing) {
    platform::MessageBoxRecorder boxes;
    uitest::AllowPorts({});
    frmMain window(uitest::AllowedPortsLibrary());
    window.Load();
    const QSize formSize = window.size();
    std::map<QString, QRect> before;
    // The form's controls (their window names); the parts Qt lays out inside them are not.
    for (QWidget* w : window.findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_")))
            before[w->objectName()] = QRect(w->mapTo(&window, QPoint(0, 0)), w->size());

    window.InstallToolsMenu();
    window.show();
    QMenuBar* bar = window.toolsMenuBar();
    ASSERT_NE(bar, nullptr);
    const int menuHeight = bar->height();
    EXPECT_GT(menuHeight, 0);
    EXPECT_EQ(window.size(), QSize(formSize.width(), formSize.height() + menuHeight));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "still a fixed border";
    QWidget* form = window.findChild<QWidget*>(QStringLiteral("form"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->geometry(), QRect(0, menuHeight, formSize.width(), formSize.height()));
    for (const auto& [name, place] : before) {
        QWidget* w = window.findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        EXPECT_EQ(QRect(w->mapTo(form, QPoint(0, 0)), w->size()), place) << name.toStdString();
        EXPECT_FALSE(w->geometry().intersects(bar->geometry()) && w->parentWidget() == &window)
            << name.toStdString();
    }
    EXPECT_FALSE(Find(window, QStringLiteral("Command1"))->isVisibleTo(&window));
    EXPECT_TRUE(Find(window, QStringLiteral("Label5"))->isVisibleTo(&window));

    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("工具"));
    QStringList items;
    for (QAction* a : menus[0]->menu()->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("全部读取"), QStringLiteral("实时监测"),
                                  QStringLiteral("查找模块")}));
    for (const QString& item : items)
        EXPECT_TRUE(thermocfg::UsageText().contains(item)) << "--help names " << item.toStdString();
}

class ToolsMenuSimTest : public testing::Test {
protected:
    void SetUp() override {
        if (uitest::SimProgram().isEmpty())
            GTEST_SKIP() << "tq4802-sim was not built";
        uitest::ClearSettings();
    }
    void TearDown() override {
        window.reset();
        sim.reset();
    }
    void Start(QStringList options) {
        sim = std::make_unique<uitest::SimProcess>(
            options << QStringLiteral("--seed") << QStringLiteral("7") << QStringLiteral("-v"));
        ASSERT_TRUE(sim->ok());
        uitest::AllowPorts({sim->comNumber()});
        window = std::make_unique<frmMain>(uitest::AllowedPortsLibrary());
        window->InstallToolsMenu();
        window->show();
        window->Load();
        auto* ports = Find<QComboBox>(*window, QStringLiteral("ComboPort"));
        ports->setCurrentIndex(ports->findText(sim->comName()));
        auto* rates = Find<QComboBox>(*window, QStringLiteral("Combt"));
        rates->setCurrentIndex(rates->findText(QStringLiteral("9600")));
        uitest::Press(*window, QStringLiteral("cmdOpenPort"));
        ASSERT_TRUE(window->comm()->PortOpen());
        Text("Slaveaddr")->setText(QStringLiteral("1"));
    }
    QLineEdit* Text(const char* name) {
        return Find<QLineEdit>(*window, QString::fromLatin1(name));
    }
    QComboBox* List(const char* name) {
        return Find<QComboBox>(*window, QString::fromLatin1(name));
    }
    QAction* Action(const char* name) {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    }
    // The requests the simulator got, in order, as hexadecimal text.
    QStringList Received() {
        log += sim->log();
        QStringList frames;
        static const QRegularExpression rx(QStringLiteral("rx ([0-9A-F ]+?)  \\("));
        for (auto it = rx.globalMatch(log); it.hasNext();)
            frames << it.next().captured(1);
        return frames;
    }
    // A read through the window's own button, answered and decoded.
    bool ReadWorks() {
        Text("NtcTemp")->setText(QStringLiteral("x"));
        uitest::Press(*window, QStringLiteral("Command25"));
        return uitest::WaitFor([&] {
            return QRegularExpression(QStringLiteral("^-?\\d+(\\.\\d)?$"))
                .match(Text("NtcTemp")->text())
                .hasMatch();
        });
    }

    platform::MessageBoxRecorder boxes;
    std::unique_ptr<uitest::SimProcess> sim;
    std::unique_ptr<frmMain> window;
    QString log;
};

// About 16 s: 35 requests, each through the window's answer path (100 ms of silence, then 300 ms).
TEST_F(ToolsMenuSimTest, ReadAllFillsEveryFieldOneRequestAtATime) {
    Start({QStringLiteral("--inputs"), QStringLiteral("5")});
    List("CHx")->setCurrentIndex(2);
    Action("actionReadAll")->trigger();
    EXPECT_TRUE(Action("actionReadAll")->isChecked());
    ASSERT_TRUE(uitest::WaitFor(
        [&] { return MonitorText(*window).contains(QStringLiteral("全部读取完成")); }, 60000));
    EXPECT_FALSE(Action("actionReadAll")->isChecked());

    // The frames the simulator got are the plan's, in order, each built by the window's command.
    QStringList expected;
    for (const thermocfg::ReadAllStep& step : thermocfg::ReadAllPlan(2)) {
        thermocfg::FieldSnapshot fields;
        fields.Slaveaddr = QStringLiteral("1");
        fields.CHx = step.channel;
        const auto outcome = thermocfg::RunCommand(step.command, fields, thermocfg::GuardValues{});
        expected << QString::fromStdString(
            thermocfg::GetHEXString(thermocfg::SealRequest(*outcome.request).value()));
    }
    EXPECT_EQ(Received(), expected);
    EXPECT_EQ(List("CHx")->currentIndex(), 2) << "the chosen channel stays chosen";

    const QString tenths = QStringLiteral("^-?\\d+(\\.\\d)?$");
    for (const char* field : {"CH1", "NtcTemp", "just1"})
        EXPECT_TRUE(QRegularExpression(tenths).match(Text(field)->text()).hasMatch()) << field;
    for (const char* field : {"resistance", "random_ID", "Array_Rp", "Array_Bx", "fhGPRSaddr"})
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\d+$")).match(Text(field)->text()).hasMatch())
            << field;
    for (const char* list : {"Array_type_CH1", "CH_EN", "bt", "usart_PS", "usart_stop"})
        EXPECT_GE(List(list)->currentIndex(), 0) << list;
    EXPECT_EQ(Find<thermocfg::IoIndicator>(*window, QStringLiteral("IOIN1"))->colour(),
              QColor(255, 0, 0));
    EXPECT_EQ(Find<thermocfg::IoIndicator>(*window, QStringLiteral("IOIN2"))->colour(),
              QColor(0, 0, 0));
    // Every step says what it read; the other channels' values show in words.
    EXPECT_TRUE(MonitorText(*window).contains(QStringLiteral("全部读取 1/35: CH1 实时温度 = ")));
    EXPECT_TRUE(MonitorText(*window).contains(QStringLiteral("全部读取 35/35: 停止位 = 1.0")));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ToolsMenuSimTest, ReadAllStoppedHalfwayLeavesThePortUsable) {
    Start({});
    Action("actionReadAll")->trigger();
    ASSERT_TRUE(uitest::WaitFor(
        [&] { return MonitorText(*window).contains(QStringLiteral("全部读取 5/35")); }, 30000));
    Action("actionReadAll")->trigger(); // the second click
    EXPECT_FALSE(Action("actionReadAll")->isChecked());
    EXPECT_TRUE(MonitorText(*window).contains(QStringLiteral("全部读取已停止")));
    const int sent = static_cast<int>(Received().size());
    EXPECT_LE(sent, 6);
    ASSERT_TRUE(ReadWorks());
    QTest::qWait(300);
    EXPECT_EQ(Received().size(), sent + 1) << "no step of the stopped run came after it";
}

TEST_F(ToolsMenuSimTest, TheMonitorShowsGapsRecordsAndGivesThePortBack) {
    Start({QStringLiteral("--broken"), QStringLiteral("2")});
    Action("actionLiveMonitor")->trigger();
    auto* monitor = window->findChild<thermocfg::LiveMonitorWindow*>();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    std::vector<thermocfg::LiveSample> samples;
    QObject::connect(monitor, &thermocfg::LiveMonitorWindow::samplePolled, monitor,
                     [&](const thermocfg::LiveSample& s) { samples.push_back(s); });
    Find<QSpinBox>(*monitor, QStringLiteral("interval"))->setValue(200);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("live.csv"));
    uitest::Press(*monitor, QStringLiteral("startStop"));
    ASSERT_TRUE(monitor->Polling());
    ASSERT_TRUE(monitor->StartRecording(csv));

    // The window's commands wait while the monitor owns the port, and it says so.
    EXPECT_FALSE(Find<QPushButton>(*window, QStringLiteral("Command8"))->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*window, QStringLiteral("cmdClosePort"))->isEnabled());
    EXPECT_FALSE(Action("actionReadAll")->isEnabled());
    EXPECT_TRUE(MonitorText(*window).contains(QStringLiteral("实时监测使用串口")));

    ASSERT_TRUE(uitest::WaitFor([&] { return samples.size() >= 3; }));
    // The module falls silent, then comes back: gaps with their times, and polling goes on.
    sim->Pause(true);
    ASSERT_TRUE(uitest::WaitFor(
        [&] { return samples.back().values[0].state == thermocfg::LiveReading::State::NoAnswer; }));
    sim->Pause(false);
    ASSERT_TRUE(uitest::WaitFor([&] { return samples.back().values[0].HasWord(); }, 15000));
    const std::size_t polled = samples.size();
    ASSERT_TRUE(uitest::WaitFor([&] { return samples.size() >= polled + 2; }));
    monitor->StopRecording();

    const auto& series = monitor->Series();
    int gaps = 0;
    for (const auto& p : series.Points(0))
        gaps += p.kind == thermocfg::SeriesPoint::Kind::NoAnswer;
    EXPECT_GE(gaps, 1);
    for (const auto& p : series.Points(1))
        EXPECT_NE(p.kind, thermocfg::SeriesPoint::Kind::Value) << "a broken sensor is no value";
    bool errorsSeen = false;
    for (const auto& p : series.Points(1))
        errorsSeen |= p.kind == thermocfg::SeriesPoint::Kind::SensorError;
    EXPECT_TRUE(errorsSeen);
    for (std::size_t i = 1; i < series.Points(0).size(); ++i)
        EXPECT_GT(series.Points(0)[i].t, series.Points(0)[i - 1].t);
    auto* table = Find<QTableWidget>(*monitor, QStringLiteral("values"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("错误"));
    EXPECT_TRUE(monitor->Plot()->accessibleDescription().contains(QStringLiteral("CH2 错误")));

    // The file holds every sample polled while it recorded, as polled.
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines =
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.takeFirst(), thermocfg::LiveCsvHeader());
    ASSERT_LE(static_cast<std::size_t>(lines.size()), samples.size());
    const std::size_t first = samples.size() - static_cast<std::size_t>(lines.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], thermocfg::LiveCsvRow(samples[first + static_cast<std::size_t>(i)]));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral(",error,")));

    const QString png = dir.filePath(QStringLiteral("plot.png"));
    ASSERT_TRUE(monitor->ExportPng(png));
    EXPECT_EQ(QImage(png).size(), monitor->Plot()->size());

    // Closing the monitor gives the port back: the window's commands work again.
    monitor->close();
    EXPECT_FALSE(monitor->Polling());
    EXPECT_TRUE(Find<QPushButton>(*window, QStringLiteral("Command8"))->isEnabled());
    EXPECT_TRUE(MonitorText(*window).contains(QStringLiteral("实时监测已停止")));
    EXPECT_TRUE(ReadWorks());
    EXPECT_TRUE(boxes.shown().empty());
}

} // namespace

namespace {

// The main window unloads while its monitor polls: the monitor goes first and gives the port
// back while the window is whole (a sanitizer build sees any touch of what is gone).
TEST_F(ToolsMenuSimTest, UnloadingTheWindowWhileTheMonitorPollsIsClean) {
    Start({});
    Action("actionLiveMonitor")->trigger();
    auto* monitor = window->findChild<thermocfg::LiveMonitorWindow*>();
    ASSERT_NE(monitor, nullptr);
    int polled = 0;
    QObject::connect(monitor, &thermocfg::LiveMonitorWindow::samplePolled, monitor,
                     [&] { ++polled; });
    ASSERT_TRUE(monitor->StartPolling());
    ASSERT_TRUE(uitest::WaitFor([&] { return polled >= 1; }));
    window.reset();
    EXPECT_TRUE(boxes.shown().empty());
}

} // namespace

namespace {

// A write the module refuses: its meaning in the monitor, and the field shows the module's value
// again (the register is read back), not the refused one.
TEST_F(ToolsMenuSimTest, ARefusedWriteShowsTheModulesValueAgain) {
    Start({});
    List("CHx")->setCurrentIndex(0);
    Text("just1")->setText(QStringLiteral("20")); // beyond the module's -12.8 to 12.7
    uitest::Press(*window, QStringLiteral("Command3"));
    ASSERT_TRUE(uitest::WaitFor([&] { return Text("just1")->text() == QStringLiteral("0"); }));
    const QString monitor = MonitorText(*window);
    EXPECT_TRUE(
        monitor.contains(QStringLiteral("\n模块拒绝：非法数据值\n发送: \n01 03 01 F4 00 01")))
        << monitor.toStdString();
    EXPECT_EQ(Received().size(), 2);
    EXPECT_TRUE(boxes.shown().empty());
}

} // namespace
