#pragma once
// The serial library of the configuration tool: the routines sio_open ... sio_read over
// termios, reached through a table of functions so that a test can put a recording fake in
// its place. Port numbers are the COM numbers of the serial device map; every routine returns
// 0 (or a count) on success and a negative code on failure.

#include <cstdint>

namespace platform {

// Rate codes: the position in this table of the 20 rates the library knows.
inline constexpr std::int32_t kSioBaudTable[20] = {
    50,   75,   110,  134,   150,   300,   600,    1200,   1800,   2400,
    4800, 7200, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

// Mode word bits.
inline constexpr int kSioParityNone = 0x00;
inline constexpr int kSioParityOdd = 0x08;
inline constexpr int kSioParityEven = 0x18;
inline constexpr int kSioParityMark = 0x28;
inline constexpr int kSioParitySpace = 0x38;
inline constexpr int kSioBits5 = 0x00;
inline constexpr int kSioBits6 = 0x01;
inline constexpr int kSioBits7 = 0x02;
inline constexpr int kSioBits8 = 0x03;
inline constexpr int kSioStop1 = 0x00;
inline constexpr int kSioStop2 = 0x04;

// Flow-control mask bits of sio_flowctrl.
inline constexpr int kSioFlowCtsRts = 0x03;
inline constexpr int kSioFlowXonXoff = 0x0C;

// Results.
inline constexpr int kSioOk = 0;
inline constexpr int kSioBadPort = -1;     // no such port, or not open
inline constexpr int kSioBadParm = -7;     // an argument the library does not take
inline constexpr int kSioOpenFail = -8;    // the device exists but cannot be opened (busy, access)
inline constexpr int kSioSystemError = -9; // the system refused a call on an open port

struct SerialLibrary {
    int (*sio_open)(int port);
    int (*sio_close)(int port);
    int (*sio_ioctl)(int port, int baudCode, int mode);
    int (*sio_flowctrl)(int port, int mode);
    int (*sio_DTR)(int port, int on);
    int (*sio_RTS)(int port, int on);
    long (*sio_getbaud)(int port);
    int (*sio_SetWriteTimeouts)(int port, std::uint32_t totalTimeoutMs);
    int (*sio_GetWriteTimeouts)(int port, std::uint32_t* totalTimeoutMs);
    int (*sio_write)(int port, const char* buf, int len);
    int (*sio_read)(int port, char* buf, int len);
    // Whether sio_open of the port reaches a server on the network, whose answer may take
    // seconds (or never come): its caller opens it on a thread of its own. Null: never.
    bool (*sio_remote)(int port) = nullptr;
    // Gives up, from another thread, an sio_open of the port that is under way or about to
    // begin (it fails at once) and the waits of the calls on a port that opened meanwhile; it
    // holds until sio_close of the port. Null: nothing to give up.
    int (*sio_cancelopen)(int port) = nullptr;
};

// The termios implementation.
const SerialLibrary& serialLibrary();

} // namespace platform
