#!/usr/bin/env bash
# package_contents.sh BUILD_DIR EXPECTED_LIST...: packs the Windows build's .zip with CPack and
# compares the files it holds (below its top folder) with the lists' paths, one a line.
set -euo pipefail
build=$1
shift
rm -rf "$build/package"
(cd "$build" && cpack -G ZIP >/dev/null)
shopt -s nullglob
zips=("$build"/package/*.zip)
if ((${#zips[@]} != 1)); then
  echo "expected one .zip in $build/package, found ${#zips[@]}" >&2
  exit 1
fi
echo "${zips[0]}"
actual=$(python3 -c '
import sys, zipfile
names = [n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith("/")]
print("\n".join(sorted(n.split("/", 1)[1] for n in names)))' "${zips[0]}")
diff <(cat "$@" | LC_ALL=C sort) <(echo "$actual")
echo "the package holds the expected files"
