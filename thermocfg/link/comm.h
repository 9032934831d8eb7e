#pragma once
// cComm: the configuration tool's only access to a serial port. Opens one port with the line
// settings of the main window, writes whole frames and collects what arrives by polling from a
// timer that the owner hands it; more than FrameGap ms of silence after received bytes ends an
// answer and raises OnComm, and the owner fetches the bytes with GetData.

#include "platform/clock.h"
#include "platform/serial_library.h"
#include "thermocfg/link/hex_codec.h"

#include <QObject>

#include <array>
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
    // 0 opened, 1 refused (closed again), 2 already open, 3 rate not supported.
    std::int32_t OpenComm(std::int32_t ComPort, std::int32_t Baudrate, std::int32_t StopBit,
                          std::int32_t Parity);
    void CloseComm();
    void SendData(const ByteArray& arrData);
    ByteArray GetData();

    bool PortOpen() const { return portOpen_; }
    std::int32_t DataLen() const { return dataLen_; }

    // One tick of the poll timer.
    void Poll();

    // The library's rate code of a rate in bit/s, or -1.
    static std::int16_t BaudCodeOf(std::int32_t baudrate);

signals:
    void OnComm();
    void OnSend(const thermocfg::ByteArray& SendBytes);

private:
    // The implementation fills in the private state of the class here.
    const platform::SerialLibrary& lib_;
    const platform::Clock& clock_;
    bool portOpen_ = false;
    std::int32_t dataLen_ = 0;
};

} // namespace thermocfg
