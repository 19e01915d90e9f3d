#!/bin/sh
# Runs a test program with the Wine prefix's DPI setting (LogPixels) at DPI, and sets it back
# to 96 when the program has ended, however it ends:
#   at-dpi.sh DPI WINE PROGRAM [ARGUMENTS...]
# WINE is the loader that runs the program (wine64, or scripts/wine10). Wine reads the setting
# as each process starts, so the programs that the test program starts get it too; the
# wineserver and the desktop need no restart. Tests run one at a time, so no other test runs
# while the setting is changed.
dpi=$1 wine=$2
shift 2
set_dpi() {
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
trap 'set_dpi 96' EXIT
trap 'exit 130' INT TERM
set_dpi "$dpi" || { echo "at-dpi: could not set LogPixels to $dpi" >&2; exit 1; }
"$wine" "$@"
exit $?
