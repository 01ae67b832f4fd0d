#!/usr/bin/env bash
# Builds the Windows .exe, its release zip and the Linux test programs,
# checks the zip, then runs the end-to-end tests against the .exe under
# Wine, in a Wine prefix of its own under build/ so that the user's own
# prefix and its server are never touched.
set -euo pipefail
cd "$(dirname "$0")/../.."
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build/wine-prefix"
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installers
cmake --workflow --preset windows-release >/dev/null
bash tests/windows/check_imports.sh build/windows/gradbands.exe
version="$(sed -n 's/^project(gradbands VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
bash tests/windows/check_package.sh "build/windows/gradbands-$version-win64.zip" "$version"
cmake --preset release >/dev/null
cmake --build --preset release
# Wine's first start creates the prefix and talks about it; do that here,
# and keep this prefix's server up so that every test starts quickly.
# Started with its output closed: a server holding our stdout would keep a
# pipe reading this script open after it ends.
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || true  # fails if one runs already
wineboot -i </dev/null >/dev/null 2>&1
# -k stops the server of WINEPREFIX only.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# One run, verbose into a log: the summary and the reasons for the skips
# are read from it.
log=build/wine-tests.log
status=0
ctest --preset wine -V "$@" >"$log" 2>&1 || status=$?
sed -n '/tests passed, /,$p' "$log"
if [ "$status" -ne 0 ]; then
  echo "== failures (the whole output is in $log):"
  for n in $(sed -n 's/^[[:space:]]*\([0-9][0-9]*\) - .*(Failed)$/\1/p' "$log"); do
    grep -E "^$n: " "$log" | head -60
  done
fi
echo "== the batch files, and a real console window"
bash tests/wine/batch_and_console.sh "build/windows/gradbands-$version-win64.zip" build/windows ||
  status=1
echo "== skipped under Wine, and why:"
grep -E "^[0-9]+: .*not for the Windows build" "$log" | sed 's/^[0-9]*: *//' | sort -u
exit "$status"
