#!/usr/bin/env bash
# Installs the build into a throw-away prefix and checks what a desktop and a user find there:
# the four programs, a compressed manual page for each, both desktop entries with their
# metainfo and icons at 48, 128 and 256 pixels (and scalable, when the build drew it), and a simulator that runs from its new place.
#
#   check_install_tree.sh BUILD_DIR BINDIR DATADIR MANDIR
set -euo pipefail
build=$1 bindir=$2 datadir=$3 mandir=$4
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root" >/dev/null

fail=0
need() {
    if [ ! -s "$root/$1" ]; then
        echo "missing from the installed tree: $1" >&2
        fail=1
    fi
}
# Width and height of a PNG, from its header.
png_size() {
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "${w}x${h}"
}

for program in thermocfg linkterm tq4802-sim tq4802ctl; do
    need "$bindir/$program"
    need "$mandir/man1/$program.1.gz"
done
for id in com.example.thermocfg com.example.linkterm; do
    need "$datadir/applications/$id.desktop"
    need "$datadir/metainfo/$id.metainfo.xml"
    for size in 48 128 256; do
        icon="$datadir/icons/hicolor/${size}x${size}/apps/$id.png"
        need "$icon"
        if [ -s "$root/$icon" ] && [ "$(png_size "$root/$icon")" != "${size}x${size}" ]; then
            echo "$icon is $(png_size "$root/$icon"), not ${size}x${size}" >&2
            fail=1
        fi
    done
    # The scalable icon, when the build could draw it (with Qt's SVG module).
    if ls "$build"/share/icons/*/scalable/apps/"$id.svg" >/dev/null 2>&1; then
        need "$datadir/icons/hicolor/scalable/apps/$id.svg"
    fi
    # The entry starts the installed program under the name it was installed as.
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/$datadir/applications/$id.desktop")
    need "$bindir/$exec_name"
done
[ $fail -eq 0 ] || exit 1

"$root/$bindir/tq4802ctl" --help >/dev/null || { echo "the installed tq4802ctl does not run" >&2; exit 1; }
help=$("$root/$bindir/tq4802-sim" --help)
grep -q -- '--station' <<<"$help" || { echo "tq4802-sim --help did not list its options" >&2; exit 1; }
if command -v man >/dev/null; then
    man -l "$root/$mandir/man1/tq4802-sim.1.gz" 2>/dev/null | grep -q -- '--reset-guard' ||
        { echo "the manual page of tq4802-sim does not read" >&2; exit 1; }
fi
echo "installed tree complete; $root/$bindir/tq4802-sim --help runs"
