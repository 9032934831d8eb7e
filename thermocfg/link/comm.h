#pragma once
// cComm: the configuration tool's only access to a serial port. Opens one port with the line
// settings of the main window, writes whole frames and collects what arrives by polling from a
// timer that the owner hands it; more than FrameGap ms of silence after received bytes ends an
// answer and raises OnComm, and the owner fetches the bytes with GetData.
//
// A port on the network (the library's sio_remote) opens on a thread of its own, as its server
// may take seconds to answer or never answer: OpenComm waits for it while the window keeps
// running its events and timers, and still returns only once the open has ended. One open at a
// time: a step that finds an open under way (AnyOpenUnderWay) leaves it for a later tick.

#include "platform/clock.h"
#include "platform/serial_library.h"
#include "thermocfg/link/hex_codec.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class QTimer;

namespace thermocfg {

class cComm : public QObject {
    Q_OBJECT
public:
    explicit cComm(const platform::SerialLibrary& library = platform::serialLibrary(),
                   const platform::Clock& clock = platform::systemClock(),
                   QObject* parent = nullptr);
    ~cComm() override;

    // Stops oFrmTimer, sets its period to 50 ms and binds its tick to Poll.
    void InitObject(QTimer* oFrmTimer);
    // Probes port numbers 1 to 100; fills the numbers that open, returns their count.
    int GetComPortList(std::vector<std::int32_t>& outComPortList);
    // 0 opened, 1 refused (closed again, or given up), 2 already open, 3 rate not supported.
    // Refused at once while an open of any port object is under way.
    std::int32_t OpenComm(std::int32_t ComPort, std::int32_t Baudrate, std::int32_t StopBit,
                          std::int32_t Parity);
    // During an open under way: gives it up.
    void CloseComm();
    void SendData(const ByteArray& arrData);
    ByteArray GetData();

    bool PortOpen() const { return portOpen_; }
    // An open of this object waits for its thread (window thread only, as are the others).
    bool OpenUnderWay() const { return openUnderWay_; }
    static bool AnyOpenUnderWay();
    // Gives an open under way up: it ends at once (a host name being resolved is resolved
    // first) and OpenComm reports it refused.
    void CancelOpen();
    std::int32_t DataLen() const { return dataLen_; }

    // One tick of the poll timer.
    void Poll();

    // The library's rate code of a rate in bit/s, or -1.
    static std::int16_t BaudCodeOf(std::int32_t baudrate);

    // Size of the collection buffer: bytes beyond it before GetData are dropped (and counted).
    static constexpr std::int32_t kRecvBufferSize = 20480;
    static constexpr std::int32_t kReadChunkSize = 1024;
    // Bytes dropped because the collection buffer was full, since construction.
    std::int64_t DroppedBytes() const { return droppedBytes_; }

signals:
    void OnComm();
    // The open port's device went away (the adapter unplugged, the line hung up): raised once
    // per open, on the poll that finds it; the port stays open until the owner closes it.
    void PortLost();
    void OnSend(const thermocfg::ByteArray& SendBytes);
    // Around the wait for an open on its own thread: raised before the first event runs in
    // it, and once the open has ended (before OpenComm returns).
    void OpenWaitBegins();
    void OpenWaitEnded();

private:
    // Rate and mode word, flow control, modem lines, standing write time-out, one call each;
    // false at the first call the library refuses.
    bool ApplyPortSettings();
    // sio_open and the settings; a port that does not take them is closed again.
    bool OpenAndApply();
    bool OpenWhileTheWindowRuns();

    const platform::SerialLibrary& lib_;
    const platform::Clock& clock_;
    bool portOpen_ = false;
    bool openUnderWay_ = false;
    std::atomic<bool> openGivenUp_{false};
    std::int32_t dataLen_ = 0;

    std::int32_t portNo_ = 1;
    std::int16_t baudCode_ = 12; // 9600 bit/s
    std::int16_t parityMode_ = 0x00;
    std::int16_t dataBitsMode_ = 0x03; // 8 data bits
    std::int16_t stopBitsMode_ = 0x00;
    std::int16_t hwFlow_ = 0;
    std::int16_t swFlow_ = 0;
    std::int16_t dtrOn_ = 1;
    std::int16_t rtsOn_ = 1;
    std::array<std::uint8_t, kReadChunkSize> readChunk_{};
    std::vector<std::uint8_t> recvBuffer_; // kRecvBufferSize bytes, dataLen_ of them valid
    platform::Tick lastRecvTick_ = 0;
    bool frameDone_ = true;
    bool lostRaised_ = false; // PortLost raised for this open
    std::int32_t frameGap_ = 100;
    std::int64_t droppedBytes_ = 0;
    QPointer<QTimer> oTimer_;
    QMetaObject::Connection timerConnection_;
};

} // namespace thermocfg
