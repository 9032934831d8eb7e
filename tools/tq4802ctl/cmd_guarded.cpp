// restart and reset: the two writes that take a guard value from the settings.

#include "tools/tq4802ctl/commands.h"

#include "thermocfg/module/decoder.h"

namespace tq4802ctl {

namespace {
// The C locale has a point as its decimal mark, whatever locale the system uses.
const QLocale kPoint(QLocale::C);
} // namespace

// Station 0 takes a send-only path, since modules do not answer a broadcast write. Any other
// station must answer, and the answer's status decides the message and the exit code.
int RunRestart(Session& session) {
    // Comes before Open, so a request that is not allowed leaves the port untouched.
    if (!session.BroadcastAllowed())
        return kExitUsage;
    // Open's own exit code is passed on unchanged.
    if (const int opened = session.Open(); opened != kExitOk)
        return opened;
    const std::string request = RestartRequest(session.options().station, session.guards());
    const Language language = session.language();
    if (session.options().station == 0) {
        session.link().SendOnly(request);
        // With no answer to wait for, a lost connection is the only failure that can be noticed
        // here. kExitOk on this path therefore means sent, not that a module has restarted.
        if (session.link().ConnectionLost()) {
            session.Error(Bilingual{QStringLiteral("the connection to %1 was lost before the "
                                                   "restart went out"),
                                    QStringLiteral("重启指令发出前与 %1 的连接已断开")}
                              .arg(session.PortName()));
            return kExitNoAnswer;
        }
        PrintOut(Bilingual{QStringLiteral("restart sent to every module (broadcast)"),
                           QStringLiteral("已广播重启指令")}
                     .in(language));
        return kExitOk;
    }
    const Answer answer = session.link().Transact(request);
    // Statuses other than PortGone and Exception end in the last branch and are reported as no
    // answer.
    if (answer.status != AnswerStatus::Answered) {
        if (answer.status == AnswerStatus::PortGone)
            session.PortGoneError(Bilingual{QStringLiteral("restart"), QStringLiteral("重启")}.in(
                session.language()));
        else if (answer.status == AnswerStatus::Exception)
            session.Error(Bilingual{QStringLiteral("the module refused the restart (exception %1); "
                                                   "is RestartGuard in thermocfg.ini the module's "
                                                   "value?"),
                                    QStringLiteral("模块拒绝重启 (异常码 %1)；thermocfg.ini 中的 "
                                                   "RestartGuard 是否与模块一致?")}
                              .arg(answer.exceptionCode));
        else
            session.Error(Bilingual{QStringLiteral("no answer to the restart from %1"),
                                    QStringLiteral("重启: %1 无应答")}
                              .arg(session.Where()));
        // An exception proves that the module was reached, so it gets kExitRefused; a lost port
        // and silence share kExitNoAnswer.
        return answer.status == AnswerStatus::Exception ? kExitRefused : kExitNoAnswer;
    }
    PrintOut(
        Bilingual{QStringLiteral("the module restarts; station, rate, parity and stop bits "
                                 "written before now take effect"),
                  QStringLiteral("模块正在重启；此前写入的站地址、波特率、校验和停止位随之生效")}
            .in(language));
    return kExitOk;
}

// Unlike RunRestart it has no send-only path: station 0 also goes through Transact. Success needs
// more than an answer, because the content must decode as the reset confirmation.
int RunReset(Session& session) {
    if (!session.BroadcastAllowed())
        return kExitUsage;
    if (const int opened = session.Open(); opened != kExitOk)
        return opened;
    // The module echoes a reset even when it was sent to station 0: that is how a module with
    // unknown settings is reached.
    const Answer answer =
        session.link().Transact(ResetRequest(session.options().station, session.guards()));
    if (answer.status == AnswerStatus::Answered) {
        // The window's check of the answer: the echo of the reset guard value.
        const auto decoded =
            thermocfg::DecodeAnswer(7, answer.bytes, session.guards().reset, kPoint);
        // An answer that does not decode, or decodes to another message, is not a success. It
        // matches neither status check below and ends at the last error with kExitNoAnswer.
        if (decoded && decoded->message == thermocfg::kMsgResetDone) {
            PrintOut(Bilingual{QStringLiteral("reset done: the module runs at 9600 bit/s, 8N1, "
                                              "station 1"),
                               thermocfg::kMsgResetDone +
                                   QStringLiteral(": 模块现为 9600 bit/s, 8N1, 站地址 1")}
                         .in(session.language()));
            return kExitOk;
        }
    }
    if (answer.status == AnswerStatus::PortGone) {
        session.PortGoneError(
            Bilingual{QStringLiteral("reset"), QStringLiteral("复位")}.in(session.language()));
        return kExitNoAnswer;
    }
    // A late request and a wrong guard value can bring the same exception code (the simulator's
    // checkWrite gives 03 for both), so the message names both conditions.
    if (answer.status == AnswerStatus::Exception) {
        session.Error(
            Bilingual{QStringLiteral("the module refused the reset (exception %1): it "
                                     "takes it only within 2 s after power-up, with "
                                     "ResetGuard of thermocfg.ini"),
                      QStringLiteral("模块拒绝复位 (异常码 %1): 只在上电 2 秒内接受，且需 "
                                     "thermocfg.ini 中的 ResetGuard 一致")}
                .arg(answer.exceptionCode));
        return kExitRefused;
    }
    // Reached by silence as well as by an answer that did not confirm the reset, hence "no
    // confirmation" rather than "no answer".
    session.Error(Bilingual{QStringLiteral("no confirmation of the reset from %1 (a module takes "
                                           "it only within 2 s after power-up)"),
                            QStringLiteral("复位: %1 未确认 (模块只在上电 2 秒内接受复位)")}
                      .arg(session.Where()));
    return kExitNoAnswer;
}

} // namespace tq4802ctl
