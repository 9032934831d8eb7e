#!/bin/sh
# Each window program given --help prints its usage and ends, without a display and without
# opening a window: usage on standard output, exit status 0, nothing on standard error.
# Arguments: the programs to check.
set -u
status=0
for program in "$@"; do
    name=$(basename "$program")
    err=$(mktemp)
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" --help 2>"$err")
    code=$?
    if [ "$code" -ne 0 ]; then
        echo "$name --help: exit status $code: $(cat "$err")"
        status=1
    elif [ "$(printf '%s\n' "$out" | head -n 1)" != "Usage: $name [Qt options]" ]; then
        echo "$name --help: no usage line: $out"
        status=1
    elif ! printf '%s\n' "$out" | grep -q -- '--help'; then
        echo "$name --help: the options are not listed"
        status=1
    fi
    rm -f "$err"
done
exit $status
