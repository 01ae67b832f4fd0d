#!/usr/bin/env bash
# Builds gradbands and runs it on a copy of the sample exchange file in a
# scratch directory, the way the drawing application would start it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --preset release >/dev/null
cmake --build --preset release --target gradbands >/dev/null
scratch="$(mktemp -d)"
cp "$root/examples/jwc_temp.txt" "$scratch/"
(cd "$scratch" && "$root/build/release/gradbands" n5 h100 "$@")
echo "== $scratch/jwc_temp.txt, rewritten with n5 h100 $*:"
cat "$scratch/jwc_temp.txt"
