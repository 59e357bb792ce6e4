#!/usr/bin/env bash
# Makes the Windows setup program and tries it under Wine on Xvfb as a user without administrator
# rights would: a silent install (/S) into %LOCALAPPDATA%\Programs\Kestrova; the Start menu
# entry's target started as Explorer starts it, and a harvest through it with real X input (the
# save dialog opens in the remembered folder with the proposed name, which Return accepts); the
# Uninstall key in HKCU; an update over the old version that keeps tvr.ini and the journals, and
# that is refused while Kestrova runs; a silent uninstall that leaves only tvr.ini and the journals.
#
#   installer_wine.sh --windows-build DIR --site PROGRAM --expected PROGRAM --wine-prefix DIR
#                     [--screenshots DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_e2e_start.sh"
source "$here/wine_display.sh"
wine_e2e_arguments installer_wine.sh "$@"
wine_e2e_requires wine wineserver Xvfb xdotool python3 makensis import

source "$here/../support/e2e_helpers.sh"
e2e_begin installer
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
e2e_before_cleanup() { wineserver -k 2>/dev/null || true; }

cmake --build "$windows_build" --target installer >"$work/makensis.log" 2>&1 ||
  fail "the setup program was not made"
shopt -s nullglob
setups=("$windows_build"/package/kestrova-*-setup.exe)
((${#setups[@]} == 1)) || fail "expected one setup program, found ${#setups[@]}"
setup=${setups[0]}
version=$(basename "$setup" | sed 's/^kestrova-\(.*\)-setup\.exe$/\1/')

start_wine_display "$work" || fail "no display for Wine"
background+=("$wine_display_pid")

unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows_path() { winepath -w "$1" 2>/dev/null | tr -d '\r'; }
folder_of() { unix_path "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"; }
local_app_data=$(folder_of LOCALAPPDATA)
app_data=$(folder_of APPDATA)
[[ -d "$local_app_data" && -d "$app_data" ]] || fail "no %LOCALAPPDATA% or %APPDATA% in the prefix"
program_dir="$local_app_data/Programs/Kestrova"
journals="$local_app_data/kestrova"
start_menu_entry="$app_data/Microsoft/Windows/Start Menu/Programs/Kestrova.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova'
# A prefix this test used before starts clean.
rm -rf "$program_dir" "$journals" "$start_menu_entry"
wine reg delete "$uninstall_key" /f >/dev/null 2>&1 || true

install_silently() {  # install_silently EXPECTED_STATUS
  local status=0
  wine "$setup" /S >>"$work/setup.log" 2>&1 || status=$?
  ((status == $1)) || fail "the silent install ended with status $status, expected $1"
}

# --- 1. A silent install: the files, the Start menu entry, no desktop shortcut, the Uninstall key.
install_silently 0
for file in kestrova.exe kestrova-fetch.exe uninstall.exe platforms/qwindows.dll \
  translations/qtbase_ja.qm doc/guide.ja.html README-ja.txt; do
  [[ -f "$program_dir/$file" ]] || fail "the install has no $file"
done
[[ ! -e "$program_dir/tvr.ini" ]] || fail "the setup program wrote a tvr.ini"
[[ -f "$start_menu_entry" ]] || fail "no Start menu entry Kestrova"
desktop=$(folder_of USERPROFILE)/Desktop
[[ ! -e "$desktop/Kestrova.lnk" ]] || fail "a silent install made a desktop shortcut unasked"
target=$(python3 "$here/shortcut_target.py" "$start_menu_entry")
[[ "$(unix_path "$target")" == "$program_dir/kestrova.exe" ]] ||
  fail "the Start menu entry starts $target"
echo "ok: installed silently into $(windows_path "$program_dir"), Start menu entry -> $target"

registry=$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r')
value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$registry"; }
[[ "$(value DisplayName)" == Kestrova ]] || fail "DisplayName: $(value DisplayName)"
[[ "$(value DisplayVersion)" == "$version" ]] || fail "DisplayVersion: $(value DisplayVersion)"
[[ "$(value Publisher)" == Kestrova ]] || fail "Publisher: $(value Publisher)"
[[ "$(unix_path "$(value DisplayIcon | sed 's/,0$//')")" == "$program_dir/kestrova.exe" ]] ||
  fail "DisplayIcon: $(value DisplayIcon)"
[[ "$(value UninstallString)" == "\"$(windows_path "$program_dir")\\uninstall.exe\"" ]] ||
  fail "UninstallString: $(value UninstallString)"
size_kb=$(($(value EstimatedSize)))
actual_kb=$(du -sk --apparent-size "$program_dir" | cut -f1)
((size_kb > actual_kb * 9 / 10 && size_kb < actual_kb * 11 / 10)) ||
  fail "EstimatedSize $size_kb KB, the folder holds $actual_kb KB"
echo "ok: the Uninstall key names Kestrova $version, its publisher, icon, uninstaller and $size_kb KB"

# --- 2. The window from the Start menu entry's target, and a harvest through it.
"$site" --port 0 >"$work/site.log" 2>&1 &
background+=($!)
site_address() { grep -o '127\.0\.0\.1:[0-9]*' "$work/site.log" | head -n1; }
wait_for 10 site_address >/dev/null || fail "the simulated site did not start"
host=$(site_address)
output_dir="$work/出力"
mkdir -p "$output_dir"
# 代理店, 北海道; the save dialog opens in the folder remembered last.
printf '[Config]\r\nHost=%s\r\nCategory=100000000\r\nArea=1%s\r\nLastFolder=%s\r\n' \
  "$host" "$(printf '0%.0s' $(seq 46))" "$(windows_path "$output_dir")" >"$program_dir/tvr.ini"
"$expected" "$host" 0 0 >"$work/expected.csv"

visible_window() { timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
press() { xdotool windowfocus --sync "$1"; sleep 0.3; xdotool key --clearmodifiers "$2"; }
shoot() { [[ -z "$screenshots" ]] || import -window "$1" "$screenshots/$2.png"; }
window="" window_pid=""
start_window() {  # as Explorer starts a shortcut: the target, in the user's profile folder
  (cd "$(folder_of USERPROFILE)" && exec wine "$(unix_path "$target")") >>"$work/window.log" 2>&1 &
  window_pid=$!
  background+=("$window_pid")
  find_main() { window=$(visible_window '^Kestrova$'); [[ -n "$window" ]]; }
  wait_for 60 find_main || fail "the Kestrova window did not appear"
  sleep 1
}
start_window
press "$window" alt+r
dialog=""
find_dialog() { dialog=$(visible_window '^取得情報の保存先を指定してください$'); [[ -n "$dialog" ]]; }
wait_for 20 find_dialog || fail "no save dialog after Alt+R"
sleep 1
shoot "$dialog" windows-save-dialog
press "$dialog" Return  # the proposed name, in the remembered folder
csv="$output_dir/保険代理店一覧.csv"
box=""
find_box() { box=$(visible_window '^処理確認$'); [[ -n "$box" ]]; }
wait_for 90 find_box || fail "no completion question (the save dialog did not save into $output_dir?)"
press "$box" n
box_gone() { [[ -z "$(visible_window '^処理確認$')" ]]; }
wait_for 10 box_gone || fail "the completion question stayed open"
cmp -s "$work/expected.csv" "$csv" || fail "$csv is not the site's expected rows"
python3 "$here/../e2e/close_window.py" "$window"
wait_for 30 process_ended "$window_pid" || fail "kestrova.exe did not end"
grep -q "^LastFolder=" "$program_dir/tvr.ini" || fail "tvr.ini lost LastFolder"
echo "ok: the Start menu's kestrova.exe harvested into $(windows_path "$csv") with the proposed name"

# --- 3. An update: refused while Kestrova runs, then over the old files, tvr.ini and journals kept.
mkdir -p "$journals"
printf 'a journal\r\n' >"$journals/journal-test.txt"
settings=$(cat "$program_dir/tvr.ini")
start_window
install_silently 2
process_ended "$window_pid" && fail "the refused update ended the running window"
python3 "$here/../e2e/close_window.py" "$window"
wait_for 30 process_ended "$window_pid" || fail "kestrova.exe did not end"
echo "ok: the update was refused (status 2) while the window ran"
touch -d '2000-01-01' "$program_dir/kestrova.exe"
install_silently 0
[[ "$(stat -c %Y "$program_dir/kestrova.exe")" -gt 946684800 ]] || fail "the update left the old kestrova.exe"
[[ "$(cat "$program_dir/tvr.ini")" == "$settings" ]] || fail "the update changed tvr.ini"
[[ -f "$journals/journal-test.txt" ]] || fail "the update removed the journals"
echo "ok: the update replaced the program and kept tvr.ini and the journals"

# --- 4. A silent uninstall: the uninstaller copies itself away and ends; wait for its work.
printf 'a user file\r\n' >"$program_dir/メモ.txt"
wine "$program_dir/uninstall.exe" /S >>"$work/setup.log" 2>&1 || fail "the uninstaller failed to start"
uninstalled() { [[ ! -e "$program_dir/uninstall.exe" && ! -e "$program_dir/kestrova.exe" ]]; }
wait_for 60 uninstalled || fail "the silent uninstall did not remove the program"
sleep 1
left=$(cd "$program_dir" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
[[ "$left" == "./tvr.ini ./メモ.txt " ]] || fail "the uninstall left: $left"
[[ -f "$journals/journal-test.txt" ]] || fail "the uninstall removed the journals"
[[ ! -e "$start_menu_entry" ]] || fail "the uninstall left the Start menu entry"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall left the Uninstall key"
echo "ok: the silent uninstall removed the program, its entry and its key; tvr.ini, the user's file and the journals stay"

# --- 5. The uninstaller's own pages, in Japanese (Wine's Japanese locale draws the setup's
# dialogs with a Japanese face): 「設定も削除する」 ticked removes tvr.ini and the journals too.
install_silently 0
printf '[Config]\r\nArea=1\r\n' >"$program_dir/tvr.ini"
mkdir -p "$journals"
printf 'a journal\r\n' >"$journals/journal-test.txt"
LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wine "$program_dir/uninstall.exe" >>"$work/setup.log" 2>&1 &
uninstaller=""
find_uninstaller() { uninstaller=$(visible_window 'Kestrova'); [[ -n "$uninstaller" ]]; }
wait_for 30 find_uninstaller || fail "the uninstaller's window did not appear"
sleep 1
press "$uninstaller" Return  # the confirmation page: 次へ
sleep 1
eval "$(xdotool getwindowgeometry --shell "$uninstaller")"
xdotool mousemove $((X + 185)) $((Y + 163)) click 1  # the check box of 「設定も削除する」
sleep 0.5
[[ -z "$screenshots" ]] || import -window root -crop 500x362+"$X"+"$Y" "$screenshots/windows-uninstall.png"
press "$uninstaller" alt+u
wait_for 60 uninstalled || fail "the uninstall with its pages did not remove the program"
sleep 1
press "$uninstaller" Return  # 閉じる
left=$(cd "$program_dir" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
[[ "$left" == "./メモ.txt " ]] || fail "the uninstall with 「設定も削除する」 left: $left"
[[ ! -e "$journals" ]] || fail "the uninstall with 「設定も削除する」 left the journals"
echo "ok: the uninstall with 「設定も削除する」 ticked removed tvr.ini and the journals; the user's file stays"
