#pragma once
// The serial ports of this machine under Windows-style names COM1, COM2, ... with their
// device paths. Both tools list ports through this map; the configuration tool's port numbers
// are its COM numbers.
//
// The map is a plain text file, serial-ports.conf in the kit's configuration folder
// (platform/config_folder.h). Real hardware found by discovery gets the next free COM number
// the first time it is seen and keeps it across runs and re-plugging; a user (or a test, or the
// simulator) can put any device path under a COM name by editing the file. Devices that are
// absent are not listed; malformed lines are skipped.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

struct SerialDevice {
    int comNumber = 0; // 1 for COM1
    QString name;      // "COM1"
    QString path;      // "/dev/ttyUSB0", "/dev/pts/5", ...
};

// The path of the map file.
QString serialDeviceMapFile();

// One line of the map file as the map reads it: "COM<n>=<absolute path>" or
// "COM<n>=<scheme>://<address>" (a port on the network, platform/network_port_address.h; a
// malformed address is taken too, so that opening it says what is wrong), spaces allowed
// around the parts and "com" in any case, n from 1 to kMaxComNumber. nullopt for a line that
// the map skips (and keeps in the file as it is).
struct SerialDeviceMapLine {
    int comNumber = 0;
    QString path;
};
std::optional<SerialDeviceMapLine> parseSerialDeviceMapLine(const QString& line);
// The map file's text as the lines that a rewrite puts back, byte for byte (a comment in
// another encoding than UTF-8 included).
QList<QByteArray> serialDeviceMapLines(const QByteArray& fileText);

// Present devices in ascending COM order, after adding newly discovered hardware to the map.
// nullopt when the map exists but cannot be read or written.
std::optional<std::vector<SerialDevice>> listSerialDevices();

// The device path of a COM number, when that device is present.
std::optional<QString> serialDevicePath(int comNumber);
// The COM number under which the map names path (the first such line).
std::optional<int> serialDeviceComNumber(const QString& path);

// A listing of the ports by their numbers (the configuration tool probes numbers 1 to 100):
// while one lives on this thread, serialDevicePath answers from one reading of the map, made
// when the listing starts (and again when discovery adds hardware meanwhile), and a port on the
// network is probed without connecting to it (platform/serial_library.h).
class SerialDeviceListing {
public:
    SerialDeviceListing();
    ~SerialDeviceListing();
    SerialDeviceListing(const SerialDeviceListing&) = delete;
    SerialDeviceListing& operator=(const SerialDeviceListing&) = delete;

private:
    void* state_;
    void* outer_;
};
bool inSerialDeviceListing();

// How many times this process has read the map file, for tests.
long serialDeviceMapReadCount();

// Puts path (a device path, or the address of a port on the network) under a COM number in the
// map: preferredCom when it is free (or already names this path), else the lowest free number.
// Returns the number, or nullopt when the map cannot be written or preferredCom is taken by
// another device.
std::optional<int> registerSerialDevice(const QString& path, int preferredCom = 0);

// Removes the entry of a COM number (only when it still names path, if path is given).
bool unregisterSerialDevice(int comNumber, const QString& path = QString());

// Hardware found by discovery. stablePath is what the map stores: the /dev/serial/by-id link
// of the device when udev made one (it names the adapter by maker, model and serial number,
// so the device keeps its COM number whichever ttyUSB node it gets), else the device node.
struct DiscoveredSerialPort {
    QString stablePath;
    QString nodePath; // "/dev/ttyUSB0"
};

// The serial hardware of this machine (QSerialPortInfo, which leaves out the phantom ttyS
// ports that have no UART behind them).
std::vector<DiscoveredSerialPort> discoverSerialHardware();

// Adds newly plugged hardware to the map, at most once a second (a probe of port numbers 1 to
// 100 asks for every number that is not in the map). True when discovery ran.
bool refreshSerialDevicesIfDue();

// Replaces discovery, for tests (and makes the next refresh due); an empty function restores
// the real one.
void setSerialDiscoveryForTesting(std::function<std::vector<DiscoveredSerialPort>()> discovery);

// Highest COM number the map takes.
inline constexpr int kMaxComNumber = 255;

} // namespace platform
