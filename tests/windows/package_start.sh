#!/usr/bin/env bash
# package_start.sh BUILD_DIR WINE_PREFIX: unpacks the Windows .zip that package_contents.sh made
# into a folder with a Japanese name and starts its kestrova.exe under Wine on Xvfb, as a user
# double-clicks it: the window must come up and close with status 0, every DLL it loads must come
# from the package, and every DLL in the package must be loaded (nothing missing, nothing more).
set -euo pipefail
build=$1
export WINEPREFIX=$2 WINEDEBUG=-all,+loaddll WINEDLLOVERRIDES="mscoree,mshtml="
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_display.sh"
readonly skip=77
for tool in wine wineserver Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $skip; }
done
shopt -s nullglob
zips=("$build"/package/*.zip)
((${#zips[@]} == 1)) || { echo "expected one .zip in $build/package, found ${#zips[@]}" >&2; exit 1; }

source "$here/../support/e2e_helpers.sh"
e2e_begin package-start
e2e_before_cleanup() { wineserver -k 2>/dev/null || true; }

unpacked="$work/ダウンロード 先"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "${zips[0]}" "$unpacked"
folders=("$unpacked"/*/)
((${#folders[@]} == 1)) || fail "the .zip does not hold one top folder"
program_dir=${folders[0]%/}
top=$(basename "$program_dir")

start_wine_display "$work" || fail "no display"
background+=("$wine_display_pid")

(cd "$program_dir" && exec wine ./kestrova.exe) >"$work/window.log" 2>&1 &
window_pid=$!
background+=("$window_pid")
window=""
find_window() { window=$(timeout 5 xdotool search --onlyvisible --name '^Kestrova$' 2>/dev/null | head -n1); [[ -n "$window" ]]; }
wait_for 60 find_window || fail "the window of the unpacked kestrova.exe did not appear"
sleep 1
python3 "$here/../e2e/close_window.py" "$window"
wait_for 30 process_ended "$window_pid" || fail "kestrova.exe did not end after the close request"
status=0
wait "$window_pid" || status=$?
((status == 0)) || fail "kestrova.exe exited with status $status"

# Wine names each DLL it loads, with doubled backslashes: "native" ones are files, and each must
# be the package's.
mapfile -t loaded < <(sed -n 's/.*Loaded L"\(.*\)" at [0-9A-Fa-f]*: native$/\1/p' "$work/window.log" |
  sed 's|\\\\|/|g')
((${#loaded[@]} > 0)) || fail "Wine named no DLL that kestrova.exe loaded"
for path in "${loaded[@]}"; do
  [[ "$path" == *"/$top/"* ]] || fail "kestrova.exe loaded a DLL from outside the package: $path"
done
while IFS= read -r dll; do
  relative=${dll#"$program_dir"/}
  printf '%s\n' "${loaded[@]}" | grep -qiF -- "/$top/$relative" ||
    fail "the package's $relative was never loaded (not needed?)"
done < <(find "$program_dir" -iname '*.dll')
echo "the unpacked kestrova.exe started and closed; it loaded every DLL of the package, and only those"
