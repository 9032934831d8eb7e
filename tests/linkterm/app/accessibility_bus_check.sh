#!/usr/bin/env bash
# Runs accessibility_bus_check.py under a virtual display with a session bus and the
# accessibility bus; exit 77 (skipped) when one of them cannot be had on this machine.
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$1
python=/usr/bin/python3
for tool in xvfb-run dbus-run-session xdotool "$python"; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate
done
[ -n "$launcher" ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
exec xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- bash -c '
    "$1" --launch-immediately & bus=$!
    "$2" "$3" "$4"; rc=$?
    kill $bus 2> /dev/null
    exit $rc' _ "$launcher" "$python" "$here/accessibility_bus_check.py" "$program" 2>&1 \
    | grep -v -e "dbus-daemon" -e "SpiRegistry" -e "XDG_RUNTIME_DIR"
exit "${PIPESTATUS[0]}"
