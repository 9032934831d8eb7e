#include "thermocfg/link/comm.h"

#include "platform/serial_device_map.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace thermocfg {

namespace {

constexpr int kPollPeriodMs = 50;
constexpr std::int32_t kMaxPortNumber = 100;

// Port objects whose open waits for its thread now (window thread only).
int openingObjects = 0;

// The 20 rates the serial library knows; a rate's code is its position. Filled once, when
// first needed (a static local is initialised exactly once, whichever thread comes first).
const std::array<std::int32_t, 20>& BaudTable() {
    static const std::array<std::int32_t, 20> table = [] {
        std::array<std::int32_t, 20> t{};
        std::copy(std::begin(platform::kSioBaudTable), std::end(platform::kSioBaudTable),
                  t.begin());
        return t;
    }();
    return table;
}

// Rounds to the nearest whole number, an exact half to the even neighbour.
long RoundHalfEven(double v) {
    const double r = std::nearbyint(v); // the default rounding mode is to nearest, ties to even
    return static_cast<long>(r);
}

} // namespace

cComm::cComm(const platform::SerialLibrary& library, const platform::Clock& clock, QObject* parent)
    : QObject(parent), lib_(library), clock_(clock), recvBuffer_(kRecvBufferSize, 0) {
    BaudTable();
}

cComm::~cComm() {
    if (oTimer_)
        oTimer_->stop();
    QObject::disconnect(timerConnection_);
    // Only a port this object opened is closed: the port number may belong to another user
    // of the library otherwise.
    if (portOpen_)
        CloseComm();
}

std::int16_t cComm::BaudCodeOf(std::int32_t baudrate) {
    const auto& table = BaudTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == baudrate)
            return static_cast<std::int16_t>(i);
    return -1;
}

void cComm::InitObject(QTimer* oFrmTimer) {
    QObject::disconnect(timerConnection_);
    oTimer_ = oFrmTimer;
    if (!oFrmTimer)
        return;
    oFrmTimer->stop();
    oFrmTimer->setInterval(kPollPeriodMs);
    timerConnection_ = connect(oFrmTimer, &QTimer::timeout, this, &cComm::Poll);
}

int cComm::GetComPortList(std::vector<std::int32_t>& outComPortList) {
    outComPortList.clear();                      // the list holds the ports of this probe only
    const platform::SerialDeviceListing listing; // the device map is read once for all numbers
    int found = 0;
    for (std::int32_t port = 1; port <= kMaxPortNumber; ++port) {
        if (lib_.sio_open(port) == 0) {
            outComPortList.push_back(port);
            ++found;
        }
        lib_.sio_close(port);
    }
    return found;
}

bool cComm::AnyOpenUnderWay() {
    return openingObjects > 0;
}

std::int32_t cComm::OpenComm(std::int32_t ComPort, std::int32_t Baudrate, std::int32_t StopBit,
                             std::int32_t Parity) {
    if (AnyOpenUnderWay())
        return 1;
    if (portOpen_)
        return 2;
    portNo_ = ComPort;
    baudCode_ = BaudCodeOf(Baudrate);
    if (StopBit == 0)
        stopBitsMode_ = platform::kSioStop1;
    else if (StopBit == 1)
        stopBitsMode_ = platform::kSioStop2;
    if (Parity == 0)
        parityMode_ = platform::kSioParityNone;
    else if (Parity == 1)
        parityMode_ = platform::kSioParityOdd;
    else if (Parity == 2)
        parityMode_ = platform::kSioParityEven;
    if (baudCode_ == -1)
        return 3;

    if (oTimer_)
        oTimer_->stop();
    const bool remote = lib_.sio_remote && lib_.sio_remote(portNo_);
    if (remote ? OpenWhileTheWindowRuns() : OpenAndApply()) {
        portOpen_ = true;
        lostRaised_ = false;
        if (oTimer_)
            oTimer_->start(); // a fresh period
        return 0;
    }
    return 1;
}

bool cComm::OpenAndApply() {
    if (lib_.sio_open(portNo_) == 0 && ApplyPortSettings())
        return true;
    lib_.sio_close(portNo_);
    return false;
}

// The thread reads the settings of this object, which nothing changes meanwhile: OpenComm is
// refused and CloseComm gives the open up until the wait has ended.
bool cComm::OpenWhileTheWindowRuns() {
    std::atomic<bool> done{false};
    std::atomic<bool> opened{false};
    openGivenUp_.store(false);
    openUnderWay_ = true;
    ++openingObjects;
    std::thread worker([this, &done, &opened] {
        opened.store(OpenAndApply());
        done.store(true);
    });
    emit OpenWaitBegins();
    while (!done.load()) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        platform::sleepMs(1);
    }
    worker.join();
    --openingObjects;
    openUnderWay_ = false;
    const bool givenUp = openGivenUp_.load();
    // Closes a port that opened just as it was given up, and ends the giving up.
    if (givenUp)
        lib_.sio_close(portNo_);
    emit OpenWaitEnded();
    return opened.load() && !givenUp;
}

void cComm::CancelOpen() {
    if (!openUnderWay_ || openGivenUp_.exchange(true))
        return;
    if (lib_.sio_cancelopen)
        lib_.sio_cancelopen(portNo_);
}

bool cComm::ApplyPortSettings() {
    const int mode = parityMode_ | dataBitsMode_ | stopBitsMode_;
    if (lib_.sio_ioctl(portNo_, baudCode_, mode) != 0)
        return false;
    int flow = 0;
    if (hwFlow_ == 1)
        flow |= platform::kSioFlowCtsRts;
    if (swFlow_ == 1)
        flow |= platform::kSioFlowXonXoff;
    if (lib_.sio_flowctrl(portNo_, flow) != 0)
        return false;
    if (lib_.sio_DTR(portNo_, dtrOn_) != 0)
        return false;
    if (hwFlow_ == 0 && lib_.sio_RTS(portNo_, rtsOn_) != 0)
        return false;
    // Standing write time-out: three character times of a millisecond or more, at least
    // 100 ms (which is what every rate of the table gives).
    const long baud = lib_.sio_getbaud(portNo_);
    if (baud <= 0)
        return false;
    long d = RoundHalfEven(1000.0 / static_cast<double>(baud));
    if (d < 1)
        d = 1;
    d *= 3;
    if (d < 100)
        d = 100;
    lib_.sio_SetWriteTimeouts(portNo_, static_cast<std::uint32_t>(d));
    return true;
}

void cComm::CloseComm() {
    if (openUnderWay_) {
        CancelOpen();
        return;
    }
    lib_.sio_close(portNo_);
    portOpen_ = false;
}

void cComm::SendData(const ByteArray& arrData) {
    if (openUnderWay_)
        return; // the port is not the window's yet
    std::uint32_t standing = 0;
    lib_.sio_GetWriteTimeouts(portNo_, &standing);
    // Per frame: twice the time of 256 characters at one millisecond or more each.
    const long baud = lib_.sio_getbaud(portNo_);
    double t = baud > 0 ? 1000.0 / static_cast<double>(baud) : 1.0;
    if (t < 1)
        t = 1;
    const long frameTimeout = RoundHalfEven(t * 256 * 2);
    lib_.sio_SetWriteTimeouts(portNo_, static_cast<std::uint32_t>(frameTimeout));
    lib_.sio_write(portNo_, reinterpret_cast<const char*>(arrData.data()),
                   static_cast<int>(arrData.size()));
    lib_.sio_SetWriteTimeouts(portNo_, standing);
    emit OnSend(arrData);
}

void cComm::Poll() {
    if (openUnderWay_)
        return;
    const int n =
        lib_.sio_read(portNo_, reinterpret_cast<char*>(readChunk_.data()), kReadChunkSize);
    const platform::Tick now = clock_.now();
    // The library tells a device that failed (a hang-up, EIO) from a port that is not open.
    if (n == platform::kSioSystemError && portOpen_ && !lostRaised_) {
        lostRaised_ = true;
        emit PortLost();
    }
    if (n > 0) {
        const std::int32_t got = std::min(n, kReadChunkSize);
        const std::int32_t room = kRecvBufferSize - dataLen_;
        const std::int32_t kept = std::min(got, room);
        // A peer that never pauses would overrun the buffer: the bytes that do not fit are
        // dropped, the answer still ends at the next silence.
        std::memcpy(recvBuffer_.data() + dataLen_, readChunk_.data(),
                    static_cast<std::size_t>(kept));
        dataLen_ += kept;
        droppedBytes_ += got - kept;
        frameDone_ = false;
        lastRecvTick_ = now;
    }
    // Unsigned subtraction of two ticks is right across the 32-bit wrap.
    const platform::Tick elapsed = now - lastRecvTick_;
    if (!frameDone_ && elapsed > static_cast<platform::Tick>(frameGap_)) {
        frameDone_ = true;
        emit OnComm();
    }
}

ByteArray cComm::GetData() {
    ByteArray out(recvBuffer_.begin(), recvBuffer_.begin() + dataLen_);
    dataLen_ = 0;
    return out;
}

} // namespace thermocfg
