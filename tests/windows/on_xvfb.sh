#!/usr/bin/env bash
# on_xvfb.sh WINE_PREFIX COMMAND...: runs COMMAND (a Windows program under Wine) with a display
# of its own and the Wine prefix whose desktop belongs to it; exits with the command's status.
set -euo pipefail
export WINEPREFIX=$1
shift
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
source "$(dirname "$0")/wine_display.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-xvfb-XXXXXX")
wine_display_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [[ -z "$wine_display_pid" ]] || kill "$wine_display_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_wine_display "$work"
status=0
"$@" || status=$?
exit "$status"
