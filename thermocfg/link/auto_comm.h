#pragma once
// cAutoComm: scans serial ports 1 to 16 and, on each, eleven baud rates for a module that
// answers. It borrows the owner's port object and answer timer for the length of one scan and
// reports every step by its events; the owner decides, in RecvData, whether the scan goes on.

#include "thermocfg/link/comm.h"
#include "thermocfg/link/hex_codec.h"

#include <QObject>

#include <cstdint>
#include <utility>
#include <vector>

class QTimer;

namespace thermocfg {

class cAutoComm : public QObject {
    Q_OBJECT
public:
    static constexpr std::int32_t kLastComPort = 16;
    static constexpr int kStepMs = 300;      // first probe, and the wait after OnComm
    static constexpr int kNextProbeMs = 10;  // from the end of one probe to the next
    static constexpr int kMinAnswerMs = 100; // shortest wait for an answer
    // Further wait when an answer has begun to arrive as the answer time runs out: the port
    // object announces an answer only after 100 ms of silence, at its 50 ms poll.
    static constexpr int kAnswerEndMs = 300;

    explicit cAutoComm(QObject* parent = nullptr);

    // Closes the port, stops the timer and sets it to 300 ms, binds the port object's events
    // and the timer's tick to this object, copies the probe. State idle, no port yet.
    void InitComm(cComm* oFrmComm, QTimer* oFrmTimer, const ByteArray& arrSendBuff);
    // Starts the scan; the first probe (port 1, 300 bit/s) follows 300 ms later.
    void StartAutoDetect();
    // Takes the port object's events and the timer's tick away from this object again.
    void Unbind();

    std::int32_t ComPort() const { return ComPort_; }
    // The rate being probed; 0 before the first probe.
    std::int32_t Baudrate() const;
    std::int32_t BaudIndex() const { return BaudIndex_; }
    std::int32_t DetectState() const { return DetectState_; }
    const std::vector<std::int32_t>& BaudList() const { return BaudList_; }
    // Probes these rates on each port, in this order, instead of the eleven of the window.
    void SetBaudList(std::vector<std::int32_t> rates) { BaudList_ = std::move(rates); }

    // How long a probe waits for its answer: frameBytes × 10 bits at the rate, × 4.5, in ms,
    // rounded half to even, at least 100.
    static int AnswerTimeMs(std::size_t frameBytes, std::int32_t baudrate);

    // The codec, under the names the owner uses it by.
    static void GetCRC(const ByteArray& Data, std::int16_t n, std::uint8_t& crcL,
                       std::uint8_t& crcH) {
        thermocfg::GetCRC(Data, n, crcL, crcH);
    }
    static bool CheckCRC(const ByteArray& Data, std::int16_t n) {
        return thermocfg::CheckCRC(Data, n);
    }
    static std::string GetHEXString(const ByteArray& bData) {
        return thermocfg::GetHEXString(bData);
    }
    static std::optional<ByteArray> GetByteArrForHexString(std::string_view inHexString,
                                                           std::string_view Delimiter = " ") {
        return thermocfg::GetByteArrForHexString(inHexString, Delimiter);
    }

    // One tick of the borrowed timer, and the port object's OnComm.
    void oTimer_Timer();
    void oComm_OnComm();

signals:
    // An answer was collected. The handler sets isContinue to true to let the scan go on.
    void RecvData(const thermocfg::ByteArray& answer, bool& isContinue);
    void StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate);
    void EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK);
    void AllOK();

private:
    void NextProbe();
    void CommonEnd();
    std::int32_t LastBaudIndex() const;

    std::int32_t ComPort_ = 0;
    std::vector<std::int32_t> BaudList_;
    std::int32_t BaudIndex_ = -1;
    std::int32_t DetectState_ = 0;
    bool AnswerArriving_ = false; // the probe under way already waits for an answer's end
    ByteArray ProbeFrame;
    ByteArray ScanAnswer;
    bool ContinueScan = false;
    cComm* oComm = nullptr;
    QTimer* oTimer = nullptr;
};

} // namespace thermocfg
