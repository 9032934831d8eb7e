#pragma once
// One run of 全部读取 on the main window: the steps of ReadAllPlan, one request at a time through
// the window's own commands and answer path, the next when the last has settled (answered,
// refused or unanswered). Every step adds a progress line with what it read to the monitor.

#include "thermocfg/module/read_all_plan.h"

#include <QObject>

#include <vector>

namespace thermocfg {

class frmMain;

class ReadAllRun : public QObject {
    Q_OBJECT
public:
    explicit ReadAllRun(frmMain& window);

    // Starts a run (false, with the window's message, when the port is not open).
    bool Start();
    // Stops after the request under way; its answer still lands where it belongs.
    void Stop();
    bool Running() const { return running_; }

signals:
    void Finished();

private:
    void SendStep();
    void Settled(bool answered);

    frmMain& window_;
    std::vector<ReadAllStep> steps_;
    std::size_t next_ = 0;
    bool running_ = false;
};

} // namespace thermocfg
