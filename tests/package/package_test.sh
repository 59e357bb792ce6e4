#!/usr/bin/env bash
# Builds Kestrova as it is shipped (a Release tree of its own, kept between runs so only changes
# are rebuilt), packs the two .debs and the .tar.gz with cpack and checks them as a user receives
# them: their file lists, the /usr/bin links, the copyright files, changelogs and manual page,
# lintian's verdict, each .deb's Depends (the command's names no Qt and no font), the HTML guides
# with their pictures, the desktop entries, and the programs run from the unpacked packages
# against the simulated site on loopback.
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
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate ldd lintian man help2man cmark-gfm; do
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
fetch_deb="$release/package/kestrova-fetch_${version}_${arch}.deb"
tarball="$release/package/kestrova-${version}-Linux.tar.gz"
for made in "$deb" "$fetch_deb"; do
  [[ -f "$made" ]] || fail "no $(basename "$made"); cpack made: $(ls "$release/package")"
done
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

# expect_guides FOLDER: both HTML guides, each in its language, and every picture they show.
expect_guides() {
  local folder=$1 language page picture
  for language in ja en; do
    page="$folder/guide.$language.html"
    [[ -f "$page" ]] || fail "no $page"
    grep -q "<html lang=\"$language\">" "$page" || fail "$page does not say its language"
    grep -q '<table>' "$page" || fail "$page has no table: the table extension was not used"
    grep -q '\.md"' "$page" && fail "$page links a Markdown file"
    for picture in $(grep -o '<img src="[^"]*"' "$page" | sed 's/<img src="//; s/"$//'); do
      [[ -f "$folder/$picture" ]] || fail "$page shows $picture, which is not installed"
    done
    grep -q '<img src="screenshots/' "$page" || fail "$page shows no picture"
  done
}

# expect_link ROOT LINK TARGET: an installed symbolic link naming TARGET.
expect_link() {
  [[ -L "$1$2" ]] || fail "$2 is not a symbolic link"
  [[ "$(readlink "$1$2")" == "$3" ]] || fail "$2 points at $(readlink "$1$2"), expected $3"
}

# expect_debian_docs ROOT PACKAGE: the copyright file in the machine-readable format with
# Kestrova's own paragraph, and the changelog whose newest entry is this version.
expect_debian_docs() {
  local doc="$1/usr/share/doc/$2"
  [[ "$(head -n 1 "$doc/copyright")" == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "$doc/copyright is not in the machine-readable format"
  grep -qx 'Files: \*' "$doc/copyright" || fail "$doc/copyright has no paragraph for all files"
  grep -qx 'Copyright: .* Kestrova developers' "$doc/copyright" || fail "$doc/copyright has no copyright line"
  [[ "$(gzip -dc "$doc/changelog.gz" | head -n 1)" == "kestrova ($version) "* ]] ||
    fail "$doc/changelog.gz does not start with version $version"
}

# --- The .debs: their files, links, Debian files, control fields, desktop entry ---
step "the .debs: $(basename "$deb"), $(basename "$fetch_deb")"
list_deb() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort; }
list_deb "$deb" >"$scratch/deb-files"
list_deb "$fetch_deb" >"$scratch/fetch-deb-files"
opt=/opt/kestrova
expect_files "$scratch/deb-files" \
  "$opt/kestrova" "$opt/translations/qtbase_ja.qm" "$opt/README.md" \
  "$opt/doc/guide.en.html" "$opt/doc/guide.ja.html" "$opt/doc/screenshots/*.png" \
  /usr/bin/kestrova /usr/share/doc/kestrova/copyright /usr/share/doc/kestrova/changelog.gz \
  /usr/share/lintian/overrides/kestrova /usr/share/man/man1/kestrova.1.gz \
  /usr/share/applications/kestrova.desktop /usr/share/icons/hicolor/scalable/apps/kestrova.svg
expect_files "$scratch/fetch-deb-files" \
  "$opt/kestrova-fetch" /usr/bin/kestrova-fetch \
  /usr/share/doc/kestrova-fetch/copyright /usr/share/doc/kestrova-fetch/changelog.gz \
  /usr/share/man/man1/kestrova-fetch.1.gz /usr/share/lintian/overrides/kestrova-fetch

field() { dpkg-deb -f "$1" "$2"; }
for made in "$deb" "$fetch_deb"; do
  [[ "$(field "$made" Version)" == "$version" ]] || fail "$(basename "$made"): Version $(field "$made" Version)"
  [[ "$(field "$made" Architecture)" == "$arch" ]] || fail "$(basename "$made"): Architecture $(field "$made" Architecture)"
  for name in Maintainer Section Description; do
    [[ -n "$(field "$made" "$name")" ]] || fail "$(basename "$made") has no $name"
  done
  [[ "$(field "$made" Depends)" != *libasan* && "$(field "$made" Depends)" != *libubsan* ]] ||
    fail "$(basename "$made") was built with sanitizers: $(field "$made" Depends)"
done
[[ "$(field "$deb" Package)" == kestrova ]] || fail "Package: $(field "$deb" Package)"
[[ "$(field "$fetch_deb" Package)" == kestrova-fetch ]] || fail "Package: $(field "$fetch_deb" Package)"
depends=$(field "$deb" Depends)
fetch_depends=$(field "$fetch_deb" Depends)
echo "kestrova Depends: $depends"
echo "kestrova-fetch Depends: $fetch_depends"
for needed in "kestrova-fetch (= $version)" libqt6widgets6 libqt6dbus6 libcurl4 libxlsxwriter4 \
  "fonts-ipafont-gothic | fonts-noto-cjk"; do
  [[ "$depends" == *"$needed"* ]] || fail "kestrova's Depends does not name $needed: $depends"
done
# The command for servers: its libraries, and nothing of the desktop.
for needed in libcurl4 libxlsxwriter4; do
  [[ "$fetch_depends" == *"$needed"* ]] || fail "kestrova-fetch's Depends does not name $needed: $fetch_depends"
done
for unwanted in libqt6 fonts- xdg-utils kestrova; do
  [[ "$fetch_depends $(field "$fetch_deb" Recommends)" != *"$unwanted"* ]] ||
    fail "kestrova-fetch's Depends or Recommends name $unwanted: $fetch_depends"
done

root="$scratch/deb-root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$fetch_deb" "$root"
expect_link "$root" /usr/bin/kestrova "$opt/kestrova"
expect_link "$root" /usr/bin/kestrova-fetch "$opt/kestrova-fetch"
expect_debian_docs "$root" kestrova
expect_debian_docs "$root" kestrova-fetch
for notice in "LGPL-3" "IPA-1" "OFL-1.1" "License: curl" "License: BSD-2-Clause"; do
  grep -q -- "$notice" "$root/usr/share/doc/kestrova/copyright" ||
    fail "kestrova's copyright file has no $notice notice"
done
grep -q -e Qt -e IPA "$root/usr/share/doc/kestrova-fetch/copyright" &&
  fail "kestrova-fetch's copyright file names Qt or the font, which it does not use"
expect_guides "$root$opt/doc"
expect_entry "$root/usr/share/applications/kestrova.desktop" "$opt/kestrova" kestrova
for program in kestrova kestrova-fetch; do
  [[ -x "$root$opt/$program" ]] || fail "$opt/$program is not executable"
  missing=$(ldd "$root$opt/$program" | grep 'not found' || true)
  [[ -z "$missing" ]] || fail "$program needs libraries this machine lacks: $missing"
done
[[ -z "$(ldd "$root$opt/kestrova-fetch" | grep -i qt || true)" ]] || fail "kestrova-fetch links Qt"

# The manual pages: read by man without a warning, each with its NAME line, and every user's
# (nothing of the machine that built them: its folders, its settings). kestrova-fetch's is made
# from its help; kestrova's is written by hand, so it must name every option its --help lists.
check_manual() {  # the page, then texts it must mention besides the version and tvr.ini's place
  local page=$1 name text expected_text
  name=$(basename "$page" .1.gz)
  shift
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$scratch/man-warnings") ||
    fail "man cannot show $name's manual page: $(cat "$scratch/man-warnings")"
  [[ ! -s "$scratch/man-warnings" ]] || fail "man warns about $name's manual page: $(cat "$scratch/man-warnings")"
  gzip -dc "$page" | grep -q "^$name \\\\- [a-z]" || fail "$name's manual page has no NAME line"
  for expected_text in "$@" "$version" "tvr.ini" ".config/kestrova"; do
    [[ "$text" == *"$expected_text"* ]] || fail "$name's manual page does not mention $expected_text"
  done
  [[ "$text" != *"$source_dir"* && "$text" != *"$work"* && "$text" != *"does not exist"* ]] ||
    fail "$name's manual page tells of the build machine: $(grep -n -e "$work" -e "does not exist" <<<"$text")"
}
check_manual "$root/usr/share/man/man1/kestrova-fetch.1.gz" --output --host
mapfile -t window_options < <(ASAN_OPTIONS=detect_leaks=0 "$root$opt/kestrova" --help |
  grep -E '^  -' | grep -o -E -- '--?[A-Za-z][a-z-]*')
((${#window_options[@]} >= 4)) || fail "kestrova --help lists no options: ${window_options[*]}"
check_manual "$root/usr/share/man/man1/kestrova.1.gz" "${window_options[@]}"

# lintian: no error in either package (the /opt layout is declared in an override).
for made in "$deb" "$fetch_deb"; do
  lintian --fail-on error --tag-display-limit 0 "$made" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log" >&2; fail "lintian finds errors in $(basename "$made")"; }
  echo "lintian $(basename "$made"): $(grep -c '^[WI]:' "$scratch/lintian.log") warnings and notes"
  sed 's/^/  /' "$scratch/lintian.log"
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
HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_STATE_HOME="$scratch/home/.local/state" XDG_RUNTIME_DIR="$scratch/runtime" \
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
  "$top/kestrova" "$top/kestrova-fetch" "$top/translations/qtbase_ja.qm" "$top/README.md" \
  "$top/doc/guide.en.html" "$top/doc/guide.ja.html" "$top/doc/screenshots/*.png" \
  "$top/DEPENDENCIES.txt" "$top/add-to-menu" \
  "$top/share/applications/kestrova.desktop" "$top/share/icons/hicolor/scalable/apps/kestrova.svg"
# Unpacked where a user may well put it: a path with a space.
unpacked="$scratch/my folder"
mkdir -p "$unpacked"
tar -xzf "$tarball" -C "$unpacked"
folder="$unpacked/$top"
expect_guides "$folder/doc"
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
