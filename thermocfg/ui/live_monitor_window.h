#pragma once
// 实时监测: a window of its own that polls the module's live values through the main window's
// open port (which it owns while it polls), shows them as a table of current values and as a
// live plot, records them to CSV and exports the plot as PNG.

#include "thermocfg/monitor/live_poller.h"
#include "thermocfg/monitor/live_record.h"
#include "thermocfg/monitor/live_series.h"

#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace thermocfg {

class frmMain;
class LivePlot;

class LiveMonitorWindow : public QWidget {
    Q_OBJECT
public:
    explicit LiveMonitorWindow(frmMain& window, QWidget* parent = nullptr);
    ~LiveMonitorWindow() override;

    // Starts polling (false, with the main window's message, when its port is not open).
    bool StartPolling();
    void StopPolling();
    bool Polling() const { return poller_ != nullptr; }

    // Recording to a file, as the record button does after its file dialog.
    bool StartRecording(const QString& path);
    void StopRecording();
    bool ExportPng(const QString& path);

    const LiveSeries& Series() const { return series_; }
    LivePlot* Plot() const { return plot_; }

signals:
    void samplePolled(const thermocfg::LiveSample& sample);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Step();
    void Show(const LiveSample& sample);

    frmMain& window_;
    std::unique_ptr<PollLink> link_;
    std::unique_ptr<LivePoller> poller_;
    LiveSeries series_;
    LiveRecorder recorder_;
    qint64 startWallMs_ = 0;

    QSpinBox* interval_ = nullptr;
    QPushButton* startStop_ = nullptr;
    QCheckBox* pause_ = nullptr;
    QComboBox* view_ = nullptr;
    std::array<QCheckBox*, 4> channels_{};
    QPushButton* record_ = nullptr;
    QPushButton* export_ = nullptr;
    QTableWidget* table_ = nullptr;
    LivePlot* plot_ = nullptr;
    QLabel* cursor_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace thermocfg
