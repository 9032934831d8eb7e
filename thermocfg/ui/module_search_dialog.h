#pragma once
// 查找模块: the dialog of the port and rate search. It shows each port and rate it tries with
// the progress, can be stopped, and ends by offering to open the port it found at its rate in
// the main window. It probes with a port object of its own while the main window's port is
// closed.

#include "thermocfg/link/comm.h"
#include "thermocfg/module/module_search.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace thermocfg {

class frmMain;

class ModuleSearchDialog : public QDialog {
    Q_OBJECT
public:
    ModuleSearchDialog(frmMain& window, const platform::SerialLibrary& library);
    ~ModuleSearchDialog() override;

    // Starts the search over every port of the main window's listing (false when the main
    // window's port is open, with a message, or when there is no port to try).
    bool StartSearch();
    void StopSearch();
    bool Searching() const { return search_ && !search_->Finished(); }
    const ModuleSearch* Search() const { return search_.get(); }

signals:
    void searchFinished(bool found);

protected:
    void reject() override;

private:
    void Step();
    void Found(const SearchEvent& event);

    frmMain& window_;
    cComm probeComm_;
    std::unique_ptr<SearchPort> port_;
    std::unique_ptr<ModuleSearch> search_;
    QLabel* trying_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QPushButton* stop_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace thermocfg
