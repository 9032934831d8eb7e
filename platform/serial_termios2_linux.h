#pragma once
// Rates outside the termios table (43000, 56000, 128000, ...) go through termios2 and BOTHER.
// The kernel's termios2 header clashes with glibc's <termios.h>, so these two calls live in a
// translation unit of their own and this header names no termios type.

#include <cstdint>

namespace platform::detail {

// Sets both directions of fd to rate bit/s. Returns 0, or the errno of the refusal.
int setBaudTermios2(int fd, std::uint32_t rate);

// The output rate in force on fd, whatever way it was set; 0 when it cannot be read.
std::uint32_t readBaudTermios2(int fd);

} // namespace platform::detail
