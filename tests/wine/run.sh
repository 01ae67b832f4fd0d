#!/usr/bin/env bash
# Builds the Windows .exe and the Linux test programs, then runs the
# end-to-end tests against the .exe under Wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
export WINEDEBUG=-all
cmake --preset windows >/dev/null
cmake --build --preset windows
bash tests/windows/check_imports.sh build/windows/gradbands.exe
cmake --preset release >/dev/null
cmake --build --preset release
# Wine's first start creates its prefix and talks about it; do that here,
# and keep one server up so that every test starts quickly.
# Started with its output closed: a server holding our stdout would keep a
# pipe reading this script open after it ends.
wineserver -p </dev/null >/dev/null 2>&1 || true  # fails if one runs already
wineboot -i </dev/null >/dev/null 2>&1
trap 'wineserver -k || true' EXIT
ctest --preset wine "$@"
echo "== skipped under Wine, and why:"
ctest --preset wine -V -R '^(Faults\.|OddInputs\.Huge)' 2>&1 |
  grep -E "^[0-9]+: .*not for the Windows build" | sed 's/^[0-9]*: *//' | sort -u
