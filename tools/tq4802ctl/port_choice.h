#pragma once
// Which port and PC rate the command line uses: --port (a COM name of the serial device map, or
// a device path) and --baud when given, else the configuration tool's remembered ones (the
// port's COM name, or where only its position is stored the position of the port among the
// ports that open; the position of the rate in its rate list). A device
// path that the map does not hold yet is put under a free COM name for the run only.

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

// The port: given (a COM name or a device path), else the remembered one among the ports that
// open now (the window's list at load). The error says why no port could be chosen.
std::variant<PortChoice, Bilingual> ChoosePort(const std::optional<QString>& given,
                                               thermocfg::cComm& lister);
void ReleasePort(const PortChoice& choice);

// The PC rate: given, else the remembered one, else 9600 (the module's own default; a first
// run of the window would show 300).
std::int32_t ChooseBaudrate(std::optional<std::int32_t> given);

} // namespace tq4802ctl
