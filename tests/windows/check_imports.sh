#!/usr/bin/env bash
# Fails if the .exe needs a DLL that a plain Windows installation lacks,
# such as the MinGW runtime (libstdc++, libgcc, winpthread).
set -euo pipefail
exe="$1"
dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}')"
echo "$exe imports:" $dlls
bad=0
for dll in $dlls; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | user32.dll | shell32.dll | advapi32.dll | api-ms-win-*.dll | ucrtbase.dll) ;;
    *) echo "not part of Windows: $dll"; bad=1 ;;
  esac
done
exit $bad
