#!/usr/bin/env bash
# Installs the Windows build into a folder with a Japanese name and drives the real kestrova.exe
# under Wine on Xvfb with real X input, as a user would: a run through the save dialog to the
# completion question, whose Yes opens the file through the shell, with a second kestrova.exe
# started meanwhile; Cancel answered No, then Yes; a close during a run. Checks the CSV bytes
# against the rows the simulated site must give (the Linux window's file for the same
# selection), tvr.ini written back with CR LF, and no tmp.dat left.
#
#   window_wine_e2e.sh --windows-build DIR --site PROGRAM --expected PROGRAM --wine-prefix DIR
#                      [--screenshots DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_e2e_start.sh"
source "$here/wine_display.sh"
wine_e2e_arguments window_wine_e2e.sh "$@"
wine_e2e_requires wine wineserver Xvfb xdotool xprop python3 import

source "$here/../support/e2e_helpers.sh"
e2e_begin wine-e2e
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
e2e_before_cleanup() { wineserver -k 2>/dev/null || true; }

# --- The Kestrova folder, as the .zip unpacks it, under a Japanese name with a space. ---
program_dir="$work/ケストロバ 試験"
output_dir="$work/出力"
mkdir -p "$output_dir"
cmake --install "$windows_build" --prefix "$program_dir" >"$work/install.log" ||
  fail "cmake --install failed"

# --- The X server; the Wine prefix of this test (its own: its desktop belongs to this display). ---
start_wine_display "$work" || fail "no display for Wine"
background+=("$wine_display_pid")
# "Open the file?" answered Yes goes to the shell's program for .csv files: this one notes the
# file it was given. (Wine 8 reads file types from HKEY_CLASSES_ROOT only, not the user's.)
opened="$work/opened.txt"
wine reg add 'HKCR\.csv' /ve /d KestrovaTest.csv /f >/dev/null 2>&1
wine reg add 'HKCR\KestrovaTest.csv\shell\open\command' /ve \
  /d "C:\\windows\\system32\\cmd.exe /c echo %1>>\"Z:${opened//\//\\}\"" /f >/dev/null 2>&1 ||
  fail "cannot register the .csv opener"

# --- The simulated site on a free port, named in tvr.ini as the user would. ---
"$site" --port 0 >"$work/site.log" 2>&1 &
background+=($!)
site_address() { grep -o '127\.0\.0\.1:[0-9]*' "$work/site.log" | head -n1; }
wait_for 10 site_address >/dev/null || fail "the simulated site did not start"
host=$(site_address)
# 代理店 and 保険関係・取扱い法人, 北海道 and 群馬県.
categories="100100000"
prefectures="1000000001$(printf '0%.0s' $(seq 37))"
# The save dialog opens in the folder of the file chosen last: the output folder.
printf '; Kestrova\r\n[Config]\r\nHost=%s\r\nCategory=%s\r\nArea=%s\r\nLastFolder=%s\r\n' \
  "$host" "$categories" "$prefectures" "$(winepath -w "$output_dir" 2>/dev/null | tr -d '\r')" \
  >"$program_dir/tvr.ini"
settings_written=$(cat "$program_dir/tvr.ini")
"$expected" "$host" 0,9 0,3 >"$work/expected.csv"
expected_rows=$(($(wc -l <"$work/expected.csv") - 1))

# --- The window. ---
window_pid="" window=""
# A search can hang on a window that goes while it looks: give up after a few seconds.
visible_window() { timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
start_window() {
  # Started in the user's profile folder, as from the Start menu. Wine's shell names the first
  # taskbar calls of each kind that reach it (they draw nothing under Wine).
  (cd "$WINEPREFIX/drive_c/users" && WINEDEBUG=-all,fixme+explorerframe exec wine "$program_dir/kestrova.exe") \
    >>"$work/window.log" 2>&1 &
  window_pid=$!
  background+=("$window_pid")
  find_main() { window=$(visible_window '^Kestrova$'); [[ -n "$window" ]]; }
  wait_for 60 find_main || fail "the Kestrova window did not appear"
  sleep 1  # the ticks load once the shown window's event loop runs
}

press() {  # press WINDOW KEY: a key as the user presses it on that window
  xdotool windowfocus --sync "$1"
  sleep 0.3
  xdotool key --clearmodifiers "$2"
}

shoot() {  # shoot WINDOW NAME: a screenshot of the window when screenshots were asked for
  [[ -n "$screenshots" ]] || return 0
  xdotool mousemove 0 0  # no row under the pointer
  sleep 0.3
  import -window "$1" "$screenshots/$2.png"
}

# Alt+R, then the file name typed into the save dialog (ASCII: X cannot type Japanese into Wine).
start_run() {
  press "$window" alt+r
  local dialog=""
  find_dialog() { dialog=$(visible_window '^取得情報の保存先を指定してください$'); [[ -n "$dialog" ]]; }
  wait_for 20 find_dialog || fail "no save dialog after Alt+R"
  press "$dialog" ctrl+a
  xdotool type --delay 30 "$1"
  xdotool key Return
}

rows_in() { [[ -f "$1" ]] && echo $(($(grep -c $'\r$' "$1") - 1)) || echo -1; }
has_rows() { (($(rows_in "$1") >= 1)); }

box="" box_caption=""
find_box() { box=$(visible_window "^$box_caption\$"); [[ -n "$box" ]]; }
box_gone() { [[ -z "$(visible_window "^$box_caption\$")" ]]; }
answer() {  # answer CAPTION KEY [SECONDS]: waits for the question box, checks its caption, presses KEY
  box_caption=$1
  wait_for "${3:-30}" find_box || fail "no question box $1"
  local title
  title=$(xprop -id "$box" _NET_WM_NAME 2>/dev/null)
  [[ "$title" == "_NET_WM_NAME(UTF8_STRING) = \"$1\"" ]] || fail "the box's caption is not $1: $title"
  press "$box" "$2"
  wait_for 10 box_gone || fail "the question box $1 stayed open"
}

window_ends_with() {  # window_ends_with STATUS
  wait_for 30 process_ended "$window_pid" || fail "kestrova.exe did not end"
  local status=0
  wait "$window_pid" || status=$?
  ((status == $1)) || fail "kestrova.exe exited with status $status, expected $1"
}

# Whole rows of the expected file, from its start: what a stopped run keeps.
expect_stopped_run() {
  local csv=$1 rows
  rows=$(rows_in "$csv")
  ((rows >= 1 && rows < expected_rows)) || fail "$csv holds $rows rows of $expected_rows"
  cmp -s <(head -c "$(stat -c %s "$csv")" "$work/expected.csv") "$csv" ||
    fail "$csv is not the start of the expected rows"
}

# 1. A whole run; a second kestrova.exe meanwhile; Yes opens the file; the window closed.
start_window
shoot "$window" windows-main-window
start_run list
csv="$output_dir/list.csv"
wait_for 60 has_rows "$csv" || fail "no row in $csv"
sleep 1
shoot "$window" windows-running
second_started=$SECONDS
status=0
(cd "$output_dir" && wine "$program_dir/kestrova.exe") >>"$work/second.log" 2>&1 || status=$?
((status == 1)) || fail "a second kestrova.exe exited with status $status, expected 1"
((SECONDS - second_started < 20)) || fail "the second kestrova.exe took $((SECONDS - second_started)) s"
process_ended "$window_pid" && fail "the first window ended when the second started"
echo "ok: a second kestrova.exe during the run exited at once with status 1"

box_caption=処理確認
wait_for 90 find_box || fail "no completion question"
shoot "$box" windows-completion
answer 処理確認 y
opened_file() { grep -q 'list\.csv' "$opened" 2>/dev/null; }
wait_for 20 opened_file || fail "Yes did not hand list.csv to the shell's .csv program"
python3 "$here/../e2e/close_window.py" "$window"
window_ends_with 0
if ! cmp -s "$work/expected.csv" "$csv"; then
  diff <(iconv -f CP932 -t UTF-8 "$work/expected.csv") <(iconv -f CP932 -t UTF-8 "$csv") |
    head -n 20 >&2 || true
  fail "the CSV differs from the site's expected rows"
fi
[[ ! -e "$program_dir/tmp.dat" ]] || fail "tmp.dat was left in the program folder"
[[ "$(cat "$program_dir/tvr.ini")" == "$settings_written" ]] ||
  fail "tvr.ini changed over a run: $(od -c "$program_dir/tvr.ini" | head)"
echo "ok: the run wrote the expected $expected_rows rows and Yes handed the file to the shell"
# Four searches: the first step shows 1 of 4 on the window's button; the end removes the bar.
grep -Eq 'SetProgressValue .*hwnd 0*[1-9A-F][0-9A-F]*, ullCompleted 1, ullTotal 4 ' "$work/window.log" ||
  fail "the first step did not reach the window's taskbar button as 1 of 4"
grep -Eq 'SetProgressState .*hwnd 0*[1-9A-F][0-9A-F]*, flags 0 ' "$work/window.log" ||
  fail "the end of the run did not remove the taskbar progress"
echo "ok: the taskbar progress calls reached Wine's shell for the window (1 of 4, then none)"

# 2. Cancel answered No: the run goes on; answered Yes: it stops with its rows so far.
start_window
xdotool mousemove --window "$window" 207 54 click 1  # tick 青森県 as well
sleep 0.5
start_run cancelled
csv="$output_dir/cancelled.csv"
wait_for 60 has_rows "$csv" || fail "no row in $csv"
press "$window" alt+c
answer 中断確認 n
rows_before=$(rows_in "$csv")
grow() { (($(rows_in "$csv") > rows_before)); }
wait_for 20 grow || fail "the run did not go on after Cancel was answered No"
press "$window" alt+c
answer 中断確認 y
sleep 3
rows_stopped=$(rows_in "$csv")
sleep 2
(($(rows_in "$csv") == rows_stopped)) || fail "the run went on after Cancel was answered Yes"
[[ -z "$(visible_window '^処理確認$')" ]] || fail "a stopped run asked the completion question"
[[ ! -e "$program_dir/tmp.dat" ]] || fail "a stopped run left tmp.dat"
"$expected" "$host" 0,1,9 0,3 >"$work/expected.csv"
expected_rows=$(($(wc -l <"$work/expected.csv") - 1))
expect_stopped_run "$csv"
echo "ok: Cancel answered No went on, answered Yes stopped the run after $rows_stopped rows"

# 3. Closing during a run, answered Yes: the program ends once the run has stopped.
start_run closed
csv="$output_dir/closed.csv"
wait_for 60 has_rows "$csv" || fail "no row in $csv"
python3 "$here/../e2e/close_window.py" "$window"
answer 終了確認 y
window_ends_with 0
expect_stopped_run "$csv"
[[ ! -e "$program_dir/tmp.dat" ]] || fail "a closed run left tmp.dat"
grep -q $'^Host='"$host"$'\r$' "$program_dir/tvr.ini" || fail "tvr.ini lost its Host line"
grep -q $'^Area=11000000010*\r$' "$program_dir/tvr.ini" || fail "tvr.ini did not save the ticks"
[[ "$(grep -c $'\r$' "$program_dir/tvr.ini")" == "$(wc -l <"$program_dir/tvr.ini")" ]] ||
  fail "tvr.ini has lines without CR LF"
echo "ok: closing during a run ended the program with its rows so far and saved tvr.ini (CR LF)"
