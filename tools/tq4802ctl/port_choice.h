#pragma once
// Which port and PC rate the command line uses: --port (a COM name of the serial device map, a
// device path, or rfc2217://HOST:PORT or tcp://HOST:PORT for a device server's port) and
// --baud when given, else the configuration tool's remembered ones (the port's COM name, or
// where only its position is stored the position of the port among the ports that open; the
// position of the rate in its rate list). A device path or a network address that the map does
// not hold yet is put under a free COM name for the run only.

#include "tools/tq4802ctl/ctl_text.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace thermocfg {
class cComm;
}

namespace tq4802ctl {

struct PortChoice {
    int comNumber = 0;
    QString comName;               // "COM7"
    bool registeredForRun = false; // put into the map by this run; removed by ReleasePort
    QString path;
};

// "COM7" (any case) to 7; nullopt for any other text.
std::optional<int> ComNumberOfName(const QString& name);

// What is wrong with a --port text that names a port on the network (rfc2217://HOST:PORT,
// tcp://HOST:PORT) or a scheme the tool does not know; nullopt for a well-formed address and
// for any text that names no network port.
std::optional<Bilingual> NetworkPortProblem(const QString& given);
// The path names a port of a device server over raw TCP, whose line the server fixes.
bool IsRawTcpPort(const QString& path);

// The port: given (a COM name, a device path or the address of a device server's port), else the
// remembered one among the ports that open now (the window's list at load). The error says why no
// port could be chosen.
std::variant<PortChoice, Bilingual> ChoosePort(const std::optional<QString>& given,
                                               thermocfg::cComm& lister);
void ReleasePort(const PortChoice& choice);

// The PC rate: given, else the remembered one, else 9600 (the module's own default; a first
// run of the window would show 300).
std::int32_t ChooseBaudrate(std::optional<std::int32_t> given);

} // namespace tq4802ctl
