# Sourced by the tests that drive the real kestrova.exe under Wine on Xvfb (window_wine_e2e.sh,
# installer_wine.sh): their shared arguments, and the skip where this machine cannot run them.
#
#   wine_e2e_arguments SCRIPT ARG...  sets windows_build, site, expected, prefix and screenshots
#                                     (made when named); a usage error ends the script with 2
#   wine_e2e_requires TOOL...         ends the script as skipped (77) when a tool is missing or
#                                     the Windows build has no kestrova.exe
wine_e2e_arguments() {
  local script=$1
  shift
  windows_build="" site="" expected="" prefix="" screenshots=""
  while (($#)); do
    case "$1" in
      --windows-build) windows_build=$2 ;;
      --site) site=$2 ;;
      --expected) expected=$2 ;;
      --wine-prefix) prefix=$2 ;;
      --screenshots) screenshots=$2 ;;
      *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
    shift 2
  done
  if [[ ! -d "$windows_build" || ! -x "$site" || ! -x "$expected" || -z "$prefix" ]]; then
    echo "usage: $script --windows-build DIR --site PROGRAM --expected PROGRAM" \
      "--wine-prefix DIR [--screenshots DIR]" >&2
    exit 2
  fi
  [[ -z "$screenshots" ]] || mkdir -p "$screenshots"
}

wine_e2e_requires() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  if [[ ! -f "$windows_build/app/kestrova.exe" ]]; then
    echo "SKIP: the Windows build has no kestrova.exe (Qt for Windows is missing: tools/windows-deps)"
    exit 77
  fi
}
