#!/usr/bin/env bash
# Fails on code that clang-format would change and on clang-tidy findings
# in the program's sources (the tests' gtest macros are outside its checks;
# the Windows files, which need Windows' headers, are checked by the MinGW
# build's warnings as errors).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror
cmake -S . -B build/tidy -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_BUILD_TYPE=Release -DGRADBANDS_TESTS=OFF >/dev/null
ls src/*.cc | grep -v -- "-win32\.cc$" | xargs -P "$(nproc)" -n 1 clang-tidy -p build/tidy --quiet 2>&1 |
  { grep -v "warnings* generated" || true; }
echo "lint: formatted, no tidy findings"
