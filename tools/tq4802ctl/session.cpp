/*
 * Runs the exchange with one station, from opening the port to the exit code, and prints what went
 * wrong on the way. Open comes first and picks serial or Modbus TCP; after it, Read, Write and
 * WriteAndCheck build a request, pass it through the link and leave failures to Report, which
 * prints the message and returns the code. Lines go to the calling thread's sink if it has one,
 * else to the standard streams. A failed write to standard output is remembered for the whole
 * process until CheckedExitCode turns it into a failure at the end.
 */
#include "tools/tq4802ctl/session.h"

#include "platform/network_port_problem.h"
#include "platform/termination_signal.h"
#include "tools/tq4802ctl/modbus_tcp_frame.h"

#include <atomic>
#include <cstdio>

namespace tq4802ctl {

namespace {
// Atomic because lines may be printed from several threads. Once set it stays set, so one lost
// line marks the whole run.
std::atomic<bool> outputLost{false};

// False when the line did not reach the stream (a full disk, a closed pipe).
bool Print(std::FILE* stream, const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    // Flushing per line matters: a full disk may show only when the buffer is written out, after
    // fwrite has reported success. The flush stands first so that it also runs after a short
    // write.
    return std::fflush(stream) == 0 && written;
}

// Codes 1 to 3 are the Modbus exceptions with a text of their own; other codes share the last
// text, and the caller prints the number beside it.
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

// One pointer per thread, so a thread with a sink does not divert the lines of the others. The
// sink is not owned: it must live until it is replaced or set to null.
thread_local LineSink* threadLineSink = nullptr;

// What came, for a message: a flood shows its first bytes and its size, not all of it.
QString ReceivedText(const ByteArray& bytes, Language language) {
    // Up to 32 bytes are shown in full. An answer of 300 bytes shows the first 32 in hex, followed
    // by "... (300 bytes)".
    constexpr std::size_t kShown = 32;
    if (bytes.size() <= kShown)
        return QString::fromStdString(thermocfg::GetHEXString(bytes));
    const ByteArray first(bytes.begin(), bytes.begin() + kShown);
    return Bilingual{QStringLiteral("%1 ... (%2 bytes)"), QStringLiteral("%1 ... (共 %2 字节)")}
        .arg(QString::fromStdString(thermocfg::GetHEXString(first)))
        .arg(static_cast<long long>(bytes.size()))
        .in(language);
}
} // namespace

// Affects the calling thread alone; null sends its lines back to the standard streams.
void SetThreadLineSink(LineSink* sink) {
    threadLineSink = sink;
}

void PrintOut(const QString& line) {
    // A line taken by the sink does not reach stdout and cannot set outputLost. The flag passed is
    // false for output and true for errors.
    if (threadLineSink)
        return threadLineSink->Line(false, line);
    if (!Print(stdout, line))
        outputLost = true;
}

// Has the same effect as a failed PrintOut, for output that does not pass through it.
void NoteOutputLost() {
    outputLost = true;
}

// To be called after the last output, since a line lost later would not count. A success becomes
// kExitNotWritten, while a command that had already failed keeps its more telling code.
int CheckedExitCode(int exitCode, Language language) {
    if (!outputLost)
        return exitCode;
    PrintErr(
        QStringLiteral("tq4802ctl: ") +
        Bilingual{QStringLiteral("the output could not be written"), QStringLiteral("无法写出输出")}
            .in(language));
    return exitCode == kExitOk ? kExitNotWritten : exitCode;
}

void PrintErr(const QString& line) {
    if (threadLineSink)
        return threadLineSink->Line(true, line);
    // A failure here is dropped, as there is no further stream to report it on, and it does not
    // count as lost output.
    Print(stderr, line);
}

Session::Session(const CtlOptions& options, Language language)
    : options_(options), language_(language), guards_(thermocfg::LoadGuardValues()) {
    // Lets a termination signal end a wait in the link; such an end comes back as an Interrupted
    // status or failure, which this class reports without a message.
    link_.SetInterruptCheck([] { return platform::terminationRequested(); });
}

Session::~Session() {
    // The link is closed before the port is released, so the map entry does not vanish while the
    // port is still open. If Open failed before choosing a port, there is nothing to release.
    link_.Close();
    if (port_)
        ReleasePort(*port_);
}

void Session::Error(const Bilingual& message) const {
    PrintErr(QStringLiteral("tq4802ctl: ") + message.in(language_));
}

QString Session::Where() const {
    // Over Modbus TCP the rate is left out, because baudrate_ is 0 there. The Chinese texts put
    // the port before the station; the numbered placeholders let both languages take the arguments
    // in the same order.
    if (link_.IsModbusTcp())
        return Bilingual{QStringLiteral("station %1 at %2"), QStringLiteral("%2 上的站 %1")}
            .arg(options_.station)
            .arg(PortName())
            .in(language_);
    return Bilingual{QStringLiteral("station %1 on %2 at %3 bit/s"),
                     QStringLiteral("%2 上的站 %1 (%3 bit/s)")}
        .arg(options_.station)
        .arg(port_ ? port_->comName : QString())
        .arg(baudrate_)
        .in(language_);
}

int Session::Open() {
    // Must come before the check below, which refuses schemes other than rfc2217 and tcp.
    if (options_.port && IsModbusTcpUrl(*options_.port))
        return OpenModbusTcp(*options_.port);
    // ChoosePort makes the same check, but its refusals end in kExitNoAnswer. Checking here first
    // makes a mistyped address a usage error.
    if (options_.port)
        if (const auto problem = NetworkPortProblem(*options_.port)) {
            Error(*problem);
            return kExitUsage;
        }
    auto chosen = ChoosePort(options_.port, link_.comm());
    if (const auto* error = std::get_if<Bilingual>(&chosen)) {
        Error(*error);
        return kExitNoAnswer;
    }
    // Stored before the link is opened, so that the destructor takes a port registered for this
    // run out of the map even when opening fails.
    port_ = std::get<PortChoice>(chosen);
    baudrate_ = ChooseBaudrate(options_.baudrate);
    // The default answer time is derived from the rate, so baudrate_ has to be set by now.
    link_.SetAnswerTimeMs(options_.answerTimeMs.value_or(DefaultAnswerTimeMs(baudrate_)));
    // 0 means open and 3 means that the PC cannot set the rate, which counts as a usage error.
    // Other results mean that the port itself could not be used.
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

int Session::OpenModbusTcp(const QString& url) {
    const auto parsed = ParseModbusTcpUrl(url);
    if (const auto* error = std::get_if<Bilingual>(&parsed)) {
        Error(*error);
        return kExitUsage;
    }
    const ModbusTcpAddress& address = std::get<ModbusTcpAddress>(parsed);
    // Number 0 lies outside the COM numbers that ComNumberOfName accepts, and the flag is false,
    // so ReleasePort does nothing for it. The URL serves as both name and path, so messages show
    // the address.
    port_ = PortChoice{0, address.Url(), false, address.Url()};
    baudrate_ = 0; // the gateway's serial line is its own business
    // A given answer time limits both the wait for an answer and the connection attempt; without
    // one, the two have separate defaults.
    link_.SetAnswerTimeMs(options_.answerTimeMs.value_or(kModbusTcpAnswerTimeMs));
    const int connectMs = options_.answerTimeMs.value_or(kModbusTcpConnectTimeMs);
    const auto attempt = link_.OpenModbusTcp(address, connectMs);
    using Failure = platform::TcpConnection::Failure;
    Bilingual why;
    // Success and interruption return at once. The other cases just fill in the cause, and the
    // common ending below prints it.
    switch (attempt.failure) {
    case Failure::None:
        return kExitOk;
    case Failure::Interrupted:
        return kExitNoAnswer; // said once, when the command has ended (RunTool)
    case Failure::Unresolved:
        why = Bilingual{QStringLiteral("the host name %1 does not resolve (%2)"),
                        QStringLiteral("无法解析主机名 %1 (%2)")}
                  .arg(address.host)
                  .arg(attempt.detail);
        break;
    case Failure::UnresolvedInTime:
        why = Bilingual{QStringLiteral("the host name %1 was not resolved within %2 ms (the name "
                                       "server does not answer)"),
                        QStringLiteral("主机名 %1 未能在 %2 毫秒内解析 (域名服务器无应答)")}
                  .arg(address.host)
                  .arg(connectMs);
        break;
    case Failure::Refused:
        why = Bilingual{QStringLiteral("connection refused: nothing listens on port %1"),
                        QStringLiteral("连接被拒绝: 端口 %1 上没有服务")}
                  .arg(address.port);
        break;
    case Failure::Unreachable:
        why = Bilingual{QStringLiteral("the host is unreachable (%1)"),
                        QStringLiteral("主机不可达 (%1)")}
                  .arg(attempt.detail);
        break;
    case Failure::TimedOut:
        why = Bilingual{QStringLiteral("no connection within %1 ms"),
                        QStringLiteral("%1 毫秒内未能建立连接")}
                  .arg(connectMs);
        break;
    default:
        // Other causes have no wording of their own, so the detail is shown unchanged in both
        // languages.
        why = Bilingual{QStringLiteral("%1"), QStringLiteral("%1")}.arg(attempt.detail);
        break;
    }
    // The URL is filled in before the cause is appended, so a percent sign in the cause is not
    // taken for a placeholder. The outcome reads like "cannot connect to URL: no connection within
    // 3000 ms".
    Error(Bilingual{QStringLiteral("cannot connect to %1: "), QStringLiteral("无法连接 %1: ")}.arg(
              address.Url()) +
          why);
    return kExitNoAnswer;
}

void Session::PortGoneError(const QString& what) const {
    // Without a chosen port the name and path stay empty instead of being read from an empty
    // optional.
    const QString com = port_ ? port_->comName : QString();
    const QString path = port_ ? port_->path : QString();
    // A port on the network says why its connection ended; a local device only that it is gone.
    const auto problem = platform::lastNetworkPortProblem(path);
    Error(Bilingual{QStringLiteral("%1: %2 (%3) is gone: %4")
                        .arg(what, com, path,
                             problem ? problem->english
                                     : QStringLiteral("the device went away (the adapter was "
                                                      "unplugged or the line hung up)")),
                    QStringLiteral("%1: %2 (%3) 已断开: %4")
                        .arg(what, com, path,
                             problem ? problem->chinese
                                     : QStringLiteral("设备已消失 (适配器被拔出或线路挂断)"))});
}

// Write does not check this itself, so a command asks here before its first write. The refusal is
// printed here, but the exit code is left to the caller.
bool Session::BroadcastAllowed() const {
    if (options_.station != 0 || options_.broadcast)
        return true;
    Error(Bilingual{QStringLiteral("station 0 is the broadcast address: every module on the line "
                                   "takes the write; add --broadcast to mean it"),
                    QStringLiteral("站地址 0 是广播地址，线上所有模块都会执行写入；确需广播请加 "
                                   "--broadcast")});
    return false;
}

// Meant for failed answers: an Answered status would fall into the default case and be reported as
// silence. A refusal by the module gives kExitRefused; the other outcomes give kExitNoAnswer.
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
        // The received bytes are shown because something did arrive, which points to a wrong rate,
        // parity or station rather than to a dead line.
        Error(Bilingual{QStringLiteral("no valid answer to %1 from %2 (received %3)"),
                        QStringLiteral("%1: %2 的应答无效 (收到 %3)")}
                  .arg(what)
                  .arg(Where())
                  .arg(ReceivedText(answer.bytes, language_)));
        return kExitNoAnswer;
    case AnswerStatus::Interrupted: // said once, when the command has ended (RunTool)
        return kExitNoAnswer;
    // Used for a Modbus TCP connection; a serial port that goes away has PortGone instead, as the
    // choice in Write shows.
    case AnswerStatus::LinkLost:
        Error(Bilingual{QStringLiteral("%1: the connection to %2 was lost"),
                        QStringLiteral("%1: 与 %2 的连接已断开")}
                  .arg(what)
                  .arg(PortName()));
        return kExitNoAnswer;
    case AnswerStatus::PortGone:
        PortGoneError(what);
        return kExitNoAnswer;
    default:
        // Silence is reported first, and a second message follows if the port's connection turns
        // out to be lost. A recorded problem alone is not enough for that; it must be marked
        // connectionLost.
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

// exitCode is set on failure alone; after a success it keeps the value the caller gave it, as in
// Write and WriteAndCheck.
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
        // With no answer to wait for, a lost connection is the one failure that can be noticed.
        // True therefore means that the request was sent, not that a module took the value.
        if (!link_.ConnectionLost())
            return true;
        // SendOnly yields no answer to report, so one is made up with the status that fits the
        // kind of link.
        exitCode = Report(
            Answer{link_.IsModbusTcp() ? AnswerStatus::LinkLost : AnswerStatus::PortGone, {}},
            Bilingual{QStringLiteral("writing %1"), QStringLiteral("写入 %1")}
                .arg(entry.value.Name())
                .in(language_));
        return false;
    }
    const Answer answer = link_.Transact(request);
    // An answer counts as success without a look at the word it carries; comparing values is left
    // to WriteAndCheck.
    if (answer.status == AnswerStatus::Answered)
        return true;
    exitCode =
        Report(answer, Bilingual{QStringLiteral("writing %1 = %2"), QStringLiteral("写入 %1 = %2")}
                           .arg(entry.value.Name())
                           .arg(Show(entry.value, entry.word, language_).text)
                           .in(language_));
    return false;
}

// Needs a station other than 0, since Modbus modules do not answer a broadcast and the read would
// fail after the write.
bool Session::WriteAndCheck(const ConfigEntry& entry, int& exitCode, std::uint16_t& readBack) {
    if (!Write(entry, exitCode))
        return false;
    const auto word = Read(entry.value, exitCode);
    if (!word)
        return false;
    // Set before the comparison, so that on a mismatch the caller still learns what the module
    // holds. If the write or the read fails, readBack is left untouched.
    readBack = *word;
    // The raw words are compared, not the texts shown. An offset written as 15 that reads back as
    // 14 is reported as 1.5 against 1.4 and counts as refused, although the module answered the
    // write.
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
