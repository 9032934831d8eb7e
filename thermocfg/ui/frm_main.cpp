/*
 * Runs the main window: button presses become requests sent through oComm, and the answers are
 * decoded into the fields. A command works on a snapshot of the fields, blanks what it will read
 * and sets PendingKind, which later tells how the answer is to be decoded. Arriving data restarts
 * Timer1, whose tick decodes what has come. The baud-rate scan uses the same port object and the
 * same timer; while PendingKind is -1 the window leaves answers and timer to it. Load() must
 * follow construction, because it creates oComm.
 */
#include "thermocfg/ui/frm_main.h"

#include "platform/message_box.h"
#include "platform/serial_access.h"
#include "platform/serial_device_map.h"
#include "platform/settings_store.h"
#include "thermocfg/link/hex_codec.h"
#include "thermocfg/module/decoder.h"
#include "thermocfg/module/lists.h"
#include "thermocfg/module/port_settings.h"
#include "thermocfg/ui/io_indicator.h"
#include "thermocfg/ui/open_wait_input_filter.h"
#include "thermocfg/ui/program_identity.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

namespace thermocfg {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
// Address 0, function 3 (read holding registers), first register 0, five registers. SealRequest
// makes the frame of it.
constexpr const char* kProbeText = "00 03 00 00 00 05";
// Counted from the latest arrival, not from the request, because each OnComm starts the wait
// again.
constexpr int kAnswerDelayMs = 300;

// The list position of an editable list: the chosen item while its text stands, else the item
// the typed text names, else none.
int EditableListIndex(const QComboBox* list) {
    // Typing into the list can leave the old item current, so the index counts only while its text
    // still matches what is shown.
    const int index = list->currentIndex();
    if (index >= 0 && list->itemText(index) == list->currentText())
        return index;
    return list->findText(list->currentText(), Qt::MatchExactly);
}

QString Decimal(std::int32_t number) {
    return QString::number(number);
}

} // namespace

frmMain::frmMain(const platform::SerialLibrary& library, QWidget* parent)
    : QWidget(parent), library_(library), guards_(LoadGuardValues()) {
    setObjectName(QStringLiteral("frmMain"));
    setAccessibleName(QStringLiteral("frmMain"));
    BuildControls();
    PlaceWindow();

    connect(cmdOpenPort, &QPushButton::clicked, this, &frmMain::cmdOpenPort_Click);
    connect(cmdClosePort, &QPushButton::clicked, this, &frmMain::cmdClosePort_Click);
    connect(Command23, &QPushButton::clicked, this, &frmMain::Command23_Click);
    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    for (const auto& [command, button] : commandButtons_) {
        // The copy is needed because a structured binding cannot be captured by a lambda before
        // C++20. Captured by value, it also outlives the loop.
        const Command c = command;
        connect(button, &QPushButton::clicked, this, [this, c] { RunCommand(c); });
    }
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    noAnswerTimer_ = new QTimer(this);
    noAnswerTimer_->setSingleShot(true);
    connect(noAnswerTimer_, &QTimer::timeout, this, &frmMain::NoAnswerTimeout);
    // The module baud-rate list never rests on "43000", however its selection got there.
    connect(bt, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Setting the index raises this signal again with the guarded value. The chain ends as
        // soon as the guard returns the index it was given.
        const int guarded = GuardModuleBaudIndex(index);
        if (guarded != index)
            bt->setCurrentIndex(guarded);
    });
}

// The scan was given a plain pointer to oComm and to Timer1, so it has to be released before oComm
// is destroyed.
frmMain::~frmMain() {
    CloseTools();
    if (oComm)
        oComm->CloseComm();
    ReleaseScan();
    oComm.reset();
}

void frmMain::Load() {
    AllowMonitor = true;
    oComm = std::make_unique<cComm>(library_);
    connect(oComm.get(), &cComm::OnComm, this, &frmMain::oComm_OnComm);
    connect(oComm.get(), &cComm::PortLost, this, &frmMain::oComm_PortLost);
    // Connected before any open can start, so the first wait is covered as well.
    HoldInputWhileOpening(*oComm);
    StopBit->setCurrentIndex(0);
    Parity->setCurrentIndex(0);
    oComm->InitObject(timerPCComm);
    SetButtonState();

    std::vector<std::int32_t> ports;
    // Either sign of an empty result counts: a returned 0 or a list without entries. The port list
    // is then left as it is, while the baud rate is still restored below.
    if (oComm->GetComPortList(ports) == 0 || ports.empty()) {
        // Ports the user may not open are not found; a Linux user outside their group is told
        // which group to join.
        QString text = QStringLiteral("未发现串口!");
        if (const QString hint = platform::serialAccessHintForMappedDevices(); !hint.isEmpty())
            text += QStringLiteral("\n\n") + hint;
        platform::showMessageBox(this, text, QStringLiteral("警告"),
                                 platform::MsgIcon::Information);
    } else {
        ComboPort->clear();
        for (const std::int32_t port : ports)
            ComboPort->addItem(QStringLiteral("COM") + Decimal(port));
        // The remembered name first: its position may now name another port.
        const QString name = StoredPortName();
        // MatchFixedString ignores case. If "COM7" was stored at position 1 and the list is now
        // COM3, COM5, COM7, the name gives 2 and the old position is not consulted.
        const int named = name.isEmpty() ? -1 : ComboPort->findText(name, Qt::MatchFixedString);
        ComboPort->setCurrentIndex(
            named >= 0 ? named : StoredListPosition(kComPortKey, ComboPort->count()));
    }
    Combt->setCurrentIndex(StoredListPosition(kBaudrateKey, Combt->count()));
}

// The filter exists just from the begin signal to the end signal, and its callback cancels the
// open. The lambda holds the address of the comm passed in, not the oComm member, so it cancels
// the object that raised the signal.
void frmMain::HoldInputWhileOpening(cComm& comm) {
    connect(&comm, &cComm::OpenWaitBegins, this, [this, c = &comm] {
        openWait_ = std::make_unique<OpenWaitInputFilter>(*this, [c] { c->CancelOpen(); });
    });
    connect(&comm, &cComm::OpenWaitEnded, this, [this] { openWait_.reset(); });
}

void frmMain::RefreshPortList() {
    if (!oComm || oComm->PortOpen())
        return;
    // Read before clear(), which would lose it. If the port is no longer listed, findText gives -1
    // and nothing is selected, rather than another port that took its position.
    const QString chosen = ComboPort->currentText();
    std::vector<std::int32_t> ports;
    oComm->GetComPortList(ports);
    ComboPort->clear();
    for (const std::int32_t port : ports)
        ComboPort->addItem(QStringLiteral("COM") + Decimal(port));
    ComboPort->setCurrentIndex(chosen.isEmpty() ? -1 : ComboPort->findText(chosen));
}

void frmMain::SetButtonState() {
    // Before Load() there is no oComm, which counts as closed.
    const bool open = oComm && oComm->PortOpen();
    ComboPort->setEnabled(!open);
    cmdOpenPort->setEnabled(!open);
    cmdClosePort->setEnabled(open);
}

void frmMain::cmdOpenPort_Click() {
    if (!oComm || ComboPort->currentText().isEmpty())
        return;
    // Drops the three letters of "COM": "COM12" gives 12.
    const std::int32_t port = ComboPort->currentText().mid(3).toInt();
    const std::int32_t rate = Combt->currentText().toInt();
    // Stop bits and parity go in as list positions, not as values, so the order of those two lists
    // matters. Success is read from PortOpen() afterwards.
    oComm->OpenComm(port, rate, StopBit->currentIndex(), Parity->currentIndex());
    SetButtonState();
    // The choices are stored whether or not the port opened. The first two results are kept in
    // variables and the third call stands first in the condition, so one failure does not skip the
    // storing of the others.
    const bool portKept = StoreListPosition(kComPortKey, ComboPort->currentIndex());
    const bool nameKept = StorePortName(ComboPort->currentText());
    if (!StoreListPosition(kBaudrateKey, Combt->currentIndex()) || !portKept || !nameKept)
        SaySettingsNotKept();
    // Locked only when the open succeeded; after a failure the user can change the settings and
    // try again. cmdClosePort_Click unlocks the same four controls, so the two lists must stay
    // alike.
    if (oComm->PortOpen()) {
        Command1->setEnabled(false);
        Combt->setEnabled(false);
        StopBit->setEnabled(false);
        Parity->setEnabled(false);
    }
}

// Also the way out after a lost port. It works with the port already closed, since it only sets
// the controls back to their closed state.
void frmMain::cmdClosePort_Click() {
    if (oComm)
        oComm->CloseComm();
    SetButtonState();
    Command1->setEnabled(true);
    Combt->setEnabled(true);
    StopBit->setEnabled(true);
    Parity->setEnabled(true);
}

// A full disk or a settings file that is not a regular file: said once per window.
void frmMain::SaySettingsNotKept() {
    if (settingsNotKeptSaid_)
        return;
    // Set before the box is shown, so that a second failure while the box is up does not raise
    // another.
    settingsNotKeptSaid_ = true;
    platform::showMessageBox(this,
                             QStringLiteral("串口设置无法保存到 %1，下次启动时将使用默认设置。")
                                 .arg(QDir(platform::settingsFolder())
                                          .filePath(kPortSettingsApp + QStringLiteral(".ini"))),
                             kProgramTitle, platform::MsgIcon::Warning);
}

// The adapter went away: the port closes as the close button closes it, and the user is told
// once instead of meeting fields that stay blank.
void frmMain::oComm_PortLost() {
    const QString name = ComboPort->currentText();
    cmdClosePort_Click();
    platform::showMessageBox(this, QStringLiteral("串口%1已断开!").arg(name), kProgramTitle,
                             platform::MsgIcon::Warning);
}

void frmMain::Command23_Click() {
    txtMonitor->setPlainText(QStringLiteral(" "));
}

void frmMain::AppendMonitor(const QString& text) {
    // A cursor of its own puts the text at the end wherever the user has clicked or selected. The
    // view's cursor is moved afterwards so that the new line is in sight.
    QTextCursor cursor(txtMonitor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text + kLineBreak);
    txtMonitor->moveCursor(QTextCursor::End);
    txtMonitor->ensureCursorVisible();
}

void frmMain::SendRequest(const std::string& requestText) {
    const std::optional<ByteArray> frame = SealRequest(requestText);
    if (!frame)
        return; // the commands build only well-formed requests
    if (oComm && oComm->PortOpen()) {
        oComm->SendData(*frame);
        if (AllowMonitor)
            AppendMonitor(QStringLiteral("发送: ") + kLineBreak +
                          QString::fromStdString(GetHEXString(*frame)));
        // Reached only for a frame handed to an open port, so a refused press is not noted as a
        // request that awaits an answer.
        NoteRequestSent(*frame);
    } else {
        // An Open that the permissions refused left the port closed without a word.
        const auto path = platform::serialDevicePath(ComboPort->currentText().mid(3).toInt());
        platform::showMessageBox(
            this,
            platform::withSerialAccessHint(QStringLiteral("串口未打开!"), path.value_or(QString())),
            kProgramTitle, platform::MsgIcon::Information);
    }
}

// Commands see this copy and not the widgets. A list without a choice gives -1, which the commands
// receive unchanged. Only the sensor type goes through EditableListIndex, because its text can be
// typed.
FieldSnapshot frmMain::Snapshot() const {
    FieldSnapshot fields;
    fields.Slaveaddr = Slaveaddr->text();
    fields.CHx = CHx->currentIndex();
    fields.Array_type_CH1 = EditableListIndex(Array_type_CH1);
    fields.CH_EN = CH_EN->currentIndex();
    fields.bt = bt->currentIndex();
    fields.usart_PS = usart_PS->currentIndex();
    fields.usart_stop = usart_stop->currentIndex();
    fields.Array_Rp = Array_Rp->text();
    fields.Array_Bx = Array_Bx->text();
    fields.just1 = just1->text();
    fields.fhGPRSaddr = fhGPRSaddr->text();
    return fields;
}

// Ties each Field to its widget; a new Field needs a case here, or it ends at nullptr. The IOIN
// fields count from 1, the array from 0.
QWidget* frmMain::FieldWidget(Field field) const {
    switch (field) {
    case Field::CH1:
        return CH1;
    case Field::resistance:
        return resistance;
    case Field::NtcTemp:
        return NtcTemp;
    case Field::random_ID:
        return random_ID;
    case Field::just1:
        return just1;
    case Field::Array_Rp:
        return Array_Rp;
    case Field::Array_Bx:
        return Array_Bx;
    case Field::fhGPRSaddr:
        return fhGPRSaddr;
    case Field::Array_type_CH1:
        return Array_type_CH1;
    case Field::CH_EN:
        return CH_EN;
    case Field::bt:
        return bt;
    case Field::usart_stop:
        return usart_stop;
    case Field::usart_PS:
        return usart_PS;
    case Field::IOIN1:
        return IOIN[0];
    case Field::IOIN2:
        return IOIN[1];
    case Field::IOIN3:
        return IOIN[2];
    case Field::IOIN4:
        return IOIN[3];
    }
    return nullptr;
}

// Each kind works on one widget type, and the cast yields null for another, so an update whose
// kind does not match its widget changes no content.
void frmMain::Apply(const FieldUpdate& update) {
    QWidget* widget = FieldWidget(update.field);
    ClearNoValueMark(widget);
    switch (update.kind) {
    case FieldUpdate::Kind::Text:
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setText(update.text);
        break;
    case FieldUpdate::Kind::ListIndex:
        // A position outside the list clears the choice: in a list of three, 3 gives -1. For bt
        // the guard connected in the constructor acts on this change too.
        if (auto* list = qobject_cast<QComboBox*>(widget))
            list->setCurrentIndex(update.index >= 0 && update.index < list->count() ? update.index
                                                                                    : -1);
        break;
    case FieldUpdate::Kind::Colour:
        if (auto* indicator = qobject_cast<IoIndicator*>(widget))
            // An invalid colour stands for the button face, the indicators' blank.
            indicator->setColour(update.colour.isValid() ? update.colour
                                                         : palette().color(QPalette::Button));
        break;
    }
}

void frmMain::RunCommand(Command command) {
    RunCommandWith(command, Snapshot());
}

// Takes the fields as an argument, so a caller can run a command with values other than those on
// show. The order matters: the decoding kind and the blanks are applied first, then a failed check
// stops the command before anything is sent.
void frmMain::RunCommandWith(Command command, const FieldSnapshot& fields) {
    const CommandOutcome outcome = thermocfg::RunCommand(command, fields, guards_);
    if (outcome.pendingKind)
        PendingKind = *outcome.pendingKind;
    for (const FieldUpdate& blank : outcome.blanks)
        Apply(blank);
    if (outcome.checkMessage) {
        platform::showMessageBox(this, *outcome.checkMessage, kProgramTitle);
        return;
    }
    if (outcome.request) {
        lastCommand_ = command;
        // Holds the fields blanked for this very request. It is replaced only when a request goes
        // out, so a command stopped by its check leaves the earlier list standing.
        lastReadFields_.clear();
        for (const FieldUpdate& blank : outcome.blanks)
            lastReadFields_.push_back(blank.field);
        SendRequest(*outcome.request);
    }
}

void frmMain::oComm_OnComm() {
    // With -1 the scan owns the answers, and a lent port has another reader. Starting Timer1 here
    // would disturb the scan's steps or take that reader's bytes.
    if (PendingKind == -1 || portLent_)
        return;
    answerSeen_ = true;
    noAnswerTimer_->stop();
    Timer1->stop();
    // Set each time because the scan gives the same timer periods of its own. With arrivals at 0
    // and 120 ms, decoding begins at about 420 ms, when the whole answer should have gathered.
    Timer1->setInterval(kAnswerDelayMs);
    Timer1->start();
}

void frmMain::Timer1_Timer() {
    // While the scan owns the answers it owns Timer1 as well: its own tick handler stops the
    // timer and sets the period and start of its next step, so this handler keeps out of it and
    // the order in which the two run does not matter.
    if (PendingKind == -1) {
        if (!oAC)
            Timer1->stop(); // no scan any more to own it
        return;
    }
    // Stopped before decoding, as DecodeAnswer can show message boxes, during which a timer left
    // running could tick again.
    Timer1->stop();
    DecodeAnswer();
}

void frmMain::DecodeAnswer() {
    if (PendingKind == -1 || !oComm)
        return;
    AnswerBytes = oComm->GetData();
    // Too little to judge: PendingKind stays, so bytes that arrive later start another attempt.
    if (AnswerBytes.size() < 2)
        return;
    const std::optional<DecodeResult> result =
        thermocfg::DecodeAnswer(PendingKind, AnswerBytes, guards_.reset);
    // No result means the bytes could not be decoded for this kind. The fields then keep the
    // blanks the command gave them, and no verdict is formed.
    if (!result) {
        AfterUnreadableAnswer();
        return;
    }
    // Only the answer to the request decodes as a value; a refusal or a stray frame is echoed
    // and then said in words.
    const AnswerVerdict verdict = CheckAnswer();
    if (verdict.fit == AnswerFit::Fits) {
        for (const FieldUpdate& update : result->updates)
            Apply(update);
        if (result->message)
            platform::showMessageBox(this, *result->message, kProgramTitle);
    }
    if (AllowMonitor && result->monitorEcho)
        AppendMonitor(*result->monitorEcho);
    AfterAnswer(verdict);
}

void frmMain::Command1_Click() {
    CH1->setText(QStringLiteral(" "));
    just1->setText(QStringLiteral(" "));
    fhGPRSaddr->setText(QStringLiteral(" "));
    bt->setCurrentIndex(0);
    const ByteArray probe = SealRequest(kProbeText).value_or(ByteArray{});
    Command1->setEnabled(false);
    // Has to precede the start of the scan: from here on oComm_OnComm and Timer1_Timer keep away
    // from the answers and the timer.
    PendingKind = -1;

    // An earlier scan is unbound before the new one takes over the same port object and timer, or
    // both would act on each tick.
    ReleaseScan();
    oAC = std::make_unique<cAutoComm>(this); // the window also frees it if it goes first
    connect(oAC.get(), &cAutoComm::RecvData, this, &frmMain::oAC_RecvData);
    connect(oAC.get(), &cAutoComm::StartDetect, this, &frmMain::oAC_StartDetect);
    connect(oAC.get(), &cAutoComm::EndDetect, this, &frmMain::oAC_EndDetect);
    connect(oAC.get(), &cAutoComm::AllOK, this, &frmMain::oAC_AllOK);
    // The signals are connected before this point, so the report of the first port tried is not
    // lost.
    oAC->InitComm(oComm.get(), Timer1, probe);
    oAC->StartAutoDetect();
}

void frmMain::oAC_StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate) {
    AppendMonitor(QStringLiteral("开始检测: COM-") + Decimal(CurCommPort) +
                  QStringLiteral(", 波特率 = ") + Decimal(CurBaudrate));
}

void frmMain::oAC_EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK) {
    AppendMonitor(QStringLiteral("完成检测: COM-") + Decimal(CurCommPort) +
                  QStringLiteral(", 波特率 = ") + Decimal(CurBaudrate) + QStringLiteral(", ") +
                  (isOK ? QStringLiteral("通讯正常") : QStringLiteral("通讯超时")));
}

void frmMain::oAC_RecvData(const ByteArray& bytes, bool& isContinue) {
    AppendMonitor(QStringLiteral("收到: ") + kLineBreak + QStringLiteral("    ") +
                  QString::fromStdString(cAutoComm::GetHEXString(bytes)));
    // The reply to the scan goes back through this reference. It is set ahead of the test below,
    // so the scan gets false on every path.
    isContinue = false;
    if (!oAC)
        return;
    // Selects the port and rate that answered, ready for the next Open. A port missing from the
    // list gives -1 and the present choice stays.
    const int port =
        ComboPort->findText(QStringLiteral("COM") + Decimal(oAC->ComPort()), Qt::MatchExactly);
    if (port >= 0)
        ComboPort->setCurrentIndex(port);
    for (int i = 0; i < Combt->count(); ++i) {
        // Compared as numbers, so the item's text need not be spelt as Decimal() would write it.
        // Without a match the list is left alone.
        if (Combt->itemText(i).toInt() == oAC->Baudrate()) {
            Combt->setCurrentIndex(i);
            break;
        }
    }
}

void frmMain::oAC_AllOK() {
    AppendMonitor(QStringLiteral("检测完成!"));
    // Released once the scan's own tick has returned; unbound now, so nothing reaches it.
    if (oAC) {
        oAC->Unbind();
        // release() empties oAC at once, while the object lives on until the event loop deletes
        // it. PendingKind is still -1, so a leftover Timer1 tick finds no scan and stops the
        // timer.
        oAC.release()->deleteLater();
    }
    Command1->setEnabled(true);
}

// Deletes the scan at once, so it must not be called from one of the scan's own signals; oAC_AllOK
// defers the deletion for that reason. Without a scan it does nothing.
void frmMain::ReleaseScan() {
    if (oAC) {
        oAC->Unbind();
        oAC.reset();
    }
}

} // namespace thermocfg
