/*
 * Walks through the planned reads as a chain of events, not a loop. SendStep issues the step at
 * next_, the window's RequestSettled signal leads to Settled, and Settled logs the shown value,
 * advances next_ and queues SendStep again. running_ gates the whole chain, and Finished is
 * emitted both at the end of the plan and on Stop.
 */
#include "thermocfg/ui/read_all_run.h"

#include "platform/message_box.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/program_identity.h"

#include <QTimer>

namespace thermocfg {

namespace {

// The fields a read fills, as the progress line reads them back.
std::vector<Field> FieldsOf(Command command) {
    switch (command) {
    case Command::Command8:
        return {Field::CH1};
    case Command::Command11:
        return {Field::resistance};
    case Command::Command27:
        return {Field::Array_type_CH1};
    case Command::Command15:
        return {Field::CH_EN};
    case Command::Command9:
        return {Field::Array_Rp};
    case Command::B_read:
        return {Field::Array_Bx};
    case Command::Command2:
        return {Field::just1};
    case Command::Command25:
        return {Field::NtcTemp};
    case Command::Command58:
        return {Field::random_ID};
    case Command::Command18:
        return {Field::IOIN1, Field::IOIN2, Field::IOIN3, Field::IOIN4};
    case Command::Command20:
        return {Field::fhGPRSaddr};
    case Command::Command7:
        return {Field::bt};
    case Command::Command57:
        return {Field::usart_PS};
    case Command::Command65:
        return {Field::usart_stop};
    default:
        return {};
    }
}

} // namespace

ReadAllRun::ReadAllRun(frmMain& window) : QObject(&window), window_(window) {
    // The answered flag is passed on but not used, so an unanswered step is logged and passed like
    // an answered one, with whatever text its field shows.
    connect(&window_, &frmMain::RequestSettled, this,
            [this](AnswerFit, bool answered) { Settled(answered); });
}

bool ReadAllRun::Start() {
    if (running_)
        return true;
    if (window_.PortLent())
        return false;
    if (!window_.comm() || !window_.comm()->PortOpen()) {
        platform::showMessageBox(&window_, QStringLiteral("串口未打开!"), kProgramTitle,
                                 platform::MsgIcon::Information);
        return false;
    }
    // The plan is built for a channel, so the first is chosen when none is.
    if (window_.ChosenChannel() < 0)
        window_.ChooseChannel(0);
    steps_ = ReadAllPlan(window_.ChosenChannel());
    next_ = 0;
    running_ = true;
    SendStep();
    return true;
}

void ReadAllRun::Stop() {
    if (!running_)
        return;
    running_ = false;
    window_.AppendMonitor(QStringLiteral("全部读取已停止 (%1/%2)").arg(next_).arg(steps_.size()));
    emit Finished();
}

void ReadAllRun::SendStep() {
    // A Stop can come between the queued call and its run.
    if (!running_)
        return;
    if (next_ >= steps_.size()) {
        // Cleared before the signal, so a slot of Finished already sees Running() as false.
        running_ = false;
        window_.AppendMonitor(QStringLiteral("全部读取完成"));
        emit Finished();
        return;
    }
    const ReadAllStep& step = steps_[next_];
    if (step.channel >= 0)
        window_.RunCommandOnChannel(step.command, step.channel);
    else
        window_.RunCommand(step.command);
}

void ReadAllRun::Settled(bool) {
    // An answer arriving after Stop ends here. The second test covers the time between the last
    // step and the queued SendStep that ends the run, when next_ equals the size and would index
    // past the plan.
    if (!running_ || next_ >= steps_.size())
        return;
    const ReadAllStep& step = steps_[next_];
    QStringList shown;
    for (const Field field : FieldsOf(step.command))
        shown << window_.ShownText(field);
    // Advanced before logging so the line counts from one: the first of 20 steps shows 1/20.
    ++next_;
    window_.AppendMonitor(QStringLiteral("全部读取 %1/%2: %3 = %4")
                              .arg(next_)
                              .arg(steps_.size())
                              .arg(step.label, shown.join(QLatin1Char(' '))));
    // The next request leaves the answer path first.
    QTimer::singleShot(0, this, &ReadAllRun::SendStep);
}

} // namespace thermocfg
