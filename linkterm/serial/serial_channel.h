#pragma once
// The serial side of the terminal: the setting lists, the port scan, opening and closing the
// port, and the serial receive thread. Everything here runs on the user-interface thread,
// except the receive loop itself.

#include "linkterm/serial/serial_settings.h"
#include "platform/serial_port.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <optional>

namespace linkterm {

struct CaptureSlot;

// The open port as the receive thread and the senders use it. Held by shared pointer: a close
// lets go of the channel's reference, and the device is closed (its original line settings
// restored) when the last user has let go too.
class SerialLink {
public:
    virtual ~SerialLink() = default;
    // Queries and clears the line's error state; false when the device refuses.
    virtual bool clearErrors() = 0;
    virtual int bytesWaiting() = 0;
    // Reads up to max bytes that are waiting, without waiting for more.
    virtual int read(char* buffer, int max) = 0;
    // Waits at most ms for bytes to arrive (at once when some wait). False when the link
    // cannot wait, and its reader pauses instead.
    virtual bool waitForData(int) { return false; }
    // Writes and returns the bytes taken (0 when none, negative on an error of the device).
    virtual int write(const char* data, int count) = 0;
    // Closes the device at once: a write that waits on another thread gives up, later calls
    // fail. The original line settings are restored.
    virtual void close() = 0;

    // Line control ("串口线路"): the output lines, a break of ms (returns when it is over), and
    // the input modem lines (nullopt: the device cannot report them). A link without lines
    // refuses the calls and reports nothing.
    virtual bool setRts(bool) { return false; }
    virtual bool setDtr(bool) { return false; }
    virtual bool sendBreak(int) { return false; }
    virtual std::optional<platform::SerialModemLines> modemLines() { return std::nullopt; }
};

// SerialPortOpen: true from a successful open until the close.
bool SerialPortIsOpen();
// The open port, or nullptr.
std::shared_ptr<SerialLink> OpenSerialLink();

void InitSerialSettings();
void ScanSerialPorts();
// Button 1009: gives up an open under way, else closes the open port, else opens one.
void ToggleSerialPort(CaptureSlot& captureSlot);
// Checks the settings and opens the chosen port, with every message on failure. Returns once
// the open has ended; a port on the network is reached meanwhile by a thread of its own while
// the window keeps running ("串口状态：正在连接…", "关闭" gives it up).
void OpenSerialPort(CaptureSlot& captureSlot);
// Stops the receive thread (it finishes the chunk in hand), then closes the port. Does nothing
// when the port is not open. Also gives up an open under way.
void CloseSerialPort();

// The serial receive thread's procedure: reads what waits in the port's queue, at most 512
// bytes a read, while the port stays open. Returns true when it ended because the device went
// away (a hang-up, a failed read or error query): the window then closes the port and shows
// "串口状态：已断开".
bool SerialReceiveLoop(SerialLink& link, const std::atomic<bool>& running);

} // namespace linkterm
