#pragma once
// frmMain: the configuration tool's working window. The port section opens the one serial port
// object oComm; every command button runs its pure command (thermocfg/module/commands.h) and
// hands the request to SendRequest; an answer reaches DecodeAnswer 300 ms after oComm's OnComm
// through Timer1; the traffic monitor echoes both. The hidden Command1 starts the port and baud
// scan oAC, which borrows oComm and Timer1.

#include "platform/serial_library.h"
#include "thermocfg/link/auto_comm.h"
#include "thermocfg/link/comm.h"
#include "thermocfg/module/commands.h"
#include "thermocfg/module/fields.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace thermocfg {

class CaptionFrame;
class IoIndicator;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(const platform::SerialLibrary& library = platform::serialLibrary(),
                     QWidget* parent = nullptr);
    // Unload: closes the port, releases the scan and the port object.
    ~frmMain() override;

    // Load: makes the port object, lists the ports, restores the remembered port and rate.
    void Load();

    bool AllowMonitor = false;
    std::int32_t PendingKind = 0;
    ByteArray AnswerBytes;

    cComm* comm() const { return oComm.get(); }
    cAutoComm* autoComm() const { return oAC.get(); }

    void SendRequest(const std::string& requestText);
    void AppendMonitor(const QString& text);
    void SetButtonState();
    void DecodeAnswer();

    // Button handlers, as a click runs them.
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void Command23_Click(); // CLR
    void Command1_Click();  // start the port and baud scan
    void RunCommand(Command command);

    // Answer trigger.
    void oComm_OnComm();
    void oComm_PortLost();
    void SaySettingsNotKept();
    void Timer1_Timer();

    // The scan's events.
    void oAC_RecvData(const ByteArray& bytes, bool& isContinue);
    void oAC_StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate);
    void oAC_EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK);
    void oAC_AllOK();

private:
    void BuildControls();
    void PlaceWindow();
    FieldSnapshot Snapshot() const;
    void Apply(const FieldUpdate& update);
    QWidget* FieldWidget(Field field) const;
    void ReleaseScan();

    const platform::SerialLibrary& library_;
    GuardValues guards_;
    std::unique_ptr<cComm> oComm;
    std::unique_ptr<cAutoComm> oAC;
    bool settingsNotKeptSaid_ = false;

    // Port section and monitor.
    QLabel* Label5 = nullptr;
    CaptionFrame* Frame1 = nullptr;
    QComboBox* ComboPort = nullptr;
    QComboBox* Combt = nullptr;
    QComboBox* StopBit = nullptr;
    QComboBox* Parity = nullptr;
    QPushButton* cmdClosePort = nullptr;
    QPushButton* cmdOpenPort = nullptr;
    QPushButton* Command1 = nullptr;
    QPlainTextEdit* txtMonitor = nullptr;
    QPushButton* Command23 = nullptr;
    QTimer* timerPCComm = nullptr;
    QTimer* Timer1 = nullptr;

    // Module fields.
    QLineEdit* Slaveaddr = nullptr;
    QComboBox* CHx = nullptr;
    QLineEdit* CH1 = nullptr;
    QLineEdit* resistance = nullptr;
    QLineEdit* NtcTemp = nullptr;
    QLineEdit* random_ID = nullptr;
    QLineEdit* just1 = nullptr;
    QLineEdit* Array_Rp = nullptr;
    QLineEdit* Array_Bx = nullptr;
    QLineEdit* fhGPRSaddr = nullptr;
    QComboBox* Array_type_CH1 = nullptr;
    QComboBox* bt = nullptr;
    QComboBox* usart_stop = nullptr;
    QComboBox* usart_PS = nullptr;
    QComboBox* CH_EN = nullptr;
    std::array<IoIndicator*, 4> IOIN{};
    std::map<Command, QPushButton*> commandButtons_;
};

} // namespace thermocfg
