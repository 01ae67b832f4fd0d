#!/usr/bin/env bash
# Says why each test of the last ctest run in a build directory skipped
# (ctest itself prints only "***Skipped"): one "name: reason" line each,
# from ctest's log. Usage: bash tests/skipped.sh [build/release]
set -euo pipefail
log="${1:-build/release}/Testing/Temporary/LastTest.log"
awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
     /: Skipped$/ { getline reason; print name ": " reason; n++ }
     END { print (n ? n : "no") " test" (n == 1 ? "" : "s") " skipped" }' "$log"
