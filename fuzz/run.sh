#!/usr/bin/env bash
# Builds the fuzzer with clang and runs it for SECONDS (default 60) on a
# scratch copy of the seed corpus, so new inputs do not land in the repo.
# Crashes are written to build/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p build/fuzz/crashes
build/fuzz/fuzz/fuzz_conversion -max_total_time="$seconds" -max_len=4096 \
  -timeout=10 -artifact_prefix=build/fuzz/crashes/ -print_final_stats=1 \
  "$work" fuzz/corpus
