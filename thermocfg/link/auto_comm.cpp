#include "thermocfg/link/auto_comm.h"

#include <QCoreApplication>
#include <QTimer>

namespace thermocfg {

namespace {
constexpr const char* kBaudListText = "300,600,1200,2400,4800,9600,19200,38400,56000,57600,115200";

// Lets pending window events run, as the scan does around opening and writing a port.
void RunPendingEvents() {
    QCoreApplication::processEvents();
}
} // namespace

cAutoComm::cAutoComm(QObject* parent)
    : QObject(parent),
      BaudList_(initArr_Long(kBaudListText).value_or(std::vector<std::int32_t>{})) {}

void cAutoComm::InitComm(cComm* oFrmComm, QTimer* oFrmTimer, const ByteArray& arrSendBuff) {
    Unbind();
    oComm = oFrmComm;
    oTimer = oFrmTimer;
    if (oComm)
        oComm->CloseComm();
    if (oTimer) {
        oTimer->stop();
        oTimer->setInterval(kStepMs);
    }
    if (oComm)
        connect(oComm, &cComm::OnComm, this, &cAutoComm::oComm_OnComm);
    if (oTimer)
        connect(oTimer, &QTimer::timeout, this, &cAutoComm::oTimer_Timer);
    ProbeFrame = arrSendBuff;
    DetectState_ = 0;
    ComPort_ = 0;
    BaudIndex_ = -1;
}

void cAutoComm::StartAutoDetect() {
    DetectState_ = 1;
    ComPort_ = 0;
    BaudIndex_ = -1;
    if (oTimer)
        oTimer->start();
}

void cAutoComm::Unbind() {
    if (oComm)
        disconnect(oComm, nullptr, this, nullptr);
    if (oTimer)
        disconnect(oTimer, nullptr, this, nullptr);
}

std::int32_t cAutoComm::Baudrate() const {
    if (BaudIndex_ < 0 || BaudIndex_ >= static_cast<std::int32_t>(BaudList_.size()))
        return 0;
    return BaudList_[static_cast<std::size_t>(BaudIndex_)];
}

std::int32_t cAutoComm::LastBaudIndex() const {
    return static_cast<std::int32_t>(BaudList_.size()) - 1;
}

int cAutoComm::AnswerTimeMs(std::size_t frameBytes, std::int32_t baudrate) {
    if (baudrate <= 0)
        return kMinAnswerMs;
    // frameBytes × 10 / rate × 4.5 × 1000 = frameBytes × 45000 / rate, rounded half to even
    // in whole numbers so that 1200 ms at 300 bit/s comes out exact.
    const std::int64_t numerator = static_cast<std::int64_t>(frameBytes) * 45000;
    std::int64_t ms = numerator / baudrate;
    const std::int64_t twiceRest = 2 * (numerator % baudrate);
    if (twiceRest > baudrate || (twiceRest == baudrate && ms % 2 != 0))
        ++ms;
    return ms < kMinAnswerMs ? kMinAnswerMs : static_cast<int>(ms);
}

void cAutoComm::oComm_OnComm() {
    if (!oTimer)
        return;
    oTimer->stop();
    oTimer->setInterval(kStepMs);
    oTimer->start();
    DetectState_ = 3;
}

void cAutoComm::oTimer_Timer() {
    // While a port waits for its server to open, this step waits for its turn: the timer
    // runs on and the next tick tries again.
    if (!oTimer || !oComm || cComm::AnyOpenUnderWay())
        return;
    oTimer->stop();
    switch (DetectState_) {
    case 1:
        NextProbe();
        break;
    case 2: {
        // Bytes have come but the port object has not yet seen the silence that ends an
        // answer. Closing now would let that answer end during the next probe and be reported
        // with the next rate; wait once for its end instead.
        if (oComm->DataLen() > 0 && !AnswerArriving_) {
            AnswerArriving_ = true;
            oTimer->setInterval(kAnswerEndMs);
            oTimer->start();
            break;
        }
        oComm->CloseComm();
        oTimer->setInterval(kNextProbeMs);
        oTimer->start();
        DetectState_ = 1;
        emit EndDetect(ComPort_, Baudrate(), false);
        break;
    }
    case 3: {
        ScanAnswer = oComm->GetData();
        ContinueScan = false;
        oComm->CloseComm();
        emit RecvData(ScanAnswer, ContinueScan);
        emit EndDetect(ComPort_, Baudrate(), true);
        if (!ContinueScan) {
            emit AllOK();
            return;
        }
        CommonEnd();
        break;
    }
    default:
        break;
    }
}

void cAutoComm::NextProbe() {
    if (BaudIndex_ >= LastBaudIndex() || ComPort_ == 0) {
        BaudIndex_ = -1;
        ++ComPort_;
        if (ComPort_ > kLastComPort) {
            emit AllOK();
            return;
        }
    }
    ++BaudIndex_;
    AnswerArriving_ = false;
    const std::int32_t rate = Baudrate();
    emit StartDetect(ComPort_, rate);

    oComm->CloseComm();
    RunPendingEvents();
    oComm->OpenComm(ComPort_, rate, 0, 0); // one stop bit, no parity
    if (oComm->PortOpen()) {
        oComm->SendData(ProbeFrame);
        RunPendingEvents();
        DetectState_ = 2;
        oTimer->setInterval(AnswerTimeMs(ProbeFrame.size(), rate));
        oTimer->start();
        return;
    }
    emit EndDetect(ComPort_, rate, false);
    BaudIndex_ = LastBaudIndex();
    CommonEnd();
}

void cAutoComm::CommonEnd() {
    oTimer->setInterval(kNextProbeMs);
    oTimer->start();
    DetectState_ = 1;
}

} // namespace thermocfg
