#pragma once
// frmMain: the configuration tool's working window. The port section opens the one serial port
// object oComm; every command button runs its pure command (thermocfg/module/commands.h) and
// hands the request to SendRequest; an answer reaches DecodeAnswer 300 ms after oComm's OnComm
// through Timer1; the traffic monitor echoes both. The hidden Command1 starts the port and baud
// scan oAC, which borrows oComm and Timer1.

#include "platform/serial_library.h"
#include "thermocfg/link/auto_comm.h"
#include "thermocfg/link/comm.h"
#include "thermocfg/module/answer_check.h"
#include "thermocfg/module/commands.h"
#include "thermocfg/module/fields.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace thermocfg {

class CaptionFrame;
class IoIndicator;
class OpenWaitInputFilter;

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
    // Lists the ports that open now, keeping the chosen one by its name (each drop-down).
    void RefreshPortList();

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

    // Additions beyond the described window (frm_main_tools.cpp). The menu bar 工具 sits above
    // the form, which keeps every control where it stands; the program installs it, the form
    // alone is what the described window is.
    void InstallToolsMenu();
    QMenuBar* toolsMenuBar() const { return menuBar_; }
    // The serial port as the live monitor borrows it: while lent, the window's commands are
    // disabled and its answer path leaves the port's answers to the borrower.
    void LendPort(bool lent);
    // Closes the tools' windows (the unload does this first, while the window is whole).
    void CloseTools();
    bool PortLent() const { return portLent_; }
    // The line settings the port was opened with, for the time a frame needs on the line.
    std::int32_t OpenRate() const;
    int OpenBitsPerCharacter() const;
    std::int32_t OpenPortNumber() const;
    // Runs a read command as if the channel had been chosen in CHx (CHx itself stays).
    void RunCommandOnChannel(Command command, int channel);
    int ChosenChannel() const;
    QString StationText() const;
    void ChooseChannel(int channel);
    // Selects a port and rate that the module search found (one stop bit, no parity) and opens.
    void OpenFoundPort(std::int32_t port, std::int32_t rate);
    const platform::SerialLibrary& Library() const { return library_; }
    // While comm waits for a port on the network to open, the windows take no input and a
    // close request of this window gives the open up (thermocfg/ui/open_wait_input_filter.h).
    void HoldInputWhileOpening(cComm& comm);
    // What a field shows, as the user reads it (a list's item, an indicator's state).
    QString ShownText(Field field) const;

signals:
    // The fate of the last request is known: its answer was decoded (or refused, or was a stray
    // frame), or no answer came in time. Write requests to the broadcast address never settle.
    void RequestSettled(thermocfg::AnswerFit fit, bool answered);

private:
    // The answer path's check (frm_main_answer_check.cpp): which request an answer belongs to,
    // what a refusal means, and the time after which no answer is said in words.
    void NoteRequestSent(const ByteArray& frame);
    AnswerVerdict CheckAnswer() const;
    void AfterAnswer(const AnswerVerdict& verdict);
    void AfterUnreadableAnswer();
    void Settle(AnswerFit fit, bool answered);
    void NoAnswerTimeout();
    void MarkNoValue(Field field);
    void ClearNoValueMark(QWidget* widget);
    void RunCommandWith(Command command, const FieldSnapshot& fields);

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

    // The answer path's check and the tools menu.
    ByteArray lastRequest_;
    std::optional<Command> lastCommand_;
    std::vector<Field> lastReadFields_;
    QTimer* noAnswerTimer_ = nullptr;
    bool answerSeen_ = true;
    bool settled_ = true;
    bool portLent_ = false;
    QMenuBar* menuBar_ = nullptr;
    QWidget* form_ = nullptr;
    std::unique_ptr<OpenWaitInputFilter> openWait_;
};

} // namespace thermocfg
