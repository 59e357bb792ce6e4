#!/usr/bin/env bash
# wine_prefix.sh WINE: makes the Wine prefix the Windows tests share ($WINEPREFIX) ready. The
# first run creates it (about a minute); later runs only start Wine in it.
set -euo pipefail
wine=$1
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  "$wine" wineboot --init </dev/null >/dev/null 2>&1
fi
# One Wine server and its helper programs stay up for the tests (each start of Wine is then
# about a second, not five), ending 60 s after the last Wine program or with the clean-up test.
# Their output goes nowhere: a helper holding a test's output open would hold that test.
wineserver -k 2>/dev/null || true
wineserver -p60 </dev/null >/dev/null 2>&1
"$wine" wineboot --init </dev/null >/dev/null 2>&1
echo "Wine prefix ready: $WINEPREFIX"
