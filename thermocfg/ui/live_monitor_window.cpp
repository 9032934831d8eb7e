#include "thermocfg/ui/live_monitor_window.h"

#include "platform/clock.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "thermocfg/module/answer_check.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/live_plot.h"
#include "thermocfg/ui/program_identity.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace thermocfg {

namespace {

// The main window's port object as the poller's link: frames out through SendData, what the
// port collected (its own poll timer and this one's) in through GetData.
class CommLink : public PollLink {
public:
    explicit CommLink(cComm& comm) : comm_(comm) {}
    void Send(const ByteArray& frame) override { comm_.SendData(frame); }
    ByteArray Take() override {
        comm_.Poll();
        return comm_.GetData();
    }

private:
    cComm& comm_;
};

constexpr int kStepMs = 1; // how often the poller looks at the line while it polls

const char* const kRowNames[] = {"CH1 实时温度", "CH2 实时温度", "CH3 实时温度",
                                 "CH4 实时温度", "模块温度",     "IN1",
                                 "IN2",          "IN3",          "IN4"};

QString TemperatureText(const LiveReading& r) {
    switch (r.state) {
    case LiveReading::State::Value:
        return r.SensorError() ? QStringLiteral("错误")
                               : QString::number(r.Tenths() / 10.0, 'f', 1) + QStringLiteral(" ℃");
    case LiveReading::State::NoAnswer:
        return kTextNoAnswer;
    case LiveReading::State::Refused:
        return QStringLiteral("模块拒绝");
    }
    return {};
}

// The label's accessible name says what it is for; assistive technologies read the text it
// shows as its description, and setting that announces each change.
void ShowValue(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleDescription(text);
}

} // namespace

LiveMonitorWindow::LiveMonitorWindow(frmMain& window, QWidget* parent)
    : QWidget(parent, Qt::Window), window_(window) {
    setObjectName(QStringLiteral("liveMonitor"));
    setWindowTitle(QStringLiteral("实时监测"));
    setAccessibleName(QStringLiteral("实时监测"));

    auto* controls = new QHBoxLayout;
    auto* intervalLabel = new QLabel(QStringLiteral("间隔(ms)"), this);
    interval_ = new QSpinBox(this);
    interval_->setObjectName(QStringLiteral("interval"));
    interval_->setAccessibleName(QStringLiteral("轮询间隔(毫秒)"));
    interval_->setRange(0, 3'600'000);
    interval_->setValue(1000);
    interval_->setSpecialValueText(QStringLiteral("尽快"));
    intervalLabel->setBuddy(interval_);
    startStop_ = new QPushButton(QStringLiteral("开始"), this);
    startStop_->setObjectName(QStringLiteral("startStop"));
    pause_ = new QCheckBox(QStringLiteral("暂停"), this);
    pause_->setObjectName(QStringLiteral("pause"));
    view_ = new QComboBox(this);
    view_->setObjectName(QStringLiteral("view"));
    view_->setAccessibleName(QStringLiteral("显示范围"));
    // A screen reader names a choice box by its current choice; the purpose goes with it as
    // the description.
    view_->setAccessibleDescription(QStringLiteral("显示范围"));
    view_->addItems(
        {QStringLiteral("最近5分钟"), QStringLiteral("最近1小时"), QStringLiteral("全部")});
    controls->addWidget(intervalLabel);
    controls->addWidget(interval_);
    controls->addWidget(startStop_);
    controls->addWidget(pause_);
    controls->addWidget(view_);
    for (int channel = 0; channel < 4; ++channel) {
        auto* box = new QCheckBox(QStringLiteral("CH%1").arg(channel + 1), this);
        box->setObjectName(QStringLiteral("showCH%1").arg(channel + 1));
        box->setChecked(true);
        QPalette colours = box->palette();
        colours.setColor(QPalette::WindowText, LivePlot::ChannelColour(channel));
        box->setPalette(colours);
        channels_[static_cast<std::size_t>(channel)] = box;
        controls->addWidget(box);
    }
    record_ = new QPushButton(QStringLiteral("开始记录"), this);
    record_->setObjectName(QStringLiteral("record"));
    export_ = new QPushButton(QStringLiteral("导出PNG"), this);
    export_->setObjectName(QStringLiteral("exportPng"));
    controls->addStretch();
    controls->addWidget(record_);
    controls->addWidget(export_);

    table_ = new QTableWidget(static_cast<int>(std::size(kRowNames)), 1, this);
    table_->setObjectName(QStringLiteral("values"));
    table_->setAccessibleName(QStringLiteral("当前值"));
    table_->setHorizontalHeaderLabels({QStringLiteral("当前值")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < table_->rowCount(); ++row) {
        table_->setVerticalHeaderItem(row, new QTableWidgetItem(QString::fromUtf8(kRowNames[row])));
        table_->setItem(row, 0, new QTableWidgetItem(QStringLiteral("-")));
    }
    table_->setFixedWidth(230);

    plot_ = new LivePlot(this);
    plot_->setObjectName(QStringLiteral("plot"));
    plot_->SetSeries(&series_, QDateTime::currentMSecsSinceEpoch());
    cursor_ = new QLabel(this);
    cursor_->setObjectName(QStringLiteral("cursorReading"));
    cursor_->setAccessibleName(QStringLiteral("光标读数"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAccessibleName(QStringLiteral("状态"));
    ShowValue(status_, QStringLiteral("未开始"));

    auto* middle = new QHBoxLayout;
    middle->addWidget(table_);
    middle->addWidget(plot_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(middle, 1);
    layout->addWidget(cursor_);
    layout->addWidget(status_);
    resize(1000, 520);

    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(kStepMs);
    connect(timer_, &QTimer::timeout, this, &LiveMonitorWindow::Step);

    connect(startStop_, &QPushButton::clicked, this, [this] {
        if (Polling())
            StopPolling();
        else
            StartPolling();
    });
    connect(pause_, &QCheckBox::toggled, plot_, &LivePlot::SetPaused);
    connect(view_, &QComboBox::currentIndexChanged, this, [this](int index) {
        pause_->setChecked(false);
        if (index == 2) {
            plot_->SetView(LivePlot::View::All);
        } else {
            plot_->SetRecentSpanMs(index == 0 ? 5 * 60 * 1000 : 60 * 60 * 1000);
            plot_->SetView(LivePlot::View::Recent);
        }
    });
    for (int channel = 0; channel < 4; ++channel)
        connect(channels_[static_cast<std::size_t>(channel)], &QCheckBox::toggled, plot_,
                [this, channel](bool on) { plot_->SetChannelVisible(channel, on); });
    connect(plot_, &LivePlot::cursorReading, cursor_,
            [this](const QString& text) { ShowValue(cursor_, text); });
    connect(record_, &QPushButton::clicked, this, [this] {
        if (recorder_.Recording()) {
            StopRecording();
            return;
        }
        platform::FileDialogRequest request;
        request.owner = this;
        request.kind = platform::FileDialogKind::Save;
        request.filters = {QStringLiteral("CSV (*.csv)")};
        request.defaultSuffix = QStringLiteral("csv");
        if (const auto path = platform::chooseFile(request))
            StartRecording(*path);
    });
    connect(export_, &QPushButton::clicked, this, [this] {
        platform::FileDialogRequest request;
        request.owner = this;
        request.kind = platform::FileDialogKind::Save;
        request.filters = {QStringLiteral("PNG (*.png)")};
        request.defaultSuffix = QStringLiteral("png");
        if (const auto path = platform::chooseFile(request); path && !ExportPng(*path))
            platform::showMessageBox(this, QStringLiteral("导出失败: ") + *path, windowTitle(),
                                     platform::MsgIcon::Error);
    });
}

LiveMonitorWindow::~LiveMonitorWindow() {
    StopPolling();
}

bool LiveMonitorWindow::StartPolling() {
    if (Polling())
        return true;
    cComm* comm = window_.comm();
    if (!comm || !comm->PortOpen()) {
        platform::showMessageBox(this, QStringLiteral("串口未打开!"), kProgramTitle,
                                 platform::MsgIcon::Information);
        return false;
    }
    bool stationOk = false;
    const int station = window_.StationText().trimmed().toInt(&stationOk);
    LivePollerSettings settings;
    settings.station = stationOk ? station & 0xFF : 1;
    settings.intervalMs = interval_->value();
    settings.baudrate = window_.OpenRate();
    settings.bitsPerCharacter = window_.OpenBitsPerCharacter();
    window_.LendPort(true);
    link_ = std::make_unique<CommLink>(*comm);
    poller_ = std::make_unique<LivePoller>(*link_, settings);
    // A new run starts a new plot.
    series_.Clear();
    startWallMs_ = QDateTime::currentMSecsSinceEpoch();
    plot_->SetSeries(&series_, startWallMs_);
    interval_->setEnabled(false);
    startStop_->setText(QStringLiteral("停止"));
    ShowValue(
        status_,
        QStringLiteral("监测中：站地址 %1，%2 bit/s").arg(settings.station).arg(settings.baudrate));
    timer_->start();
    return true;
}

void LiveMonitorWindow::StopPolling() {
    if (!Polling())
        return;
    timer_->stop();
    poller_.reset();
    link_.reset();
    window_.LendPort(false);
    interval_->setEnabled(true);
    startStop_->setText(QStringLiteral("开始"));
    ShowValue(status_, QStringLiteral("已停止，共 %1 轮").arg(series_.Points(0).size()));
}

void LiveMonitorWindow::Step() {
    if (!poller_)
        return;
    // The port may have been closed under the monitor (the window's port gone).
    if (!window_.comm() || !window_.comm()->PortOpen()) {
        StopPolling();
        return;
    }
    const auto sample = poller_->Step(platform::tickCount(), QDateTime::currentMSecsSinceEpoch());
    if (sample)
        Show(*sample);
}

void LiveMonitorWindow::Show(const LiveSample& sample) {
    series_.Append(sample);
    for (int row = 0; row <= kLiveModuleTemperature; ++row)
        table_->item(row, 0)->setText(
            TemperatureText(sample.values[static_cast<std::size_t>(row)]));
    const LiveReading& inputs = sample.values[kLiveInputs];
    for (int bit = 0; bit < 4; ++bit)
        table_->item(kLiveModuleTemperature + 1 + bit, 0)
            ->setText(inputs.HasWord() ? ((inputs.word >> bit) & 1 ? QStringLiteral("有效")
                                                                   : QStringLiteral("无效"))
                                       : TemperatureText(inputs));
    if (recorder_.Recording() && !recorder_.Append(sample)) {
        record_->setText(QStringLiteral("开始记录"));
        platform::showMessageBox(this,
                                 QStringLiteral("记录已停止：写入失败 (%1)")
                                     .arg(QString::fromLocal8Bit(std::strerror(recorder_.Error()))),
                                 windowTitle(), platform::MsgIcon::Error);
    }
    // What the curves show last, for assistive technologies.
    QStringList last;
    for (int channel = 0; channel < kLiveChannels; ++channel)
        last << QStringLiteral("CH%1 ").arg(channel + 1) + table_->item(channel, 0)->text();
    plot_->setAccessibleDescription(last.join(QStringLiteral(", ")));
    plot_->update();
    emit samplePolled(sample);
}

bool LiveMonitorWindow::StartRecording(const QString& path) {
    if (!recorder_.Start(path)) {
        platform::showMessageBox(
            this,
            QStringLiteral("无法记录到 %1 (%2)")
                .arg(path, QString::fromLocal8Bit(std::strerror(recorder_.Error()))),
            windowTitle(), platform::MsgIcon::Error);
        return false;
    }
    record_->setText(QStringLiteral("停止记录"));
    return true;
}

void LiveMonitorWindow::StopRecording() {
    recorder_.Stop();
    record_->setText(QStringLiteral("开始记录"));
}

bool LiveMonitorWindow::ExportPng(const QString& path) {
    return plot_->grab().save(path, "PNG");
}

void LiveMonitorWindow::closeEvent(QCloseEvent* event) {
    StopPolling();
    StopRecording();
    event->accept();
}

} // namespace thermocfg
