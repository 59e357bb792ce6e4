#!/usr/bin/env bash
# on_xvfb.sh WINE_PREFIX COMMAND...: runs COMMAND (a Windows program under Wine) with a display
# of its own, an Xvfb server, and the Wine prefix whose desktop belongs to it; exits with the
# command's status.
set -euo pipefail
export WINEPREFIX=$1
shift
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-xvfb-XXXXXX")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
  grep -q . "$work/display" && break
  sleep 0.1
done
grep -q . "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
wineserver -k 2>/dev/null || true
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  DISPLAY= wine wineboot --init </dev/null >/dev/null 2>&1
fi
export DISPLAY=":$(head -n1 "$work/display")"
status=0
"$@" || status=$?
exit "$status"
