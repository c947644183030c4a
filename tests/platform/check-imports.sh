#!/usr/bin/env bash
# The Windows module may import only libraries that every Windows system has (the C++ runtime is linked
# in), and must export exactly its three entry functions.
#
# Usage: check-imports.sh OBJDUMP MODULE
set -euo pipefail

objdump=$1
module=$2
headers=$("$objdump" -p "$module")

allowed='^(kernel32|user32|gdi32|comdlg32|shell32|wininet|advapi32|ole32|msvcrt|imm32|shlwapi)\.dll$'
status=0
while read -r library; do
    if ! grep -qiE "$allowed" <<<"$library"; then
        echo "imports a library that is not part of Windows: $library" >&2
        status=1
    fi
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")

exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
if [ "$exports" != "ExitDll GetPluginFactory InitDll " ]; then
    echo "exports '$exports' instead of ExitDll GetPluginFactory InitDll" >&2
    status=1
fi
exit $status
