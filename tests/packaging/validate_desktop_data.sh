#!/usr/bin/env bash
# Runs desktop-file-validate on the desktop entries and `appstreamcli validate --no-net` on the
# metainfo that the build made under DATA_DIR. Exits 77 (skipped) when neither tool is there.
#
#   validate_desktop_data.sh DATA_DIR
set -euo pipefail
data=$1
shopt -s nullglob
entries=("$data"/applications/*.desktop)
metainfo=("$data"/metainfo/*.metainfo.xml)
[ ${#entries[@]} -ge 2 ] || { echo "no desktop entries under $data/applications" >&2; exit 1; }
[ ${#metainfo[@]} -ge 2 ] || { echo "no metainfo under $data/metainfo" >&2; exit 1; }

ran=0
if command -v desktop-file-validate >/dev/null; then
    # It prints hints and errors, and fails only on errors; a hint is a fault here too.
    out=$(desktop-file-validate "${entries[@]}" 2>&1) || { echo "$out" >&2; exit 1; }
    [ -z "$out" ] || { echo "$out" >&2; exit 1; }
    echo "desktop-file-validate: ${#entries[@]} entries valid"
    ran=1
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --explain "${metainfo[@]}"
    ran=1
fi
if [ $ran -eq 0 ]; then
    echo "skipped: neither desktop-file-validate nor appstreamcli is installed"
    exit 77
fi
