#include "linkterm/serial/serial_channel.h"

#include "linkterm/channels/receive_delivery.h"
#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/receive_loop.h"
#include "linkterm/datapath/worker_wait.h"
#include "linkterm/serial/serial_device.h"
#include "linkterm/serial/serial_line_control.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/wait_input_filter.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/network_port_address.h"
#include "platform/serial_access.h"
#include "platform/serial_device_map.h"
#include "platform/ui_bridge.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace linkterm {

namespace {

constexpr int kPortList = 1007;
constexpr int kBaudList = 1015;
constexpr int kDataBitsList = 1014;
constexpr int kParityList = 1016;
constexpr int kStopBitsList = 1005;
constexpr int kScanButton = 1008;
constexpr int kOpenButton = 1009;
constexpr int kStatus = 1174;
constexpr int kInterval = 1051;
constexpr int kLockedWhileOpen[] = {kBaudList,     kParityList, kDataBitsList,
                                    kStopBitsList, kPortList,   kScanButton};

struct SerialState {
    std::mutex mutex; // guards link
    std::shared_ptr<SerialLink> link;
    std::atomic<bool> open{false};
    std::atomic<bool> portsFound{false};
    std::atomic<bool> receiveEnded{true};
    std::thread receiveThread;

    // User-interface thread only: an open of a port on the network under way, and whether it
    // has been given up.
    bool opening = false;
    bool openCancelled = false;
    // Opens given up whose thread had not ended yet (one that resolves a host name ends once
    // the name is resolved): let go once they have finished, or when the program ends.
    std::vector<std::unique_ptr<SerialDeviceOpening>> givenUp;

    // A program that ends without its close step still lets its receive thread finish.
    ~SerialState() {
        open.store(false);
        if (receiveThread.joinable())
            receiveThread.join();
    }
};

SerialState& state() {
    static SerialState s;
    return s;
}

QComboBox* list(int id) {
    return qobject_cast<QComboBox*>(Control(id));
}

void fillList(int id, const QStringList& entries) {
    if (QComboBox* box = list(id)) {
        box->clear();
        box->addItems(entries);
    }
}

void warn(const QString& text) {
    platform::showMessageBox(MainDialog(), text, QStringLiteral("提示"),
                             platform::MsgIcon::Warning);
}

class SerialSource : public ReceiveSource {
public:
    explicit SerialSource(SerialLink& link) : link_(link) {}
    int read(char* buffer, int max) override {
        const int waiting = std::min(link_.bytesWaiting(), max);
        if (waiting > 0) {
            const int count = link_.read(buffer, waiting);
            gone_ = gone_ || count < 0; // EIO: the adapter went away
            return count;
        }
        // The line's error state is taken (and a pending line error taken away) when the line
        // is idle, not before every read: asking for it costs four system calls, which would
        // halve what a fast line delivers. A hang-up shows here too.
        gone_ = gone_ || !link_.clearErrors();
        return 0;
    }
    bool waitForData(unsigned ms) override { return link_.waitForData(static_cast<int>(ms)); }
    bool ended() const override { return gone_; }

private:
    SerialLink& link_;
    bool gone_ = false; // receive thread only
};

// The device of the open link went away (unplugged, hung up, its network peer lost): the port
// is closed as 关闭 closes it, and the user is told once. A link that is no longer the open one
// (the user closed it meanwhile) is left alone.
void SerialDeviceGone(const std::shared_ptr<SerialLink>& gone) {
    if (!SerialPortIsOpen() || OpenSerialLink() != gone)
        return;
    const QString name = GetControlText(kPortList);
    CloseSerialPort();
    SetControlText(kStatus, QStringLiteral("串口状态：已断开"));
    warn(QStringLiteral("串口%1已断开！").arg(name));
}

void enableLocked(bool on) {
    for (int id : kLockedWhileOpen)
        EnableControl(id, on);
}

// A port on the network opens on a thread of its own, as the TCP client connects: the window
// keeps running and shows "串口状态：正在连接…", "关闭" or a close request of the window gives
// the open up at once (a close is carried out once the wait has ended), other input to the
// window is held off. An open given up leaves the port as a close does, with
// "串口状态：串口已关闭", as a given-up connect shows "网络状态：连接已断开"; one that fails
// puts back the status it found.
SerialOpenResult openWhileTheWindowRuns(const QString& path, const SerialLineChoice& choice) {
    SerialState& s = state();
    std::erase_if(s.givenUp, [](const auto& opening) { return opening->finished(); });
    s.opening = true;
    s.openCancelled = false;
    const QString idleStatus = GetControlText(kStatus);
    SetControlText(kStatus, QStringLiteral("串口状态：正在连接…"));
    SetControlText(kOpenButton, QStringLiteral("关闭"));
    enableLocked(false);
    auto opening = std::make_unique<SerialDeviceOpening>(path, choice);
    {
        const WaitInputFilter filter(kOpenButton, [] { state().openCancelled = true; });
        while (!opening->finished() && !s.openCancelled) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            platform::sleepMs(1);
        }
    }
    s.opening = false;
    SerialOpenResult opened;
    if (s.openCancelled) {
        opening->cancel();
        opened.outcome = SerialOpenOutcome::Cancelled;
        if (!opening->finished())
            s.givenUp.push_back(std::move(opening));
    } else {
        opened = opening->takeResult();
    }
    if (opened.outcome != SerialOpenOutcome::Opened) {
        SetControlText(kOpenButton, QStringLiteral("打开"));
        SetControlText(kStatus, opened.outcome == SerialOpenOutcome::Cancelled
                                    ? QStringLiteral("串口状态：串口已关闭")
                                    : idleStatus);
        enableLocked(true);
    }
    return opened;
}

} // namespace

bool SerialPortIsOpen() {
    return state().open.load();
}

std::shared_ptr<SerialLink> OpenSerialLink() {
    std::lock_guard lock(state().mutex);
    return state().link;
}

void InitSerialSettings() {
    fillList(kBaudList, BaudRateEntries());
    fillList(kDataBitsList, DataBitsEntries());
    fillList(kParityList, ParityEntries());
    fillList(kStopBitsList, StopBitsEntries());
    SetControlText(kInterval, QStringLiteral("500"));
    SetListSelection(kParityList, kDefaultParityIndex);
    SetListSelection(kBaudList, kDefaultBaudIndex);
    SetListSelection(kDataBitsList, kDefaultDataBitsIndex);
    SetListSelection(kStopBitsList, kDefaultStopBitsIndex);
    for (int area : {1011, 1006})
        if (auto* a = dynamic_cast<AreaText*>(Control(area)))
            a->setTextLimit(kPlainTextLimit);
    ScanSerialPorts();
}

void ScanSerialPorts() {
    QComboBox* ports = list(kPortList);
    if (ports)
        ports->clear();
    const auto devices = platform::listSerialDevices();
    if (!devices) {
        platform::showMessageBox(nullptr, QStringLiteral("无法获取串口，请确认是否安装并连接串口!"),
                                 QStringLiteral("错误"));
        return;
    }
    QStringList names;
    for (const auto& d : *devices)
        names.append(d.name);
    state().portsFound.store(!names.isEmpty());
    if (names.isEmpty())
        names.append(QStringLiteral("无设备"));
    if (ports) {
        ports->addItems(names);
        ports->setCurrentIndex(0);
        ports->setFocus();
    }
}

void ToggleSerialPort(CaptureSlot& captureSlot) {
    if (state().opening)
        state().openCancelled = true; // "关闭" during the wait gives the open up
    else if (SerialPortIsOpen())
        CloseSerialPort();
    else
        OpenSerialPort(captureSlot);
}

void OpenSerialPort(CaptureSlot&) {
    SerialState& s = state();
    if (s.opening)
        return;
    if (!s.portsFound.load()) {
        warn(QStringLiteral("未发现可用串口设备，打开失败！"));
        return;
    }
    const QString name = GetControlText(kPortList);
    const auto path = platform::serialDevicePath(ComNumberOf(name));
    const auto choice =
        LineChoiceOf(GetControlText(kBaudList), GetListSelection(kDataBitsList),
                     GetListSelection(kParityList), GetListSelection(kStopBitsList));
    if (!path) {
        warn(QStringLiteral("串口不存在或者被占用！"));
        return;
    }
    if (!choice) {
        warn(QStringLiteral("串口配置失败!"));
        return;
    }
    SerialOpenResult opened = platform::isNetworkPortAddress(*path)
                                  ? openWhileTheWindowRuns(*path, *choice)
                                  : OpenSerialDevice(*path, *choice);
    if (opened.outcome == SerialOpenOutcome::Cancelled)
        return;
    if (opened.outcome == SerialOpenOutcome::Unavailable) {
        // A Linux user outside the device's group is told which group to join.
        warn(platform::withSerialAccessHint(QStringLiteral("串口不存在或者被占用！"), *path));
        return;
    }
    if (opened.outcome == SerialOpenOutcome::Refused) {
        // A port on the network says which setting its server did not acknowledge.
        warn(platform::withSerialAccessHint(QStringLiteral("串口配置失败!"), *path));
        return;
    }
    SetControlText(kOpenButton, QStringLiteral("关闭"));
    SetControlText(kStatus, QStringLiteral("串口状态：串口%1已打开").arg(name));
    {
        std::lock_guard lock(s.mutex);
        s.link = opened.link;
    }
    SerialLineOpened(*opened.link);
    s.open.store(true);
    enableLocked(false);
    s.receiveEnded.store(false);
    s.receiveThread = std::thread([link = opened.link, &s] {
        const bool gone = SerialReceiveLoop(*link, s.open);
        s.receiveEnded.store(true);
        if (gone)
            platform::postToUiThread([link] { SerialDeviceGone(link); });
    });
}

void CloseSerialPort() {
    SerialState& s = state();
    if (s.opening)
        s.openCancelled = true;
    if (!s.open.exchange(false))
        return;
    // The thread finishes the chunk in hand (the window drains its queue here meanwhile, so a
    // full queue lets it go on) and leaves; only then is the port let go, so no read meets a
    // closed device. What it queued last is shown before the close returns.
    WaitOnUiThreadUntil([&] { return s.receiveEnded.load(); });
    if (s.receiveThread.joinable())
        s.receiveThread.join();
    DrainReceivedNow(SerialReceiveChannel());
    SetControlText(kOpenButton, QStringLiteral("打开"));
    SetControlText(kStatus, QStringLiteral("串口状态：串口已关闭"));
    std::shared_ptr<SerialLink> link;
    {
        std::lock_guard lock(s.mutex);
        link = std::move(s.link);
    }
    // A sender may be waiting in a write (a line held by flow control): closing wakes it, and
    // its send ends with the device gone.
    if (link)
        link->close();
    enableLocked(true);
}

bool SerialReceiveLoop(SerialLink& link, const std::atomic<bool>& running) {
    SerialSource source(link);
    RunReceiveLoop(
        source, running, 512,
        [](const char* bytes, int count) { DeliverReceived(SerialReceiveChannel(), bytes, count); },
        [](unsigned ms) { platform::sleepMs(ms); });
    return source.ended();
}

} // namespace linkterm
