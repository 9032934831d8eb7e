/*
 * Runs a ModuleSearch over the serial ports from a timer and shows its progress. StartSearch lists
 * the ports and builds the search; each tick then calls Step, which advances it and turns its
 * events into label, log and progress updates. The search works through the dialog's own port
 * object, so the main window's port has to be closed first. It ends with a Found or a Finished
 * event, and a found port is handed to the main window if the user agrees.
 */
#include "thermocfg/ui/module_search_dialog.h"

#include "platform/message_box.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/program_identity.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace thermocfg {

namespace {

constexpr const char* kProbeText = "00 03 00 00 00 05"; // the auto-find button's probe
constexpr int kStepMs = 1;

// The dialog's own port object as the search's port: 8 N 1 at the rate being tried.
class CommSearchPort : public SearchPort {
public:
    explicit CommSearchPort(cComm& comm) : comm_(comm) {}
    bool Open(std::int32_t port, std::int32_t baudrate) override {
        // OpenComm reports success as 0, which becomes true here.
        return comm_.OpenComm(port, baudrate, 0, 0) == 0;
    }
    void Close() override {
        if (comm_.PortOpen())
            comm_.CloseComm();
        // The bytes are dropped on purpose, so what is left from this try is not handed out by the
        // next Take.
        comm_.GetData();
    }
    void Send(const ByteArray& frame) override { comm_.SendData(frame); }
    ByteArray Take() override {
        // Polls first, so that bytes that have just arrived are part of what is returned.
        comm_.Poll();
        return comm_.GetData();
    }

private:
    // Not owned: the port object must outlive this adapter.
    cComm& comm_;
};

} // namespace

ModuleSearchDialog::ModuleSearchDialog(frmMain& window, const platform::SerialLibrary& library)
    : QDialog(&window), window_(window), probeComm_(library) {
    setObjectName(QStringLiteral("moduleSearch"));
    setWindowTitle(QStringLiteral("查找模块"));
    setAccessibleName(QStringLiteral("查找模块"));
    trying_ = new QLabel(QStringLiteral("尚未开始"), this);
    trying_->setObjectName(QStringLiteral("trying"));
    trying_->setAccessibleName(QStringLiteral("正在检测"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setAccessibleName(QStringLiteral("进度"));
    progress_->setFormat(QStringLiteral("%v/%m"));
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("tried"));
    log_->setAccessibleName(QStringLiteral("检测记录"));
    log_->setReadOnly(true);
    stop_ = new QPushButton(QStringLiteral("停止"), this);
    stop_->setObjectName(QStringLiteral("stop"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(trying_);
    layout->addWidget(progress_);
    layout->addWidget(log_, 1);
    layout->addLayout(buttons);
    resize(420, 360);

    timer_ = new QTimer(this);
    // The ticks both fetch the answer and pass the time to the search, so late ones would stretch
    // its waits.
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(kStepMs);
    connect(timer_, &QTimer::timeout, this, &ModuleSearchDialog::Step);
    window_.HoldInputWhileOpening(probeComm_);
    connect(stop_, &QPushButton::clicked, this, &ModuleSearchDialog::StopSearch);
    // Escape and the window's close button also end in reject, so each of these ways out stops the
    // search.
    connect(close, &QPushButton::clicked, this, &ModuleSearchDialog::reject);
}

ModuleSearchDialog::~ModuleSearchDialog() {
    // No further tick may reach the search once it is being stopped. The search is null if none
    // was ever started.
    timer_->stop();
    if (search_)
        search_->Stop();
}

bool ModuleSearchDialog::StartSearch() {
    // A second call during a search changes nothing and counts as success. False means that a
    // message was shown and nothing was started.
    if (Searching())
        return true;
    if (window_.comm() && window_.comm()->PortOpen()) {
        platform::showMessageBox(this, QStringLiteral("请先关闭串口"), kProgramTitle,
                                 platform::MsgIcon::Information);
        return false;
    }
    std::vector<std::int32_t> ports;
    // A result of 0 means that there is no port to try.
    if (probeComm_.GetComPortList(ports) == 0) {
        platform::showMessageBox(this, QStringLiteral("未发现串口!"), QStringLiteral("警告"),
                                 platform::MsgIcon::Information);
        return false;
    }
    // Made before the search, which is given a reference to it.
    port_ = std::make_unique<CommSearchPort>(probeComm_);
    search_ = std::make_unique<ModuleSearch>(*port_, ports, ModuleSearch::ModuleRates(),
                                             SealRequest(kProbeText).value_or(ByteArray{}));
    progress_->setRange(0, static_cast<int>(search_->Total()));
    progress_->setValue(0);
    log_->clear();
    stop_->setEnabled(true);
    // Nothing has been probed up to here: the work is done in Step, on the ticks.
    timer_->start();
    return true;
}

void ModuleSearchDialog::StopSearch() {
    // Only asks for the end. The timer keeps running, so that a later Step receives the Finished
    // event and updates the widgets.
    if (Searching())
        search_->Stop();
}

void ModuleSearchDialog::reject() {
    StopSearch();
    Step(); // reports the end at once
    QDialog::reject();
}

void ModuleSearchDialog::Step() {
    // A port of the search that waits for its server keeps the window running, this timer
    // too: the step under way goes on once the open has ended.
    if (!search_ || cComm::AnyOpenUnderWay())
        return;
    // One call may bring several events, which are shown in order until one of them ends the
    // search.
    for (const SearchEvent& event : search_->Step(platform::tickCount())) {
        const QString where = QStringLiteral("COM%1, %2 bit/s").arg(event.port).arg(event.rate);
        switch (event.kind) {
        case SearchEvent::Kind::Trying:
            trying_->setText(QStringLiteral("正在检测: ") + where);
            break;
        case SearchEvent::Kind::Tried:
            // Tells a port that opened but gave no answer from one that could not be opened.
            log_->appendPlainText(where + (event.opened ? QStringLiteral(": 通讯超时")
                                                        : QStringLiteral(": 无法打开")));
            break;
        case SearchEvent::Kind::Found:
            log_->appendPlainText(where + QStringLiteral(": 通讯正常 ") +
                                  QString::fromStdString(GetHEXString(event.answer)));
            break;
        case SearchEvent::Kind::Finished:
            break;
        }
        progress_->setValue(static_cast<int>(search_->Done()));
        if (event.kind == SearchEvent::Kind::Found) {
            // Must come before Found, whose message box runs an event loop of its own: a running
            // timer would call Step again behind the question.
            timer_->stop();
            stop_->setEnabled(false);
            trying_->setText(QStringLiteral("已找到: ") + where);
            // Sent before the question, so listeners learn the result without waiting for the
            // user's answer.
            emit searchFinished(true);
            Found(event);
            return;
        }
        if (event.kind == SearchEvent::Kind::Finished) {
            timer_->stop();
            stop_->setEnabled(false);
            // Finished covers both a complete run and a stopped one, and the count tells them
            // apart: a stop after 12 of 30 tries shows 12/30.
            const bool all = search_->Done() >= search_->Total();
            trying_->setText(
                all ? QStringLiteral("检测完成，未找到模块")
                    : QStringLiteral("已停止 (%1/%2)").arg(search_->Done()).arg(search_->Total()));
            emit searchFinished(false);
            return;
        }
    }
}

void ModuleSearchDialog::Found(const SearchEvent& event) {
    const QString text = QStringLiteral("在 COM%1 以 %2 bit/s 找到模块 (1 位停止位，无校验)。\n"
                                        "是否打开该串口？")
                             .arg(event.port)
                             .arg(event.rate);
    // Any answer but yes leaves the dialog open with its log, and no port is opened.
    if (platform::showMessageBox(this, text, windowTitle(), platform::MsgIcon::Question,
                                 platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes)
        return;
    // Opens the port at the rate that got the answer, then closes the dialog as accepted.
    window_.OpenFoundPort(event.port, event.rate);
    accept();
}

} // namespace thermocfg
