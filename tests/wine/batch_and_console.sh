#!/usr/bin/env bash
# The setup Windows users have, under Wine: the release zip's batch files
# started with "cmd /c" from a folder other than the .exe's, and, in a real
# console window on a virtual display (Xvfb), a failing run started through
# a batch file that waits for Enter while a successful one ends at once.
# usage: batch_and_console.sh ZIP   (WINEPREFIX and a running wineserver
# are the caller's)
set -euo pipefail
# Never the user's own prefix.
: "${WINEPREFIX:?set WINEPREFIX to a prefix under build/}"
zip="$(realpath "$1")"
work="$(mktemp -d)"
display_pid=""
cleanup() {
  [ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/app" "$work/drawing"
(cd "$work/app" && cmake -E tar xf "$zip")
app="$(winepath -w "$work/app")"
cd "$work/drawing"
failures=0
check() {  # NAME CONDITION...
  local name="$1"
  shift
  if "$@"; then echo "ok: $name"; else echo "FAILED: $name"; failures=$((failures + 1)); fi
}
sample=$' 0 0 100 0\r\n'

# gradbands.bat from the drawing's folder, settings passed on, exit code too.
printf '%s' "$sample" >jwc_temp.txt
status=0
wine cmd /c "$app\\gradbands.bat" n3 h30 </dev/null >out.txt 2>&1 || status=$?
check "gradbands.bat rewrites from another folder" \
  test "$status" = 0 -a "$(grep -c '^lc10' jwc_temp.txt)" = 3
status=0
wine cmd /c "$app\\gradbands.bat" n0 </dev/null >out.txt 2>&1 || status=$?
check "gradbands.bat passes the exit code on" test "$status" = 2
check "and the message" grep -q 'band count must be at least 1' out.txt

# gradbands-preview.bat: the picture in %TEMP%, the file left alone.
printf '%s' "$sample" >jwc_temp.txt
status=0
wine cmd /c "$app\\gradbands-preview.bat" n4 </dev/null >out.txt 2>&1 || status=$?
temp="$(winepath -u "$(wine cmd /c echo %TEMP% </dev/null | tr -d '\r')")"
check "gradbands-preview.bat writes the picture into TEMP" \
  test "$status" = 0 -a -s "$temp/gradbands-preview.svg"
check "and says what a run would do" grep -q '1 line record -> 4 bands each' out.txt
printf '%s' "$sample" >expected.txt
check "and leaves the exchange file" cmp -s jwc_temp.txt expected.txt

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "skipped: the real console test needs Xvfb and xdotool"
else
  for number in $(seq 90 99); do
    [ -e "/tmp/.X$number-lock" ] || break
  done
  Xvfb ":$number" -screen 0 1024x768x24 >/dev/null 2>&1 &
  display_pid=$!
  export DISPLAY=":$number"
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$number" ] && break
    sleep 0.2
  done
  # A desktop that the tests before started without a display stays up with
  # the server and leaves every console without a window: start this
  # prefix's server again, under the virtual display.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p </dev/null >/dev/null 2>&1 || true
  printf '@echo off\r\n"%s\\gradbands.exe" n0\r\n' "$app" >bad.bat
  printf '@echo off\r\n"%s\\gradbands.exe" n3\r\n' "$app" >good.bat
  # Wine's first console window of a new prefix comes up slowly, after the
  # program has looked for it: one run first, unchecked, to set it up.
  printf '%s' "$sample" >jwc_temp.txt
  timeout 60 wine start /wait good.bat </dev/null >/dev/null 2>&1 || true
  printf '%s' "$sample" >jwc_temp.txt
  wine start /wait bad.bat </dev/null >/dev/null 2>&1 &
  run=$!
  sleep 3
  check "a failure through a batch file waits for Enter" kill -0 "$run"
  # Enter, typed as a user would into the focused console window, again
  # until the run ends: the window may take a moment to appear and take
  # the focus.
  status=0
  for _ in $(seq 20); do
    kill -0 "$run" 2>/dev/null || break
    windows="$(xdotool search --onlyvisible --name 'bad' 2>/dev/null || true)"
    [ -n "$windows" ] || windows="$(xdotool search --onlyvisible --name '' 2>/dev/null || true)"
    for window in $windows; do
      xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
      xdotool key --window "$window" Return >/dev/null 2>&1 || true
    done
    sleep 0.5
  done
  kill -0 "$run" 2>/dev/null && kill "$run"
  wait "$run" || status=$?
  check "and ends with exit 2 once Enter is typed (it ended with $status)" \
    test "$status" = 2
  started=$(date +%s)
  status=0
  timeout 20 wine start /wait good.bat </dev/null >/dev/null 2>&1 || status=$?
  check "a success through a batch file ends at once" \
    test "$status" = 0 -a $(($(date +%s) - started)) -lt 3
fi
echo "batch files and console: $failures failed"
[ "$failures" = 0 ]
