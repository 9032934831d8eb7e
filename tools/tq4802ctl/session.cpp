#include "tools/tq4802ctl/session.h"

#include "platform/network_port_problem.h"
#include "platform/termination_signal.h"

#include <cstdio>

namespace tq4802ctl {

namespace {
void Print(std::FILE* stream, const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString ExceptionMeaning(int code, Language language) {
    switch (code) {
    case 1:
        return Bilingual{QStringLiteral("function not supported"), QStringLiteral("不支持该功能")}
            .in(language);
    case 2:
        return Bilingual{QStringLiteral("register not available"), QStringLiteral("无此寄存器")}.in(
            language);
    case 3:
        return Bilingual{QStringLiteral("value not accepted"), QStringLiteral("数值不被接受")}.in(
            language);
    default:
        return Bilingual{QStringLiteral("module failure"), QStringLiteral("模块故障")}.in(language);
    }
}
} // namespace

void PrintOut(const QString& line) {
    Print(stdout, line);
}

void PrintErr(const QString& line) {
    Print(stderr, line);
}

Session::Session(const CtlOptions& options, Language language)
    : options_(options), language_(language), guards_(thermocfg::LoadGuardValues()) {
    link_.SetInterruptCheck([] { return platform::terminationRequested(); });
}

Session::~Session() {
    link_.Close();
    if (port_)
        ReleasePort(*port_);
}

void Session::Error(const Bilingual& message) const {
    PrintErr(QStringLiteral("tq4802ctl: ") + message.in(language_));
}

QString Session::Where() const {
    return Bilingual{QStringLiteral("station %1 on %2 at %3 bit/s"),
                     QStringLiteral("%2 上的站 %1 (%3 bit/s)")}
        .arg(options_.station)
        .arg(port_ ? port_->comName : QString())
        .arg(baudrate_)
        .in(language_);
}

int Session::Open() {
    auto chosen = ChoosePort(options_.port, link_.comm());
    if (const auto* error = std::get_if<Bilingual>(&chosen)) {
        Error(*error);
        return kExitNoAnswer;
    }
    port_ = std::get<PortChoice>(chosen);
    baudrate_ = ChooseBaudrate(options_.baudrate);
    link_.SetAnswerTimeMs(options_.answerTimeMs.value_or(DefaultAnswerTimeMs(baudrate_)));
    switch (link_.Open(port_->comNumber, baudrate_, options_.stopBitIndex, options_.parityIndex)) {
    case 0:
        return kExitOk;
    case 3:
        Error(Bilingual{QStringLiteral("the PC cannot use %1 bit/s"),
                        QStringLiteral("PC端不支持 %1 bit/s")}
                  .arg(baudrate_));
        return kExitUsage;
    default:
        if (const auto problem = platform::lastNetworkPortProblem(port_->path)) {
            // A port on the network: why it could not be opened (or set).
            Error(Bilingual{QStringLiteral("cannot open %1 (%2): %3")
                                .arg(port_->comName, port_->path, problem->english),
                            QStringLiteral("无法打开 %1 (%2): %3")
                                .arg(port_->comName, port_->path, problem->chinese)});
            return kExitNoAnswer;
        }
        Error(Bilingual{QStringLiteral("cannot open %1 (%2): missing, busy or not a serial port"),
                        QStringLiteral("无法打开 %1 (%2): 不存在、被占用或不是串口")}
                  .arg(port_->comName)
                  .arg(port_->path));
        return kExitNoAnswer;
    }
}

bool Session::BroadcastAllowed() const {
    if (options_.station != 0 || options_.broadcast)
        return true;
    Error(Bilingual{QStringLiteral("station 0 is the broadcast address: every module on the line "
                                   "takes the write; add --broadcast to mean it"),
                    QStringLiteral("站地址 0 是广播地址，线上所有模块都会执行写入；确需广播请加 "
                                   "--broadcast")});
    return false;
}

int Session::Report(const Answer& answer, const QString& what) {
    switch (answer.status) {
    case AnswerStatus::Exception:
        Error(Bilingual{QStringLiteral("the module refused %1 (exception %2: %3)"),
                        QStringLiteral("模块拒绝%1 (异常码 %2: %3)")}
                  .arg(what)
                  .arg(answer.exceptionCode)
                  .arg(ExceptionMeaning(answer.exceptionCode, language_)));
        return kExitRefused;
    case AnswerStatus::BadAnswer:
        Error(Bilingual{QStringLiteral("no valid answer to %1 from %2 (received %3)"),
                        QStringLiteral("%1: %2 的应答无效 (收到 %3)")}
                  .arg(what)
                  .arg(Where())
                  .arg(QString::fromStdString(thermocfg::GetHEXString(answer.bytes))));
        return kExitNoAnswer;
    case AnswerStatus::Interrupted: // said once, when the command has ended (RunTool)
        return kExitNoAnswer;
    default:
        Error(Bilingual{QStringLiteral("no answer to %1 from %2"), QStringLiteral("%1: %2 无应答")}
                  .arg(what)
                  .arg(Where()));
        // A port on the network whose connection was lost is gone, as an unplugged adapter.
        if (const auto problem =
                port_ ? platform::lastNetworkPortProblem(port_->path) : std::nullopt;
            problem && problem->connectionLost)
            Error(Bilingual{QStringLiteral("%1 (%2) is gone: %3")
                                .arg(port_->comName, port_->path, problem->english),
                            QStringLiteral("%1 (%2) 已断开: %3")
                                .arg(port_->comName, port_->path, problem->chinese)});
        return kExitNoAnswer;
    }
}

std::optional<std::uint16_t> Session::Read(const ValueRef& value, int& exitCode) {
    const Answer answer = link_.Transact(ReadRequest(value, options_.station));
    if (answer.status == AnswerStatus::Answered)
        return answer.word;
    exitCode = Report(answer, Bilingual{QStringLiteral("reading %1"), QStringLiteral("读取 %1")}
                                  .arg(value.Name())
                                  .in(language_));
    return std::nullopt;
}

bool Session::Write(const ConfigEntry& entry, int& exitCode) {
    const std::string request = WriteRequest(entry.value, entry.word, options_.station);
    if (options_.station == 0) {
        link_.SendOnly(request); // a broadcast write is carried out without an answer
        return true;
    }
    const Answer answer = link_.Transact(request);
    if (answer.status == AnswerStatus::Answered)
        return true;
    exitCode =
        Report(answer, Bilingual{QStringLiteral("writing %1 = %2"), QStringLiteral("写入 %1 = %2")}
                           .arg(entry.value.Name())
                           .arg(Show(entry.value, entry.word, language_).text)
                           .in(language_));
    return false;
}

bool Session::WriteAndCheck(const ConfigEntry& entry, int& exitCode, std::uint16_t& readBack) {
    if (!Write(entry, exitCode))
        return false;
    const auto word = Read(entry.value, exitCode);
    if (!word)
        return false;
    readBack = *word;
    if (*word == entry.word)
        return true;
    Error(Bilingual{QStringLiteral("%1: wrote %2, reads back %3"),
                    QStringLiteral("%1: 写入 %2，读回 %3")}
              .arg(entry.value.Name())
              .arg(Show(entry.value, entry.word, language_).text)
              .arg(Show(entry.value, *word, language_).text));
    exitCode = kExitRefused;
    return false;
}

} // namespace tq4802ctl
