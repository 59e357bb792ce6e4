#!/usr/bin/env bash
# Installs the build into a scratch folder and drives the real Kestrova window under Xvfb with
# real X input, as a user would: select-all boxes, ticks, closing, the ticks coming back, and a
# run through the save dialog to the completion question. Checks tvr.ini after every close and
# the CSV bytes against the rows the simulated site must give.
#
#   window_e2e.sh --build DIR --site PROGRAM --expected PROGRAM --host 127.0.0.1:PORT
set -euo pipefail

arguments=("$@")
build="" site="" expected="" host=""
while (($#)); do
  case "$1" in
    --build) build=$2 ;;
    --site) site=$2 ;;
    --expected) expected=$2 ;;
    --host) host=$2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift 2
done
if [[ -z "$build" || ! -x "$site" || ! -x "$expected" || -z "$host" ]]; then
  echo "usage: window_e2e.sh --build DIR --site PROGRAM --expected PROGRAM --host HOST:PORT" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
readonly skip=77

# The window harvests the site host fixed in the build. Run in a private network namespace so
# that port is ours alone: a running demo or another test run cannot answer in its place.
if [[ -z "${KESTROVA_E2E_NETNS:-}" ]] && unshare --net --map-root-user true 2>/dev/null; then
  KESTROVA_E2E_NETNS=1 exec unshare --net --map-root-user "$0" "${arguments[@]}"
fi
if [[ -n "${KESTROVA_E2E_NETNS:-}" ]]; then
  ip link set lo up
fi

port=${host##*:}
if [[ "${host%:*}" != 127.0.0.1 || ! "$port" =~ ^[0-9]+$ ]]; then
  echo "SKIP: this build harvests $host, not a site on 127.0.0.1:PORT"
  exit $skip
fi
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "SKIP: port $port is taken and no private network namespace is available"
  exit $skip
fi
for tool in Xvfb xdotool xprop python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $skip; }
done

source "$here/../support/e2e_helpers.sh"
e2e_begin e2e

# --- The installed folder, and a private session: no real home, bus, dock or file opener. ---
program_dir="$work/Kestrova"
cmake --install "$build" --prefix "$program_dir" >"$work/install.log" ||
  fail "cmake --install failed"
[[ -x "$program_dir/kestrova" ]] || fail "the install put no kestrova in $program_dir"

mkdir -p "$work/home" "$work/runtime" "$work/bin" "$work/out"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.local/state" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
# Answering Yes to "open the file?" would call xdg-open: record it instead of opening anything.
printf '#!/bin/sh\necho "$@" >>"%s/opened.txt"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# --- The X server and the simulated site. ---
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
background+=($!)
wait_for 10 grep -q . "$work/display" || fail "Xvfb did not start"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

"$site" --port "$port" >"$work/site.log" 2>&1 &
background+=($!)
site_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
wait_for 10 site_answers || fail "the simulated site did not start on port $port"

# --- The window. Positions are client pixels of the fixed layout. ---
readonly category_box=(17 16) prefecture_box=(205 16)
click_category_row() { click 19 $((38 + 16 * $1)); }  # on the row's check mark
click_prefecture_row() { click 207 $((38 + 16 * $1)); }     # rows 0-13 show without scrolling

window_pid="" window=""
start_window() {
  "$program_dir/kestrova" >>"$work/window.log" 2>&1 &
  window_pid=$!
  background+=("$window_pid")
  find_main() { window=$(xdotool search --onlyvisible --name '^Kestrova$' 2>/dev/null | head -n1); [[ -n "$window" ]]; }
  wait_for 15 find_main || fail "the Kestrova window did not appear"
  sleep 0.5  # the ticks load once the shown window's event loop runs
}

click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.25  # apart from the next click, so two clicks never count as a double click
}

close_window() {
  python3 "$here/close_window.py" "$window"
  wait_for 15 process_ended "$window_pid" || fail "the window did not end after the close request"
  local status=0
  wait "$window_pid" || status=$?
  ((status == 0)) || fail "kestrova exited with status $status"
}

settings_line() {  # the value of KEY in tvr.ini's Config section
  sed -n "s/^$1=\\([01]*\\)\\r\\?\$/\\1/p" "$program_dir/tvr.ini"
}

expect_settings() {  # expect_settings CATEGORY AREA STEP
  [[ -f "$program_dir/tvr.ini" ]] || fail "$3: no tvr.ini in the program folder"
  local category prefecture
  category=$(settings_line Category)
  prefecture=$(settings_line Area)
  [[ "$category" == "$1" ]] || fail "$3: Category=$category, expected $1"
  [[ "$prefecture" == "$2" ]] || fail "$3: Area=$prefecture, expected $2"
}

zeros() { printf '0%.0s' $(seq "$1"); }
ones() { printf '1%.0s' $(seq "$1"); }

# 1. A fresh folder: both select-all boxes tick their whole list; closing saves it.
start_window
click "${category_box[@]}"
click "${prefecture_box[@]}"
close_window
expect_settings "$(ones 9)" "$(ones 47)" "select-all"
echo "ok: the select-all boxes ticked everything and closing saved it"

# 2. Everything comes back ticked with both boxes checked, so clicking them clears both lists.
#    Then tick 代理店 and 保険関係・取扱い法人, 北海道 and 群馬県 by their check marks.
start_window
click "${category_box[@]}"
click "${prefecture_box[@]}"
click_category_row 0
click_category_row 3
click_prefecture_row 0
click_prefecture_row 9
close_window
chosen_categories="100100000"
chosen_prefectures="1000000001$(zeros 37)"
expect_settings "$chosen_categories" "$chosen_prefectures" "ticks"
echo "ok: the restored boxes cleared the lists and the hand-made ticks were saved"

settings_before=$(cat "$program_dir/tvr.ini")

# 3. The ticks come back, and a run over them: Alt+R, a file name typed into the save dialog,
#    the completion question answered No, the window closed.
start_window
focus_and_press() {  # focus_and_press WINDOW KEY: a key as the user presses it on that window
  xdotool windowfocus --sync "$1"
  sleep 0.3
  xdotool key --clearmodifiers "$2"
}
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
focus_and_press "$window" alt+r
dialog=""
find_dialog() { dialog=$(visible_window '^取得情報の保存先を指定してください$'); [[ -n "$dialog" ]]; }
wait_for 10 find_dialog || fail "no save dialog after Alt+R"
focus_and_press "$dialog" ctrl+a
xdotool type --delay 20 "$work/out/list"  # no extension: the window adds ".csv"
xdotool key Return
question=""
find_question() { question=$(visible_window '^処理確認$'); [[ -n "$question" ]]; }
wait_for 45 find_question || fail "no completion question within 45 s of the save dialog"
title=$(xprop -id "$question" _NET_WM_NAME 2>/dev/null)
[[ "$title" == '_NET_WM_NAME(UTF8_STRING) = "処理確認"' ]] ||
  fail "the completion question's caption is not exactly 処理確認: $title"
focus_and_press "$question" Return  # No is the default answer
question_gone() { [[ -z "$(visible_window '^処理確認$')" ]]; }
wait_for 10 question_gone || fail "the completion question stayed open"
[[ ! -e "$work/opened.txt" ]] || fail "answering No opened the file: $(cat "$work/opened.txt")"
close_window
# The run adds one line: the folder of the file chosen, where the next save dialog opens.
[[ "$(grep -v '^LastFolder=' "$program_dir/tvr.ini")" == "$settings_before" ]] ||
  fail "tvr.ini changed over a run with the restored ticks"
tr -d '\r' <"$program_dir/tvr.ini" | grep -qxF "LastFolder=$work/out" ||
  fail "tvr.ini does not remember the folder $work/out: $(grep LastFolder "$program_dir/tvr.ini")"
[[ ! -e "$program_dir/tmp.dat" ]] || fail "tmp.dat was left in the program folder"

csv="$work/out/list.csv"
[[ -f "$csv" ]] || fail "the run wrote no $csv"
"$expected" "$host" 0,9 0,3 >"$work/expected.csv"
if ! cmp -s "$work/expected.csv" "$csv"; then
  diff <(iconv -f CP932 -t UTF-8 "$work/expected.csv") <(iconv -f CP932 -t UTF-8 "$csv") |
    head -n 20 >&2 || true
  fail "the CSV differs from the site's expected rows"
fi
echo "ok: the ticks came back and the run wrote the expected $(($(wc -l <"$csv") - 1)) rows"
