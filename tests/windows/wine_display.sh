# Sourced by the tests that show Windows programs on a display: an Xvfb server of their own, and
# $WINEPREFIX, a Wine prefix whose desktop belongs to that display.
#
#   start_wine_display WORK_DIR   starts Xvfb (its pid in wine_display_pid), readies the prefix
#                                 and exports DISPLAY; false when either fails
start_wine_display() {
  local work=$1 try
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  wine_display_pid=$!
  for try in $(seq 100); do
    grep -q . "$work/display" && break
    sleep 0.1
  done
  grep -q . "$work/display" || { echo "Xvfb did not start" >&2; return 1; }
  # A Wine server left running keeps its desktop on the display it started with.
  wineserver -k 2>/dev/null || true
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "Creating the Wine prefix $WINEPREFIX (a minute or so)"
    DISPLAY= WINEDEBUG=-all wine wineboot --init </dev/null >/dev/null 2>&1 || return 1
    wineserver -k 2>/dev/null || true
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
}
