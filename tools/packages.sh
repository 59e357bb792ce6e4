# Debian 12 packages Kestrova needs, and a helper that installs only the missing ones.
# Sourced by tools/test and tools/demo.

# help2man makes kestrova-fetch's manual page, cmark-gfm the HTML user guides.
BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n
  libcurl4-openssl-dev libxlsxwriter-dev zlib1g-dev libexpat1-dev
  fonts-ipafont-gothic
  dpkg-dev file
  help2man cmark-gfm
)

TEST_PACKAGES=(
  "${BUILD_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  clang-format clang libclang-rt-14-dev libfuzzer-14-dev
  dbus xvfb xdotool x11-utils imagemagick iproute2 graphviz
  desktop-file-utils ccache lintian man-db xdg-utils
  g++-mingw-w64-x86-64-posix wine64 wine bsdutils nsis
  python3 python3-requests python3-bs4 python3-lxml
  python3-openpyxl libreoffice-calc-nogui
)

# The Windows cross build (tools/windows-build) and its tests under Wine; nsis makes the setup
# program.
WINDOWS_PACKAGES=(
  cmake ninja-build g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libgtest-dev wine64 wine bsdutils
  python3 cmark-gfm nsis
)

# tools/windows-deps: Qt, libxlsxwriter and libcurl for Windows, built from Debian's source
# packages with the host's Qt tools (moc, rcc, uic) of the same version; libcurl needs nothing
# beyond the cross compiler (Schannel and the sockets are Windows' own).
WINDOWS_DEPS_PACKAGES=(
  cmake ninja-build g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  qt6-base-dev qt6-base-dev-tools dpkg-dev patch xz-utils python3
)

# tools/render-icon: the window's icon and kestrova.exe's, drawn from the SVG.
ICON_PACKAGES=(librsvg2-bin imagemagick)

DEMO_PACKAGES=(
  "${BUILD_PACKAGES[@]}"
  libcpp-httplib-dev xdg-utils
)

ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Microsoft's Open XML SDK validator, which the workbook tests run: npm's @ooxml-tools/validate at
# the versions tools/ooxml-validate/package-lock.json pins, installed once per user (no install
# scripts run). A failed install is told; the tests that need it then say it is missing.
OOXML_VALIDATE_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/kestrova/ooxml-validate"
OOXML_VALIDATE="$OOXML_VALIDATE_DIR/node_modules/.bin/ooxml-validate"

ensure_ooxml_validate() {
  local lock=tools/ooxml-validate/package-lock.json
  if [ -x "$OOXML_VALIDATE" ] && cmp -s "$lock" "$OOXML_VALIDATE_DIR/package-lock.json"; then
    return 0
  fi
  echo "Installing the Open XML validator from npm into $OOXML_VALIDATE_DIR"
  mkdir -p "$OOXML_VALIDATE_DIR"
  cp tools/ooxml-validate/package.json "$lock" "$OOXML_VALIDATE_DIR/"
  if ! npm ci --prefix "$OOXML_VALIDATE_DIR" --ignore-scripts --no-audit --no-fund --silent; then
    echo "Could not install the Open XML validator: the workbook tests will fail on it." >&2
    rm -f "$OOXML_VALIDATE_DIR/package-lock.json"
  fi
}
