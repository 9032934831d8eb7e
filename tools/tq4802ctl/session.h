#pragma once
// What every command that talks to one module shares: the options, the language of messages,
// the open link, and the reading and writing of one value with its errors reported the same way
// everywhere (errors to standard error, data to standard output).

#include "thermocfg/module/guard_values.h"
#include "tools/tq4802ctl/config_document.h"
#include "tools/tq4802ctl/ctl_options.h"
#include "tools/tq4802ctl/ctl_text.h"
#include "tools/tq4802ctl/module_link.h"
#include "tools/tq4802ctl/module_values.h"
#include "tools/tq4802ctl/port_choice.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tq4802ctl {

// Standard output and standard error, UTF-8, a line at a time and flushed, so that a pipe or a
// log file gets every line as it happens.
void PrintOut(const QString& line);
void PrintErr(const QString& line);
// The exit code of a command whose output is checked: a line of output that did not reach the
// standard output (a full disk, > /dev/full) makes a success a failure (kExitNotWritten), said
// on the standard error.
int CheckedExitCode(int exitCode, Language language);
// For a writer of its own (the lines of several modules): standard output could not be written.
void NoteOutputLost();

// Where this thread's lines go instead, while a run over several modules collects each
// module's lines on its own thread; nullptr: standard output and standard error.
struct LineSink {
    virtual ~LineSink() = default;
    virtual void Line(bool error, const QString& line) = 0;
};
void SetThreadLineSink(LineSink* sink);

class Session {
public:
    Session(const CtlOptions& options, Language language);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Chooses and opens the port; kExitOk, or the exit code after the message is printed.
    int Open();

    const CtlOptions& options() const { return options_; }
    Language language() const { return language_; }
    ModuleLink& link() { return link_; }
    const thermocfg::GuardValues& guards() const { return guards_; }
    QString Where() const; // "station 1 on COM7 at 9600 bit/s"
    QString PortName() const { return port_ ? port_->comName : QString(); }
    std::int32_t Baudrate() const { return baudrate_; }

    // "tq4802ctl: " and the message in the user's language, to standard error.
    void Error(const Bilingual& message) const;

    // The register word of a value; nullopt after the error was printed, with the exit code it
    // calls for in exitCode (kExitRefused for a module's refusal, kExitNoAnswer otherwise).
    std::optional<std::uint16_t> Read(const ValueRef& value, int& exitCode);
    // Writes a word: the module's echo, or for a broadcast only the request. False after the
    // error was printed, with its exit code.
    bool Write(const ConfigEntry& entry, int& exitCode);
    // Writes and reads back. False after a refusal, a mismatch or no answer, printed.
    bool WriteAndCheck(const ConfigEntry& entry, int& exitCode, std::uint16_t& readBack);

    // "<what>: COM7 (/dev/ttyUSB0) is gone: ...", for a serial device that went away.
    void PortGoneError(const QString& what) const;

    // A write to station 0 is a broadcast and needs --broadcast; false after the message.
    bool BroadcastAllowed() const;

    // A Modbus TCP server's answer time (a gateway adds its serial line's time), and how long
    // a connect may take (--timeout bounds both when it is given).
    static constexpr int kModbusTcpAnswerTimeMs = 1000;
    static constexpr int kModbusTcpConnectTimeMs = 5000;

private:
    int OpenModbusTcp(const QString& url);
    // The message of an answer that did not bring the value, and its exit code.
    int Report(const Answer& answer, const QString& what);

    const CtlOptions& options_;
    Language language_;
    ModuleLink link_;
    std::optional<PortChoice> port_;
    std::int32_t baudrate_ = 0;
    thermocfg::GuardValues guards_;
};

} // namespace tq4802ctl
