#!/usr/bin/env bash
# Builds Kestrova as it is shipped (a Release tree of its own, kept between runs so only changes
# are rebuilt), packs the .deb and the .tar.gz with cpack and checks them as a user receives them:
# their file lists, the .deb's Depends, the desktop entries, and the programs run from the
# unpacked packages against the simulated site on loopback.
#
#   package_test.sh --source DIR --work DIR --version X.Y.Z --site PROGRAM --expected PROGRAM
set -euo pipefail

source_dir="" work="" version="" site="" expected=""
while (($#)); do
  case "$1" in
    --source) source_dir=$2 ;;
    --work) work=$2 ;;
    --version) version=$2 ;;
    --site) site=$2 ;;
    --expected) expected=$2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift 2
done
if [[ ! -d "$source_dir" || -z "$work" || -z "$version" || ! -x "$site" || ! -x "$expected" ]]; then
  echo "usage: package_test.sh --source DIR --work DIR --version X.Y.Z --site PROGRAM --expected PROGRAM" >&2
  exit 2
fi
readonly skip=77
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate ldd; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $skip; }
done

release="$work/release"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-package-XXXXXX")
site_pid="" window_pid=""
cleanup() {
  local pid
  for pid in $site_pid $window_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "--- $* ($SECONDS s)"; }

# --- The Release tree and the packages ---
step "Release build in $release"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$source_dir" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTROVA_SANITIZE=OFF -DKESTROVA_WERROR=OFF -DKESTROVA_BUILD_TESTS=OFF \
  -DKESTROVA_BUILD_BENCH=OFF "${launcher[@]}" >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; fail "configuring the Release tree failed"; }
cmake --build "$release" -j2 >"$scratch/build.log" 2>&1 ||
  { tail -n 40 "$scratch/build.log" >&2; fail "the Release build failed"; }

step "cpack"
rm -rf "$release/package"
(cd "$release" && cpack -G "TGZ;DEB") >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb="$release/package/kestrova_${version}_${arch}.deb"
tarball="$release/package/kestrova-${version}-Linux.tar.gz"
[[ -f "$deb" ]] || fail "no $(basename "$deb"); cpack made: $(ls "$release/package")"
[[ -f "$tarball" ]] || fail "no $(basename "$tarball"); cpack made: $(ls "$release/package")"

# expect_files LIST_FILE PATTERN...: every line of LIST_FILE matches one of the shell patterns,
# and every pattern without a wildcard is a line of LIST_FILE.
expect_files() {
  local list=$1 line pattern matched
  shift
  while IFS= read -r line; do
    matched=""
    for pattern in "$@"; do
      # shellcheck disable=SC2053  # the pattern is a glob on purpose
      [[ "$line" == $pattern ]] && { matched=1; break; }
    done
    [[ -n "$matched" ]] || fail "$(basename "$list"): unexpected file $line"
  done <"$list"
  for pattern in "$@"; do
    [[ "$pattern" == *'*'* ]] && continue
    grep -qxF -- "$pattern" "$list" || fail "$(basename "$list"): $pattern is missing"
  done
}

# expect_entry FILE EXEC ICON: a valid desktop entry named Kestrova in every language.
expect_entry() {
  local file=$1 report
  [[ -f "$file" ]] || fail "no desktop entry at $file"
  report=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate $file: $report"
  [[ -z "$report" ]] || fail "desktop-file-validate has remarks on $file: $report"
  [[ "$(grep '^Name' "$file")" == "Name=Kestrova" ]] ||
    fail "$file: Name is not Kestrova alone: $(grep '^Name' "$file" | tr '\n' ' ')"
  [[ "$(grep '^Exec=' "$file")" == "Exec=$2" ]] || fail "$file: $(grep '^Exec=' "$file"), expected Exec=$2"
  [[ "$(grep '^Icon=' "$file")" == "Icon=$3" ]] || fail "$file: $(grep '^Icon=' "$file"), expected Icon=$3"
}

# --- The .deb: its files, its control fields, its desktop entry ---
step "the .deb: $(basename "$deb")"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort >"$scratch/deb-files"
opt=/opt/kestrova
expect_files "$scratch/deb-files" \
  "$opt/kestrova" "$opt/kestrova-fetch" "$opt/translations/qtbase_ja.qm" \
  "$opt/README.md" "$opt/docs/guide.en.md" "$opt/docs/guide.ja.md" "$opt/docs/screenshots/*.png" \
  /usr/share/applications/kestrova.desktop /usr/share/icons/hicolor/scalable/apps/kestrova.svg

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == kestrova ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version), expected $version"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture: $(field Architecture)"
for name in Maintainer Section Description; do
  [[ -n "$(field "$name")" ]] || fail "the .deb has no $name"
done
depends=$(field Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6dbus6 libcurl4 libxlsxwriter4 "fonts-ipafont-gothic | fonts-noto-cjk"; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends does not name $needed: $depends"
done
[[ "$depends" != *libasan* && "$depends" != *libubsan* ]] ||
  fail "the .deb was built with sanitizers: $depends"

root="$scratch/deb-root"
dpkg-deb -x "$deb" "$root"
expect_entry "$root/usr/share/applications/kestrova.desktop" "$opt/kestrova" kestrova
for program in kestrova kestrova-fetch; do
  [[ -x "$root$opt/$program" ]] || fail "$opt/$program is not executable"
  missing=$(ldd "$root$opt/$program" | grep 'not found' || true)
  [[ -z "$missing" ]] || fail "$program needs libraries this machine lacks: $missing"
done

# --- The programs from the .deb, run from where it unpacked ---
step "kestrova-fetch from the .deb"
fetch="$root$opt/kestrova-fetch"
"$fetch" --version >"$scratch/version.txt" || fail "kestrova-fetch --version failed"
grep -q "^kestrova-fetch $version" "$scratch/version.txt" ||
  fail "kestrova-fetch --version: $(cat "$scratch/version.txt")"

# The simulated site on a free loopback port (it refuses a taken one and ends).
site_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=""
for candidate in $(shuf -i 20000-29999 -n 20); do
  site_answers "$candidate" && continue
  "$site" --port "$candidate" >"$scratch/site.log" 2>&1 &
  site_pid=$!
  for _ in $(seq 50); do
    site_answers "$candidate" && { port=$candidate; break; }
    kill -0 "$site_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -n "$port" ]] && break
  kill "$site_pid" 2>/dev/null || true
  wait "$site_pid" 2>/dev/null || true
  site_pid=""
done
[[ -n "$port" ]] || fail "the simulated site found no free port: $(cat "$scratch/site.log")"

# 北海道 and 東京都, agencies and sales offices: rows from several searches.
"$fetch" --host "127.0.0.1:$port" --area 1,13 --category 01,05 --delay-ms 0 --quiet \
  --output "$scratch/harvest.csv" || fail "the harvest with the .deb's kestrova-fetch failed"
"$expected" "127.0.0.1:$port" 0,12 0,4 >"$scratch/expected.csv"
cmp -s "$scratch/expected.csv" "$scratch/harvest.csv" ||
  fail "the .deb's kestrova-fetch wrote other rows than the site holds"
echo "ok: the .deb's kestrova-fetch harvested $(($(wc -l <"$scratch/harvest.csv") - 1)) rows"

step "the window from the .deb"
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_RUNTIME_DIR="$scratch/runtime" \
  QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled: \
  "$root$opt/kestrova" >"$scratch/window.log" 2>&1 &
window_pid=$!
sleep 3
kill -0 "$window_pid" 2>/dev/null ||
  fail "the .deb's kestrova ended at start: $(cat "$scratch/window.log")"
echo "ok: the .deb's kestrova is running with its libraries and platform plugin"

# --- The .tar.gz: the portable folder ---
step "the .tar.gz: $(basename "$tarball")"
top="kestrova-${version}-Linux"
tar -tzf "$tarball" | grep -v '/$' | sort >"$scratch/tgz-files"
expect_files "$scratch/tgz-files" \
  "$top/kestrova" "$top/kestrova-fetch" "$top/translations/qtbase_ja.qm" \
  "$top/README.md" "$top/docs/guide.en.md" "$top/docs/guide.ja.md" "$top/docs/screenshots/*.png" \
  "$top/DEPENDENCIES.txt" "$top/add-to-menu" \
  "$top/share/applications/kestrova.desktop" "$top/share/icons/hicolor/scalable/apps/kestrova.svg"
# Unpacked where a user may well put it: a path with a space.
unpacked="$scratch/my folder"
mkdir -p "$unpacked"
tar -xzf "$tarball" -C "$unpacked"
folder="$unpacked/$top"
for package in libqt6widgets6 libqt6dbus6 libcurl4 libxlsxwriter4 fonts-ipafont-gothic; do
  grep -qw "$package" "$folder/DEPENDENCIES.txt" || fail "DEPENDENCIES.txt does not name $package"
done
expect_entry "$folder/share/applications/kestrova.desktop" kestrova kestrova
XDG_DATA_HOME="$scratch/data" "$folder/add-to-menu" >/dev/null || fail "add-to-menu failed"
expect_entry "$scratch/data/applications/kestrova.desktop" "\"$folder/kestrova\"" \
  "$folder/share/icons/hicolor/scalable/apps/kestrova.svg"
"$folder/kestrova-fetch" --version >/dev/null || fail "the folder's kestrova-fetch does not run"
echo "ok: the portable folder and its menu entry"

# --- cmake --install into a chosen folder: the entry names that folder ---
step "cmake --install"
prefix="$scratch/Install Here/Kestrova"
cmake --install "$release" --prefix "$prefix" >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
expect_entry "$prefix/share/applications/kestrova.desktop" "\"$prefix/kestrova\"" \
  "$prefix/share/icons/hicolor/scalable/apps/kestrova.svg"
[[ -f "$prefix/share/icons/hicolor/scalable/apps/kestrova.svg" ]] || fail "no icon in $prefix"
echo "ok: the installed folder's entry starts $prefix/kestrova"
step "done"
