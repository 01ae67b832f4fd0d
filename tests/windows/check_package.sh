#!/usr/bin/env bash
# Checks the release zip as a Windows user gets it: exactly gradbands.exe,
# its two batch files, README.txt and LICENSE.txt, the text files with CR LF
# line ends, and the
# .exe's version resource carrying the project's version.
# usage: check_package.sh ZIP VERSION
set -euo pipefail
zip="$(realpath "$1")"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

listed="$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')"
if [ "$listed" != "LICENSE.txt README.txt gradbands-preview.bat gradbands.bat gradbands.exe " ]; then
  echo "check_package: the zip holds: $listed" >&2
  exit 1
fi
cmake -E tar xf "$zip"
for text in README.txt LICENSE.txt gradbands.bat gradbands-preview.bat; do
  lines=$(grep -c '' "$text")
  crlf=$(grep -c $'\r$' "$text" || true)
  if [ "$lines" -lt 3 ] || [ "$lines" != "$crlf" ]; then
    echo "check_package: $text: $crlf of $lines lines end in CR LF" >&2
    exit 1
  fi
done
grep -q "gradbands $version" README.txt || {
  echo "check_package: README.txt does not name version $version" >&2
  exit 1
}
# Version resource strings are UTF-16.
resource="$(strings -el gradbands.exe)"
for expected in ProductName FileDescription "The gradbands authors" \
                ProductVersion "$version"; do
  grep -qF "$expected" <<<"$resource" || {
    echo "check_package: no \"$expected\" in the version resource" >&2
    exit 1
  }
done
echo "check_package: $(basename "$zip") holds the .exe (version $version), its batch files, README.txt and LICENSE.txt with CR LF"
