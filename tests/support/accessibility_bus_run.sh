#!/usr/bin/env bash
# Runs a check script (Python, with accessibility_bus.py beside this file) under a virtual
# display with a session bus and the accessibility bus; exit 77 (skipped) when one of them
# cannot be had on this machine.
#   accessibility_bus_run.sh CHECK.py ARGUMENTS...
set -u
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
for tool in xvfb-run dbus-run-session xdotool "$python"; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate
done
[ -n "$launcher" ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
export PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"
exec xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- bash -c '
    launcher=$1 python=$2; shift 2
    "$launcher" --launch-immediately & bus=$!
    "$python" "$@"; rc=$?
    kill $bus 2> /dev/null
    exit $rc' _ "$launcher" "$python" "$@" 2>&1 \
    | grep -v -e "dbus-daemon" -e "SpiRegistry" -e "XDG_RUNTIME_DIR"
exit "${PIPESTATUS[0]}"
