#!/usr/bin/env bash
# Times gradbands against the floors of what it does, side by side.
#
# usage: bench/run.sh [RUNS] [RECORDS...]   (defaults: 9 runs; 10 1000 10000
#                                            100000 records)
#
# For each size, on one generated input, it alternates timed runs of each
# configuration (default `gradbands` and `gradbands n200`) with its floors,
# all writing exactly the same output bytes into the same directory:
#   dd       dd (bs=1M) of those bytes into a new file;
#   replace  the floor of a safe replace: bench/safe_replace_floor.c (static,
#            as gradbands is) reads the exchange file, writes the bytes into
#            a temporary file beside it with an exact reservation and renames
#            it over the exchange file;
#   write    the bytes written from memory in 1 MiB blocks, each reserved
#            first, timed inside the writer (bench/write_floor.py): no
#            process start, no read, no rename.
# It prints the medians, gradbands' ratio to each floor, output MB/s, CPU
# seconds and the peak memory. Then it times a 10-record run in a directory
# that holds 10,000 other files against the same run in an empty one, and
# a 10-record run against the safe-replace floor with bench/alternate.c,
# whose timing of runs this short is finer than the shell's.
#
# GRADBANDS names the executable (default build/release/gradbands);
# GRADBANDS_BASE an older build to time in the same runs (its bytes must be
# the same; the "/base" column is the ratio to it); SAFE_REPLACE_FLOOR the
# floor program (default build/bench/bench/safe_replace_floor, built with
# the bench preset when missing); BENCH_DIR where the scratch directory goes
# (default /tmp); BENCH_CONFIGS the runs as NAME:ARGS words, ARGS separated
# by commas (default "defaults: n200:n200"); BENCH_INPUT=outlines closed
# outlines of 100 edges as the input instead of scattered segments. The
# shape modes against the default run on the same outlines:
#   BENCH_INPUT=outlines BENCH_CONFIGS="defaults:n20 fill:n20,--fill \
#     outside:n20,--side=outside" bench/run.sh 9 100000
# Last, the preview against the run it previews (BENCH_PREVIEW,
# BENCH_PREVIEW_RECORDS: below).
set -euo pipefail
cd "$(dirname "$0")/.."
here="$PWD"
runs="${1:-9}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 1000 10000 100000)
exe="$(realpath "${GRADBANDS:-build/release/gradbands}")"
base="${GRADBANDS_BASE:+$(realpath "$GRADBANDS_BASE")}"
floor="${SAFE_REPLACE_FLOOR:-build/bench/bench/safe_replace_floor}"
if [ ! -x "$floor" ]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target safe_replace_floor >/dev/null
fi
floor="$(realpath "$floor")"
work="$(mktemp -d -p "${BENCH_DIR:-/tmp}" gradbands_bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
# Every program timed is copied in first, so that all are read from files
# written alike: the same executable started up to 0.2 ms sooner from a
# copy made with cp than from the file the linker wrote.
mkdir "$work/bin"
cp "$exe" "$work/bin/gradbands"
exe="$work/bin/gradbands"
if [ -n "$base" ]; then
  cp "$base" "$work/bin/base"
  base="$work/bin/base"
fi
cp "$floor" "$work/bin/safe_replace_floor"
floor="$work/bin/safe_replace_floor"
read -r -a configs <<<"${BENCH_CONFIGS:-defaults: n200:n200}"
generator=gen_exchange.py
[ "${BENCH_INPUT:-}" != outlines ] || generator=gen_outlines.py

now() { echo "$EPOCHREALTIME"; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ratio() { echo "($1) / ($2)" | bc -l; }
# Runs gradbands ($1) with the arguments that follow in $work, on a fresh
# copy of the input, and prints the seconds it took.
timed_run() {
  local program="$1"
  shift
  cp "$work/input.txt" "$work/jwc_temp.txt"
  local t0 t1
  # Started from this shell, as dd is: a subshell would cost it a fork.
  t0=$(now); "$program" "$@"; t1=$(now)
  echo "$t1 - $t0" | bc -l
}

cd "$work"
for records in "${sizes[@]}"; do
  python3 "$here/bench/$generator" "$records" "$work/input.txt"
  input_size=$(stat -c %s "$work/input.txt")
  for config in "${configs[@]}"; do
    name="${config%%:*}"
    args="${config#*:}"
    args="${args//,/ }"
    cp input.txt jwc_temp.txt
    "$exe" $args
    mv jwc_temp.txt "output_$name.txt"
    if [ -n "$base" ]; then
      cp input.txt jwc_temp.txt
      "$base" $args
      cmp -s jwc_temp.txt "output_$name.txt" ||
        { echo "GRADBANDS_BASE writes other bytes for $name" >&2; exit 1; }
    fi
  done

  declare -A times=()
  for ((i = 0; i < runs; i++)); do
    for config in "${configs[@]}"; do
      name="${config%%:*}"
      args="${config#*:}"
      args="${args//,/ }"
      # In turn first and second: a run pays for what the run before left
      # to write back.
      if [ -n "$base" ] && ((i % 2)); then
        times[base_$name]+="$(timed_run "$base" $args) "
        times[$name]+="$(timed_run "$exe" $args) "
      else
        times[$name]+="$(timed_run "$exe" $args) "
        [ -z "$base" ] || times[base_$name]+="$(timed_run "$base" $args) "
      fi
      rm -f dd_out.txt
      t0=$(now); dd if="output_$name.txt" of=dd_out.txt bs=1M status=none; t1=$(now)
      times[dd_$name]+="$(echo "$t1 - $t0" | bc -l) "
      cp input.txt replaced.txt
      t0=$(now); "$floor" "output_$name.txt" replaced.txt; t1=$(now)
      times[replace_$name]+="$(echo "$t1 - $t0" | bc -l) "
      rm -f write_out.txt
      times[write_$name]+="$(python3 "$here/bench/write_floor.py" "output_$name.txt" write_out.txt) "
    done
  done

  # One more run under /usr/bin/time: peak memory (KB) and CPU seconds.
  usage() { cp input.txt jwc_temp.txt && /usr/bin/time -f '%M %U %S' "$exe" "$@" 2>&1 >/dev/null | tail -1; }
  printf '\n%d records, %.2f MB in; %d runs of each, medians in ms\n' "$records" "$(ratio "$input_size" 1000000)" "$runs"
  printf '%-9s %9s %8s %8s %8s %6s %9s %7s %7s %7s %6s %7s\n' config gradbands dd replace write /dd /replace /write /base "MB/s" "CPU s" "peak MB"
  for config in "${configs[@]}"; do
    name="${config%%:*}"
    args="${config#*:}"
    args="${args//,/ }"
    g=$(echo "${times[$name]}" | median)
    d=$(echo "${times[dd_$name]}" | median)
    r=$(echo "${times[replace_$name]}" | median)
    w=$(echo "${times[write_$name]}" | median)
    b=-
    [ -z "$base" ] || b=$(printf '%.3f' "$(ratio "$g" "$(echo "${times[base_$name]}" | median)")")
    out_size=$(stat -c %s "output_$name.txt")
    read -r peak user sys < <(usage $args)
    printf '%-9s %9.2f %8.2f %8.2f %8.2f %6.3f %9.3f %7.3f %7s %7.0f %6.2f %7.1f\n' "$name" \
      "$(ratio "$g" 0.001)" "$(ratio "$d" 0.001)" "$(ratio "$r" 0.001)" "$(ratio "$w" 0.001)" \
      "$(ratio "$g" "$d")" "$(ratio "$g" "$r")" "$(ratio "$g" "$w")" "$b" \
      "$(ratio "$out_size" "$g * 1000000")" "$(echo "$user + $sys" | bc -l)" "$(ratio "$peak" 1024)"
  done
  unset times
done

# The user's drawing folder may hold thousands of files: a small run there
# should cost about what it costs in an empty one.
python3 "$here/bench/gen_exchange.py" 10 "$work/input.txt"
mkdir -p "$work/empty" "$work/crowded"
for ((i = 0; i < 10000; i++)); do : >"$work/crowded/drawing_$i.txt"; done
empty_dir="$work/empty" crowded_dir="$work/crowded"
empty=() crowded=()
for ((i = 0; i < runs * 3; i++)); do
  for dir in "$empty_dir" "$crowded_dir"; do
    cp "$work/input.txt" "$dir/jwc_temp.txt"
    cd "$dir"
    t0=$(now); "$exe"; t1=$(now)
    if [ "$dir" = "$empty_dir" ]; then empty+=("$(echo "$t1 - $t0" | bc -l)"); else crowded+=("$(echo "$t1 - $t0" | bc -l)"); fi
  done
done
e=$(echo "${empty[*]}" | median)
c=$(echo "${crowded[*]}" | median)
printf '\n10 records beside 10,000 other files: %.2f ms, %.2f ms in a folder of its own: %.2f times\n' \
  "$(ratio "$c" 0.001)" "$(ratio "$e" 0.001)" "$(ratio "$c" "$e")"

# ---- A 10-record run against the safe-replace floor, finely timed ----
# A shell's own timing of runs this short varies by more than they differ:
# bench/alternate.c starts each run itself, with nothing else in between,
# for BENCH_FINE_RUNS runs of each (default 2000; 0: none).
fine_runs="${BENCH_FINE_RUNS:-2000}"
if [ "$fine_runs" -gt 0 ]; then
  alternate="${ALTERNATE:-$here/build/bench/bench/alternate}"
  if [ ! -x "$alternate" ]; then
    (cd "$here" && cmake --preset bench >/dev/null &&
      cmake --build --preset bench --target alternate >/dev/null)
  fi
  alternate="$(realpath "$alternate")"
  fine="$work/fine"
  mkdir -p "$fine"
  cd "$fine"
  python3 "$here/bench/gen_exchange.py" 10 input.txt
  cp input.txt jwc_temp.txt
  "$exe"
  mv jwc_temp.txt out.txt
  printf '
10 records, %d alternating runs of each, timed by bench/alternate.c:
' "$fine_runs"
  "$alternate" input.txt "$fine_runs" -- "$exe" -- "$floor" out.txt jwc_temp.txt \
    ${base:+-- "$base"}
fi

# ---- The preview against the run it previews ----
# On one input of BENCH_PREVIEW_RECORDS records (default 100,000), the
# run `gradbands ARGS` alternating with `gradbands --preview=p.svg ARGS`
# for each ARGS word of BENCH_PREVIEW (default "n20 n200"; empty: none):
# the preview reads the same records, lays the picture out and paints it.
read -r -a previews <<<"${BENCH_PREVIEW-n20 n200}"
if [ "${#previews[@]}" -gt 0 ]; then
  preview_records="${BENCH_PREVIEW_RECORDS:-100000}"
  cd "$work"
  python3 "$here/bench/gen_exchange.py" "$preview_records" "$work/input.txt"
  declare -A preview_times
  for ((i = 0; i < runs; i++)); do
    for args in "${previews[@]}"; do
      preview_times[run_$args]+="$(timed_run "$exe" $args) "
      cp "$work/input.txt" "$work/jwc_temp.txt"
      t0=$(now); "$exe" --preview="$work/p.svg" $args >/dev/null; t1=$(now)
      preview_times[preview_$args]+="$(echo "$t1 - $t0" | bc -l) "
    done
  done
  printf '\nthe preview of %d records against the run, %d runs of each, medians\n' "$preview_records" "$runs"
  printf '%-9s %9s %9s %8s %9s\n' args run preview ratio "SVG MB"
  for args in "${previews[@]}"; do
    r=$(echo "${preview_times[run_$args]}" | median)
    p=$(echo "${preview_times[preview_$args]}" | median)
    printf '%-9s %8.4fs %8.4fs %8.2f %9.2f\n' "$args" "$r" "$p" "$(ratio "$p" "$r")" \
      "$(ratio "$(stat -c %s "$work/p.svg")" 1000000)"
  done
fi
