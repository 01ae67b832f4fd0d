#!/usr/bin/env bash
# Builds gradbands and runs it on a copy of the sample exchange file in a
# scratch directory, the way the drawing application would start it: first
# a preview (the exchange file stays as it is), then the real rewrite.
# Extra arguments are passed on as settings (default: n8 h120 s255 e16711680).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The program alone: a C++17 compiler and CMake are all it needs.
cmake --preset sample >/dev/null
cmake --build --preset sample --target gradbands >/dev/null
settings=("$@")
[ ${#settings[@]} -gt 0 ] || settings=(n8 h120 s255 e16711680)
scratch="$(mktemp -d)"
cp "$root/examples/jwc_temp.txt" "$scratch/"
cd "$scratch"
"$root/build/sample/gradbands" --preview preview.svg "${settings[@]}"
echo "== preview of the gradient: $scratch/preview.svg"
"$root/build/sample/gradbands" "${settings[@]}"
echo "== $scratch/jwc_temp.txt, rewritten with ${settings[*]}:"
cat jwc_temp.txt
