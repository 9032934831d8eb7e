#!/usr/bin/env bash
# The terminal's values read over the accessibility bus (accessibility_bus_check.py), under a
# virtual display; exit 77 (skipped) where the display or the buses cannot be had.
#   accessibility_bus_check.sh PATH-TO-LINKTERM
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../support/accessibility_bus_run.sh" "$here/accessibility_bus_check.py" "$@"
