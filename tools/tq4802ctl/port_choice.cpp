/*
 * Settles which port and which PC rate a run uses, from the command line's texts or else from the
 * window's stored settings. ChoosePort takes the first form that fits: a network address, a COM
 * name, an absolute device path, and with nothing given the remembered name, then the remembered
 * position. The result is a PortChoice or a refusal in both languages. A port that the serial
 * device map lacks is registered and flagged in the PortChoice, so the caller hands that same
 * choice to ReleasePort once the port is closed. The rate is chosen independently of the port.
 */
#include "tools/tq4802ctl/port_choice.h"

#include "platform/network_port_address.h"
#include "platform/port_holder.h"
#include "platform/serial_access.h"
#include "platform/serial_device_map.h"
#include "thermocfg/link/comm.h"
#include "thermocfg/module/lists.h"
#include "thermocfg/module/port_settings.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace tq4802ctl {

namespace {
// The fallback both when no rate is stored and when the stored position does not fit the rate
// list.
constexpr std::int32_t kModuleDefaultRate = 9600;

QString NameOf(int comNumber) {
    return QStringLiteral("COM%1").arg(comNumber);
}

// The port the window remembers by name; ports: those that open now. A port that does not open
// is named with the program that holds it, where the system tells.
std::variant<PortChoice, Bilingual> RememberedPort(int number,
                                                   const std::vector<std::int32_t>& ports) {
    // The map comes first because the later steps need the path: the holder is looked up by it and
    // the refusals show it.
    const auto path = platform::serialDevicePath(number);
    if (!path)
        return Bilingual{QStringLiteral("%1, the port thermocfg remembers, is not present (see the "
                                        "serial device map %2); give one with --port"),
                         QStringLiteral("thermocfg 记住的串口 %1 不存在 (见串口映射文件 %2)，"
                                        "请用 --port 指定")}
            .arg(NameOf(number))
            .arg(platform::serialDeviceMapFile());
    // The port opens now and was in the map already, so the flag stays false and ReleasePort will
    // leave the entry alone.
    if (std::find(ports.begin(), ports.end(), number) != ports.end())
        return PortChoice{number, NameOf(number), false, *path};
    if (const auto holder = platform::serialPortHolder(*path)) {
        // A holder whose program name is empty is shown by its process number alone, as "1234";
        // otherwise as "name (1234)".
        const QString who = holder->program.isEmpty()
                                ? QStringLiteral("%1").arg(holder->pid)
                                : QStringLiteral("%1 (%2)").arg(holder->program).arg(holder->pid);
        return Bilingual{QStringLiteral("%1 (%2) is in use by %3"),
                         QStringLiteral("%1 (%2) 正被 %3 占用")}
            .arg(NameOf(number))
            .arg(*path)
            .arg(who);
    }
    const Bilingual refused =
        Bilingual{QStringLiteral("%1 (%2) cannot be opened"), QStringLiteral("%1 (%2) 无法打开")}
            .arg(NameOf(number))
            .arg(*path);
    // The access hint is added to each language separately, since the call works on a single text.
    return Bilingual{platform::withSerialAccessHint(refused.en, *path),
                     platform::withSerialAccessHint(refused.zh, *path)};
}

// A device path or a device server's address that the map does not name yet, put under a free
// COM name for this run only.
std::variant<PortChoice, Bilingual> RegisteredForTheRun(const QString& path) {
    const auto number = platform::registerSerialDevice(path);
    if (!number)
        return Bilingual{QStringLiteral("cannot put %1 into the serial device map %2"),
                         QStringLiteral("无法把 %1 加入串口映射文件 %2")}
            .arg(path)
            .arg(platform::serialDeviceMapFile());
    // The true flag is what later makes ReleasePort remove the entry, and the path is kept because
    // the removal passes number and path together.
    return PortChoice{*number, NameOf(*number), true, path};
}

} // namespace

std::optional<int> ComNumberOfName(const QString& name) {
    // The pattern is anchored and takes at most three digits, so toInt cannot overflow. " com7 "
    // gives 7 after trimming and "COM007" gives 7 as well.
    static const QRegularExpression com(QStringLiteral("^com(\\d{1,3})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto match = com.match(name.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int number = match.captured(1).toInt();
    // The pattern lets "COM0" through; the range check turns it away, as it does numbers above the
    // map's limit.
    if (number < 1 || number > platform::kMaxComNumber)
        return std::nullopt;
    return number;
}

// nullopt covers two cases, a well-formed address and a text that is no network address, so a
// caller that must tell them apart asks isNetworkPortAddress first, as ChoosePort does. A
// modbus-tcp address is refused here by its scheme; Session::Open takes those aside before it
// calls this.
std::optional<Bilingual> NetworkPortProblem(const QString& given) {
    if (!platform::isNetworkPortAddress(given))
        return std::nullopt;
    const QString scheme = given.left(given.indexOf(QStringLiteral("://"))).toLower();
    if (scheme != QLatin1String("rfc2217") && scheme != QLatin1String("tcp"))
        return Bilingual{QStringLiteral("--port takes a COM name (COM7), a device path "
                                        "(/dev/ttyUSB0), rfc2217://HOST:PORT, tcp://HOST:PORT or "
                                        "modbus-tcp://HOST[:PORT], not \"%1\""),
                         QStringLiteral("--port 应为 COM 名称 (COM7)、设备路径 (/dev/ttyUSB0)、"
                                        "rfc2217://主机:端口、tcp://主机:端口 或 "
                                        "modbus-tcp://主机[:端口]，而不是 \"%1\"")}
            .arg(given);
    const platform::NetworkPortAddressParse parsed = platform::parseNetworkPortAddress(given);
    if (parsed.address)
        return std::nullopt;
    // The words the map's own open gives for a malformed line.
    return Bilingual{
        QStringLiteral("cannot open %1: malformed address: %2").arg(given, parsed.problem),
        QStringLiteral("无法打开 %1: 地址格式错误: %2").arg(given, parsed.problemChinese)};
}

// False for a text that does not parse as a network address and for an address of another kind,
// such as rfc2217.
bool IsRawTcpPort(const QString& path) {
    const auto parsed = platform::parseNetworkPortAddress(path);
    return parsed.address && parsed.address->kind == platform::NetworkPortKind::RawTcp;
}

std::variant<PortChoice, Bilingual> ChoosePort(const std::optional<QString>& given,
                                               thermocfg::cComm& lister) {
    // Network addresses are handled before the other forms, because they do not start with a slash
    // and the device path branch would refuse them.
    if (given && platform::isNetworkPortAddress(*given)) {
        if (const auto problem = NetworkPortProblem(*given))
            return *problem;
        // A port of a device server: under the COM name the map already gives its address,
        // else under a free one for the run, as a device path.
        const auto wanted = platform::parseNetworkPortAddress(*given).address;
        // Parsed addresses are compared, not texts, so two spellings that parse alike find the
        // same entry. The given text has passed NetworkPortProblem, so wanted holds an address and
        // a local device, which parses to none, cannot match it. Without a device list the address
        // is registered for the run.
        if (const auto devices = platform::listSerialDevices())
            for (const auto& device : *devices)
                if (platform::parseNetworkPortAddress(device.path).address == wanted)
                    return PortChoice{device.comNumber, device.name, false, device.path};
        return RegisteredForTheRun(*given);
    }
    if (given) {
        // A COM name is checked against the map alone, not against the ports that open now; a busy
        // port shows up later, when the link opens it.
        if (const auto number = ComNumberOfName(*given)) {
            const auto path = platform::serialDevicePath(*number);
            if (!path)
                return Bilingual{QStringLiteral("%1 is not present (see the serial device map %2)"),
                                 QStringLiteral("%1 不存在 (见串口映射文件 %2)")}
                    .arg(NameOf(*number))
                    .arg(platform::serialDeviceMapFile());
            return PortChoice{*number, NameOf(*number), false, *path};
        }
        // What is neither an address nor a COM name must be an absolute path; "ttyUSB0" is refused
        // even if such a file exists in the working directory.
        if (!given->startsWith(QLatin1Char('/')))
            return Bilingual{QStringLiteral("--port takes a COM name (COM7), a device path "
                                            "(/dev/ttyUSB0), rfc2217://HOST:PORT, "
                                            "tcp://HOST:PORT or modbus-tcp://HOST[:PORT], not "
                                            "\"%1\""),
                             QStringLiteral("--port 应为 COM 名称 (COM7)、设备路径 "
                                            "(/dev/ttyUSB0)、rfc2217://主机:端口、tcp://主机:端口 "
                                            "或 modbus-tcp://主机[:端口]，而不是 \"%1\"")}
                .arg(*given);
        // This must precede the comparison below: canonicalFilePath is empty for a missing file,
        // so a missing path would match a map entry whose device is unplugged.
        if (!QFileInfo::exists(*given))
            return Bilingual{QStringLiteral("%1 does not exist"), QStringLiteral("%1 不存在")}.arg(
                *given);
        // Resolving links on both sides lets a symbolic link to /dev/ttyUSB0 find the entry that
        // names /dev/ttyUSB0. The choice then carries the map's path, not the one typed.
        const QString wanted = QFileInfo(*given).canonicalFilePath();
        if (const auto devices = platform::listSerialDevices())
            for (const auto& device : *devices)
                if (device.path == *given || QFileInfo(device.path).canonicalFilePath() == wanted)
                    return PortChoice{device.comNumber, device.name, false, device.path};
        return RegisteredForTheRun(*given);
    }

    std::vector<std::int32_t> ports;
    lister.GetComPortList(ports);
    // A stored name goes before a stored position, and its failure is final: falling back to the
    // position could pick a different device.
    if (const auto remembered = ComNumberOfName(thermocfg::StoredPortName()))
        return RememberedPort(*remembered, ports);
    if (ports.empty())
        return Bilingual{QStringLiteral("no serial port found; give one with --port"),
                         QStringLiteral("未发现串口! 请用 --port 指定")};
    // The position counts within the ports that open now. With ports 3 and 7, position 1 gives
    // COM7; a negative result means no usable position. The indexing below relies on the result
    // staying under the size passed here.
    const int position =
        thermocfg::StoredListPosition(thermocfg::kComPortKey, static_cast<int>(ports.size()));
    if (position < 0)
        return Bilingual{QStringLiteral("the port thermocfg remembers is not present; give one "
                                        "with --port"),
                         QStringLiteral("thermocfg 记住的串口不存在，请用 --port 指定")};
    const int number = ports[static_cast<std::size_t>(position)];
    // A port without a path in the map is still chosen by its number, with an empty path.
    return PortChoice{number, NameOf(number), false,
                      platform::serialDevicePath(number).value_or(QString())};
}

// Does nothing for a port that was in the map before the run, so it can be called for whatever
// ChoosePort returned.
void ReleasePort(const PortChoice& choice) {
    if (choice.registeredForRun)
        platform::unregisterSerialDevice(choice.comNumber, choice.path);
}

std::int32_t ChooseBaudrate(std::optional<std::int32_t> given) {
    // A given rate is not checked here; Session::Open reports one that the PC cannot use.
    if (given)
        return *given;
    if (!thermocfg::HasStoredListPosition(thermocfg::kBaudrateKey))
        return kModuleDefaultRate;
    const QStringList rates = thermocfg::CombtItems();
    const int position =
        thermocfg::StoredListPosition(thermocfg::kBaudrateKey, static_cast<int>(rates.size()));
    // The stored value is a position in the rate list, not a rate, so the text at that position is
    // converted to the number.
    return position < 0 ? kModuleDefaultRate : rates[position].toInt();
}

} // namespace tq4802ctl
