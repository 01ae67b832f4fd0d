#!/usr/bin/env bash
# The setup Windows users have, under Wine: the release zip's batch files
# started with "cmd /c" from a folder other than the .exe's, and, in real
# console windows on a virtual display (Xvfb): a run started through a
# batch file waits for Enter only when what it printed is in the window
# (not when it went to a file, nor once a viewer shows the preview), and
# what the window shows of standard output and of a record in the system's
# code page is readable and wrapped at spaces.
# usage: batch_and_console.sh ZIP [HELPERS]   (HELPERS: the folder of the
# test helpers console_screen.exe; WINEPREFIX and a running wineserver are
# the caller's)
set -euo pipefail
# Never the user's own prefix.
: "${WINEPREFIX:?set WINEPREFIX to a prefix under build/}"
zip="$(realpath "$1")"
helpers="$(realpath "${2:-$(dirname "$1")}")"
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
lacks() { ! grep -q "$1" "$2"; }  # TEXT FILE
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

  # Enter, typed as a user would into the focused console window, again
  # until the run RUN ends: the window may take a moment to appear and
  # take the focus. Sets `status` to its exit code.
  enter_until_done() {  # RUN WINDOW-TITLE
    local run="$1" title="$2" windows
    status=0
    for _ in $(seq 20); do
      kill -0 "$run" 2>/dev/null || break
      windows="$(xdotool search --onlyvisible --name "$title" 2>/dev/null || true)"
      [ -n "$windows" ] || windows="$(xdotool search --onlyvisible --name '' 2>/dev/null || true)"
      for window in $windows; do
        xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
        xdotool key --window "$window" Return >/dev/null 2>&1 || true
      done
      sleep 0.5
    done
    kill -0 "$run" 2>/dev/null && kill "$run"
    wait "$run" || status=$?
  }
  # Started with "start /wait", as the application starts a batch file:
  # must still be running after three seconds, and end with EXPECTED once
  # Enter is typed.
  expect_waits() {  # NAME BATCH EXPECTED
    local run
    wine start /wait "$2" </dev/null >/dev/null 2>&1 &
    run=$!
    sleep 3
    check "$1 waits for Enter" kill -0 "$run"
    enter_until_done "$run" "${2%.bat}"
    check "and ends with exit $3 once Enter is typed (it ended with $status)" \
      test "$status" = "$3"
  }
  # Must end within three seconds with EXPECTED.
  expect_ends_at_once() {  # NAME BATCH EXPECTED
    local started
    started=$(date +%s)
    status=0
    timeout 20 wine start /wait "$2" </dev/null >/dev/null 2>&1 || status=$?
    check "$1 ends at once (exit $status)" \
      test "$status" = "$3" -a $(($(date +%s) - started)) -lt 3
  }

  printf '%s' "$sample" >jwc_temp.txt
  expect_waits "a failure through a batch file" bad.bat 2
  expect_ends_at_once "a success through a batch file" good.bat 0

  # What must be read went to a file: no window waits, and the prompt is
  # never written into the file.
  printf '@echo off\r\n"%s\\gradbands.exe" n0 2>>errors.log\r\n' "$app" >logged.bat
  rm -f errors.log
  expect_ends_at_once "a failure logged with 2>>errors.log" logged.bat 2
  check "and the log holds the message" \
    grep -q 'band count must be at least 1' errors.log
  check "and not the prompt" lacks 'Press Enter' errors.log
  printf '@echo off\r\n"%s\\gradbands.exe" --preview p.svg n3 >summary.log\r\n' "$app" >summary.bat
  printf '%s' "$sample" >jwc_temp.txt
  expect_ends_at_once "a preview whose summary goes to a file" summary.bat 0
  check "and the file holds the summary" grep -q 'picture in "p.svg"' summary.log
  check "and not the prompt" lacks 'Press Enter' summary.log
  # The summary in the window and only the errors logged: it waits, with
  # the prompt in the window too.
  printf '@echo off\r\n"%s\\gradbands.exe" --preview p.svg n3 2>>errors.log\r\n' "$app" >shown.bat
  rm -f errors.log
  printf '%s' "$sample" >jwc_temp.txt
  expect_waits "a preview in the window with its errors logged" shown.bat 0
  check "and the log holds no prompt" lacks 'Press Enter' errors.log

  # --show: once a viewer shows the picture nothing waits; the summary
  # stays in the window only when no viewer could be started. The viewer
  # registered for .svg here copies the picture it is given.
  register_viewer() {  # COMMAND
    local key
    for key in 'HKCU\Software\Classes' 'HKLM\Software\Classes'; do
      wine reg add "$key\.svg" /ve /d gradbands.test.svg /f >/dev/null 2>&1
      wine reg add "$key\gradbands.test.svg\shell\open\command" /ve /d "$1" /f >/dev/null 2>&1
    done
  }
  here="$(winepath -w "$PWD")"
  printf '@echo off\r\ncall "%s\\gradbands-preview.bat" n3\r\n' "$app" >show.bat
  register_viewer "cmd.exe /c copy \"%1\" \"$here\\viewed.svg\""
  rm -f viewed.svg
  printf '%s' "$sample" >jwc_temp.txt
  expect_ends_at_once "gradbands-preview.bat with a viewer" show.bat 0
  for _ in $(seq 20); do [ -s viewed.svg ] && break; sleep 0.5; done
  check "and the viewer was given the picture" grep -q '</svg>' viewed.svg
  register_viewer "C:\\no such folder\\viewer.exe \"%1\""
  expect_waits "gradbands-preview.bat without a viewer" show.bat 0

  # What a console window 80 columns wide shows: standard output as wide
  # characters, broken at spaces into lines of at most 79 columns, the
  # same words as when redirected; a record in the system's code page
  # (932 here, through the locale Wine is started in, in a folder of ASCII
  # name: Wine reads the host's names in that locale's charset, and the
  # locale need not be installed) decoded.
  screen="$helpers/console_screen.exe"
  if [ ! -e "$screen" ]; then
    echo "skipped: what the console shows needs $screen"
  else
    mkdir "$work/図面 テスト フォルダ"
    cd "$work/図面 テスト フォルダ"
    printf '%s' "$sample" >jwc_temp.txt
    words() { tr -d '\r' <"$1" | tr -s ' \n' '  '; }
    widest() { LC_ALL=C.UTF-8 wc -L <"$1"; }
    for args in '--preview "プレビュー テスト 図面.svg" n25 s255 h30.5' '--help'; do
      eval "set -- $args"
      wine "$screen" screen.txt 80 \
        "\"$app\\gradbands.exe\" $args" </dev/null >/dev/null 2>&1 || true
      wine "$app\\gradbands.exe" "$@" </dev/null >redirected.txt 2>/dev/null || true
      check "$1 in an 80-column console: the words as redirected" \
        test "$(words screen.txt)" = "$(words redirected.txt)"
      check "and lines of at most 79 columns ($(widest screen.txt))" \
        test "$(widest screen.txt)" -le 79
    done
    wine "$screen" screen.txt 80 "\"$app\\gradbands.exe\" --preview 図.svg" \
      </dev/null >/dev/null 2>&1 || true
    check "the preview's name is shown as it is" \
      grep -q 'picture in "図.svg"' screen.txt
    cd "$work/drawing"
    printf ' \x90\x7d\x96\xca 1 2 3\r\n' >jwc_temp.txt
    LC_ALL=ja_JP.UTF-8 wine "$screen" screen.txt 80 \
      "\"$app\\gradbands.exe\"" </dev/null >/dev/null 2>&1 || true
    check "a record in code page 932 is shown decoded" \
      grep -q 'field 1 "図面"' screen.txt
  fi
fi
echo "batch files and console: $failures failed"
[ "$failures" = 0 ]
