// The main window's answer path, said in words: an answer decodes as a value only when it is the
// answer to the request that was sent; a refusal adds its meaning to the monitor and the field
// shows the module's value again (a refused write reads the register back); a request that gets
// no answer in time adds "无应答" and its field shows that it holds no value.

#include "thermocfg/module/register_map.h"
#include "thermocfg/ui/frm_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace thermocfg {

namespace {

// The mark of a field that holds no value: no text, and this as what it shows and says.
const QString kNoValue = QStringLiteral("无值");

// The read command that shows what a write command's register holds, where the window has one.
std::optional<Command> ReadBackOf(Command write) {
    switch (write) {
    case Command::Command3:
        return Command::Command2;
    case Command::Command10:
    case Command::Command13:
        return Command::Command9;
    case Command::B_set:
    case Command::Command14:
        return Command::B_read;
    case Command::Command26:
    case Command::Command12:
        return Command::Command27;
    case Command::Command16:
    case Command::Command17:
        return Command::Command15;
    case Command::Command6:
        return Command::Command7;
    case Command::Command64:
        return Command::Command65;
    case Command::Command60:
        return Command::Command57;
    case Command::Command21:
        return Command::Command20;
    default:
        return std::nullopt;
    }
}

bool IsRead(const ByteArray& request) {
    return request.size() >= 2 && request[1] == 0x03;
}

} // namespace

void frmMain::NoteRequestSent(const ByteArray& frame) {
    lastRequest_ = frame;
    answerSeen_ = false;
    settled_ = false;
    noAnswerTimer_->stop();
    // A write to the broadcast address is carried out without an answer.
    if (!frame.empty() && frame[0] == 0 && !IsRead(frame))
        return;
    noAnswerTimer_->start(AnswerWaitMs(frame, OpenRate(), OpenBitsPerCharacter()));
}

AnswerVerdict frmMain::CheckAnswer() const {
    return CheckAnswerAgainst(lastRequest_, AnswerBytes);
}

void frmMain::AfterAnswer(const AnswerVerdict& verdict) {
    if (verdict.fit == AnswerFit::Exception) {
        if (AllowMonitor)
            AppendMonitor(ExceptionMeaning(verdict.exceptionCode));
        for (const Field field : lastReadFields_)
            MarkNoValue(field);
    } else if (verdict.fit == AnswerFit::Stray) {
        for (const Field field : lastReadFields_)
            MarkNoValue(field);
    }
    const std::optional<Command> written = lastCommand_;
    // A later answer under the same request (a second true answer) decodes again, but the
    // request settles, and a refused write is read back, once.
    lastReadFields_.clear();
    lastCommand_.reset();
    Settle(verdict.fit, true);
    if (verdict.fit != AnswerFit::Exception || !written || portLent_)
        return;
    if (const auto readBack = ReadBackOf(*written)) {
        const FieldSnapshot fields = Snapshot();
        // Read back only what the window can read without asking the user for a choice.
        if (!thermocfg::RunCommand(*readBack, fields, guards_).checkMessage)
            RunCommandWith(*readBack, fields);
    }
}

void frmMain::AfterUnreadableAnswer() {
    // Bytes that are no frame (a wrong CRC, noise) are dropped without a trace, as ever; the
    // field keeps its blank, and the request has had what it is going to get.
    Settle(AnswerFit::Stray, true);
}

void frmMain::Settle(AnswerFit fit, bool answered) {
    if (settled_)
        return;
    settled_ = true;
    emit RequestSettled(fit, answered);
}

void frmMain::NoAnswerTimeout() {
    if (answerSeen_ || PendingKind == -1 || portLent_)
        return;
    // Bytes are still coming in (a long or slow answer): the answer is under way, not missing.
    if (oComm && oComm->DataLen() > 0) {
        noAnswerTimer_->start();
        return;
    }
    answerSeen_ = true;
    if (AllowMonitor)
        AppendMonitor(kTextNoAnswer);
    for (const Field field : lastReadFields_)
        MarkNoValue(field);
    lastReadFields_.clear();
    lastCommand_.reset();
    Settle(AnswerFit::Stray, false);
}

void frmMain::MarkNoValue(Field field) {
    QWidget* widget = FieldWidget(field);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->clear();
        edit->setPlaceholderText(kNoValue);
        edit->setAccessibleDescription(kNoValue);
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        list->setCurrentIndex(-1);
        list->setPlaceholderText(kNoValue);
        if (QLineEdit* typed = list->lineEdit()) { // an editable list shows its own text
            typed->clear();
            typed->setPlaceholderText(kNoValue);
        }
        list->setAccessibleDescription(kNoValue);
    }
    // The input indicators keep their blank, which already says "无数据".
}

void frmMain::ClearNoValueMark(QWidget* widget) {
    if (!widget || widget->accessibleDescription() != kNoValue)
        return;
    widget->setAccessibleDescription(QString());
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setPlaceholderText(QString());
    else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        list->setPlaceholderText(QString());
        if (QLineEdit* typed = list->lineEdit())
            typed->setPlaceholderText(QString());
    }
}

std::int32_t frmMain::OpenRate() const {
    return Combt->currentText().toInt();
}

int frmMain::OpenBitsPerCharacter() const {
    return BitsPerCharacter(StopBit->currentIndex(), Parity->currentIndex());
}

std::int32_t frmMain::OpenPortNumber() const {
    return ComboPort->currentText().mid(3).toInt();
}

void frmMain::RunCommandOnChannel(Command command, int channel) {
    FieldSnapshot fields = Snapshot();
    fields.CHx = channel;
    RunCommandWith(command, fields);
}

} // namespace thermocfg
