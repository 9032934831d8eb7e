/* Preloaded into a terminal program that is pointed at a pseudo-terminal, so that it keeps the
 * port open as it would a serial adapter:
 * - the modem-line requests (TIOCMGET, TIOCMSET, TIOCMBIS, TIOCMBIC) fail on a pseudo-terminal,
 *   and some programs close the port when they do: these four succeed (all lines reported up);
 *   every other request passes on unchanged;
 * - a pseudo-terminal has no device entry for udev to find, and some programs close the port
 *   when the lookup by device file fails: for /dev/pts/N it answers with the entry of /dev/ptmx,
 *   the pseudo-terminal multiplexer. Every other lookup passes on unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    switch (request) {
    case TIOCMGET:
        if (arg)
            *(int*)arg = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CD;
        return 0;
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
        return 0;
    default: {
        static int (*real)(int, unsigned long, ...) = 0;
        if (!real)
            real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
        return real(fd, request, arg);
    }
    }
}

void* g_udev_client_query_by_device_file(void* client, const char* device_file) {
    static void* (*real)(void*, const char*) = 0;
    if (!real)
        real =
            (void* (*)(void*, const char*))dlsym(RTLD_NEXT, "g_udev_client_query_by_device_file");
    if (!real)
        return 0;
    void* device = real(client, device_file);
    if (!device && device_file && strncmp(device_file, "/dev/pts/", 9) == 0)
        device = real(client, "/dev/ptmx");
    return device;
}
