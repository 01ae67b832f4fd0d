#!/usr/bin/env bash
# The preview as users see it: rendered by headless Chromium, a small
# drawing (the bundled sample) and one of 100,000 records, each checked for
# the colours of a known segment's first and last band at their places in
# the screenshot, and for the time the browser took; and drawings whose
# bands are drawn as polygons and, repeated past 20,000 bands, painted,
# checked for the same colours in both, thick bands and thin, and for no
# seam between bands, and as librsvg draws them where it is installed.
# usage: render.sh GRADBANDS SAMPLE   (exit 77, skipped, without chromium)
set -euo pipefail
exe="$(realpath "$1")"
sample="$(realpath "$2")"
browser="$(command -v chromium || command -v chromium-browser || true)"
if [ -z "$browser" ]; then
  echo "skipped: no chromium on the PATH"
  exit 77
fi
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
check() {  # NAME CONDITION...
  local name="$1"
  shift
  if "$@"; then echo "ok: $name"; else echo "FAILED: $name"; failures=$((failures + 1)); fi
}

# A screenshot of FILE.svg at its own size into FILE.png; prints seconds.
render() {
  local svg="$1" width height flags=()
  width="$(grep -o -m1 '<svg[^>]* width="[0-9.]*"' "$svg" | sed 's/.* width="\([0-9.]*\)"/\1/')"
  height="$(grep -o -m1 '<svg[^>]* height="[0-9.]*"' "$svg" | sed 's/.* height="\([0-9.]*\)"/\1/')"
  # Chromium refuses to start as root without this; users never are. A
  # new empty profile each time, so that nothing one render left is used.
  [ "$(id -u)" != 0 ] || flags+=(--no-sandbox)
  local started=$EPOCHREALTIME
  timeout 120 "$browser" --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --hide-scrollbars --user-data-dir="$(mktemp -d -p "$work" profile.XXXXXX)" "${flags[@]}" \
    --window-size="${width%.*},${height%.*}" --screenshot="$work/${svg%.svg}.png" \
    "file://$work/$svg" >/dev/null 2>&1
  echo "$EPOCHREALTIME - $started" | bc
}

# Drawing units to pixels, as the picture lays them out: the drawing 800
# pixels on its longer side, 16 pixels in, below a 52-pixel legend.
# pixel MIN_X MAX_Y EXTENT X Y
pixel() {
  echo "$(echo "16 + ($4 - $1) * 800 / $3" | bc -l),$(echo "68 + ($2 - $5) * 800 / $3" | bc -l)"
}

colour_at() { python3 "$here/pixels.py" "$1" "$2"; }

# The sample with n8 h120 s255 e16711680: drawing x 0..300, y -120..300.
cp "$sample" jwc_temp.txt
"$exe" --preview sample.svg n8 h120 s255 e16711680 >/dev/null
seconds=$(render sample.svg)
check "the sample renders in at most 3 s ($seconds s)" test "$(echo "$seconds <= 3" | bc)" = 1
# The horizontal segment " 0 0 300 0": band 0 just below it, band 7 at the
# bottom of its stack.
check "band 0 of the sample is red" test "$(colour_at sample.png "$(pixel 0 300 420 150 -7.5)")" = "#ff0000"
check "band 7 of the sample is its last colour" \
  test "$(colour_at sample.png "$(pixel 0 300 420 150 -112.5)")" = "#0300fc"

# The first COUNT band colours the run writes for DRAWING with ARGS, in
# order, as #rrggbb separated by commas.
band_colours() {  # DRAWING COUNT ARGS...
  local drawing="$1" count="$2" dir
  shift 2
  dir="$(mktemp -d -p "$work")"
  cp "$drawing" "$dir/jwc_temp.txt"
  (cd "$dir" && "$exe" "$@" >/dev/null)
  awk '/^lc10 / { n = $2 + 0; printf "#%02x%02x%02x\n", n % 256, int(n / 256) % 256, int(n / 65536) }' \
    "$dir/jwc_temp.txt" | head -n "$count" | paste -sd,
}
# DRAWING's records COUNT times over: the same picture, COUNT times the
# bands, so that past 20,000 of them it is painted as one image.
repeated() {  # DRAWING COUNT
  for ((i = 0; i < $2; i++)); do cat "$1"; done
}
# Previews of DRAWING with ARGS into NAME.svg/.png, and the same drawing
# repeated COUNT times into NAME-painted.svg/.png.
both_modes() {  # NAME DRAWING COUNT ARGS...
  local name="$1" drawing="$2" count="$3"
  shift 3
  cp "$drawing" jwc_temp.txt
  "$exe" --preview "$name.svg" "$@" >/dev/null
  repeated "$drawing" "$count" >jwc_temp.txt
  "$exe" --preview "$name-painted.svg" "$@" >/dev/null
  grep -q '<polygon' "$name.svg" && grep -q 'data:image/png' "$name-painted.svg"
  render "$name.svg" >/dev/null
  render "$name-painted.svg" >/dev/null
}
column() { python3 "$here/pixels.py" column "$@" >"$work/column.txt" || { cat "$work/column.txt"; false; }; }

# The same colours whether the bands are polygons or painted, and no seam
# between bands: the sample's ground line, whose stack is screen column
# 301, rows 640 to 867.
ground_x=$(pixel 0 300 420 150 0 | cut -d, -f1)
colours=$(band_colours "$sample" 9 n9 h120 s255 e16711680)
both_modes thick "$sample" 750 n9 h120 s255 e16711680
check "bands 25.4 pixels thick: no ground or lighter line between them" \
  column --among="$colours" thick.png "$ground_x" 642 866
for j in 0 2 4 6 8; do
  at="$(pixel 0 300 420 150 "$(echo "-($j + 0.5) * 120 / 9" | bc -l)")"
  check "band $j of 9 in its colour in both modes" \
    column --near="$(echo "$colours" | cut -d, -f$((j + 1)))" --like=thick-painted.png \
    thick.png "${at%%,*}" "${at##*,}" "${at##*,}"
done
both_modes black "$sample" 23 n300 h120 s0 e0
check "a black stack of 300 bands is black, no grey stripes" \
  column --near="#000000" black.png "$ground_x" 642 866
check "and so painted" column --near="#000000" black-painted.png "$ground_x" 642 866
# One segment 100,000 long, 20 bands in 8 pixels: each pixel the band at
# its centre, in both modes (row 68 lies under the segment's line, and
# under 1001 of them when painted).
printf ' 0 0 100000 0\r\n' >thin.txt
colours=$(band_colours thin.txt 20 n20 h1000 s255 e16711680)
both_modes thin thin.txt 1001 n20 h1000 s255 e16711680
check "bands of 0.4 pixels alike in both modes" \
  column --like=thin-painted.png thin.png 416 69 75
check "bands of 0.4 pixels in the colour of the band at each pixel's centre" \
  column --near="$colours" thin.png 416 69 75
check "and so painted" column --near="$colours" thin-painted.png 416 69 75
# The same drawings as librsvg draws them, where it is installed.
if command -v rsvg-convert >/dev/null; then
  for name in thick black thin; do rsvg-convert "$name.svg" -o "$name-rsvg.png"; done
  check "librsvg: thick bands, no seam" \
    column --among="$(band_colours "$sample" 9 n9 h120 s255 e16711680)" thick-rsvg.png "$ground_x" 642 866
  check "librsvg: black stack" column --near="#000000" black-rsvg.png "$ground_x" 642 866
  check "librsvg: bands of 0.4 pixels alike" column --like=thin-painted.png thin-rsvg.png 416 69 75
fi

# 100,000 records inside 0..10000 square, their bands hanging down to at most
# -1000, corners that fix the drawing at x 0..10000, y -1000..10000, and
# last, on top of all, a known segment.
awk 'BEGIN {
  srand(7); print "hq\r";
  print " 0 10000 0 10000\r"; print " 10000 0 10000 0\r";
  for (i = 0; i < 99997; i++)
    printf " %.3f %.3f %.3f %.3f\r\n", rand()*10000, rand()*10000, rand()*10000, rand()*10000;
  print " 2000 6000 8000 6000\r";
}' >jwc_temp.txt
"$exe" --preview big.svg n20 h1000 s255 e16711680 >/dev/null
size=$(stat -c %s big.svg)
check "100,000 records make at most 30 MB ($size bytes)" test "$size" -le 30000000
seconds=$(render big.svg)
check "100,000 records render in at most 3 s ($seconds s)" test "$(echo "$seconds <= 3" | bc)" = 1
check "band 0 of the last segment is the first colour" \
  test "$(colour_at big.png "$(pixel 0 10000 11000 5000 5975)")" = "#ff0000"
check "band 19 of the last segment is the last colour" \
  test "$(colour_at big.png "$(pixel 0 10000 11000 5000 5025)")" = "#0800f7"
echo "browser: $failures failed"
[ "$failures" = 0 ]
