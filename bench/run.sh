#!/usr/bin/env bash
# Times gradbands against the cost of writing its output bytes.
#
# usage: bench/run.sh [RECORDS] [RUNS]     (defaults: 100000 records, 5 runs)
#        e.g. for size in 10 1000 10000 100000; do bench/run.sh $size 9; done
#
# In one run, on one generated input, it alternates timed runs of
# `gradbands` (defaults), `gradbands n200` and, for each, the floor: dd
# (bs=1M) of a file holding exactly the same output bytes into the same
# directory. Since gradbands replaces the file atomically, it also times a
# second floor, "replace": the same dd into a new file that is then renamed
# over an existing one (on ext4 that rename starts writeback of the new
# file), and a third, "write": the same bytes written from memory as
# gradbands writes them (1 MiB blocks, each reserved first), timed inside
# the writer (bench/write_floor.py), so without a process start or a read.
# It prints the medians, the ratios, output MB/s, CPU seconds and the peak
# memory. GRADBANDS names the executable (default build/release/gradbands),
# BENCH_DIR where the scratch directory goes (default /tmp), BENCH_CONFIGS
# the runs as NAME:ARGS words (default "defaults: n200:n200").
set -euo pipefail
cd "$(dirname "$0")/.."
here="$PWD"
records="${1:-100000}"
runs="${2:-5}"
exe="$(realpath "${GRADBANDS:-build/release/gradbands}")"
work="$(mktemp -d -p "${BENCH_DIR:-/tmp}" gradbands_bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

python3 bench/gen_exchange.py "$records" "$work/input.txt"
input_size=$(stat -c %s "$work/input.txt")

read -r -a configs <<<"${BENCH_CONFIGS:-defaults: n200:n200}"
for config in "${configs[@]}"; do
  name="${config%%:*}"
  args="${config#*:}"
  cp "$work/input.txt" "$work/jwc_temp.txt"
  (cd "$work" && "$exe" $args)
  mv "$work/jwc_temp.txt" "$work/floor_$name.txt"
done

now() { echo "$EPOCHREALTIME"; }
cd "$work"
declare -A times
for ((i = 0; i < runs; i++)); do
  for config in "${configs[@]}"; do
    name="${config%%:*}"
    args="${config#*:}"
    cp "$work/input.txt" "$work/jwc_temp.txt"
    sync -f "$work/jwc_temp.txt" 2>/dev/null || true
    # Started from this shell, as dd is: a subshell would cost it a fork.
    t0=$(now); "$exe" $args; t1=$(now)
    times[$name]+="$(echo "$t1 - $t0" | bc -l) "
    rm -f "$work/dd_out.txt"
    t0=$(now); dd if="$work/floor_$name.txt" of="$work/dd_out.txt" bs=1M status=none; t1=$(now)
    times[floor_$name]+="$(echo "$t1 - $t0" | bc -l) "
    cp "$work/input.txt" "$work/replaced.txt"
    t0=$(now)
    dd if="$work/floor_$name.txt" of="$work/dd_new.txt" bs=1M status=none
    mv "$work/dd_new.txt" "$work/replaced.txt"
    t1=$(now)
    times[replace_$name]+="$(echo "$t1 - $t0" | bc -l) "
    rm -f "$work/write_out.txt"
    times[write_$name]+="$(python3 "$here/bench/write_floor.py" "$work/floor_$name.txt" "$work/write_out.txt") "
  done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# One more run under /usr/bin/time: peak memory (KB) and CPU seconds.
usage() { (cd "$work" && cp input.txt jwc_temp.txt && /usr/bin/time -f '%M %U %S' "$exe" "$@" 2>&1 >/dev/null | tail -1); }

printf 'input: %d records, %.1f MB; %d runs of each, medians\n' "$records" "$(echo "$input_size / 1000000" | bc -l)" "$runs"
printf '%-9s %9s %9s %9s %9s %8s %10s %8s %7s %9s %8s\n' config gradbands floor replace write ratio "/replace" "/write" "MB/s" "CPU s" "peak MB"
for config in "${configs[@]}"; do
  name="${config%%:*}"
  args="${config#*:}"
  g=$(echo "${times[$name]}" | median)
  f=$(echo "${times[floor_$name]}" | median)
  r=$(echo "${times[replace_$name]}" | median)
  w=$(echo "${times[write_$name]}" | median)
  out_size=$(stat -c %s "$work/floor_$name.txt")
  read -r peak user sys < <(usage $args)
  printf '%-9s %8.4fs %8.4fs %8.4fs %8.4fs %8.2f %10.2f %8.2f %7.0f %9.2f %8.1f\n' "$name" "$g" "$f" "$r" "$w" \
    "$(echo "$g / $f" | bc -l)" "$(echo "$g / $r" | bc -l)" "$(echo "$g / $w" | bc -l)" \
    "$(echo "$out_size / $g / 1000000" | bc -l)" "$(echo "$user + $sys" | bc -l)" \
    "$(echo "$peak / 1024" | bc -l)"
done
