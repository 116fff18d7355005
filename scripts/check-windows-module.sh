#!/usr/bin/env bash
# Checks a built Windows module: a PE32+ x86-64 DLL that imports Windows system DLLs only (no
# MinGW runtime DLL beside it) and exports exactly the three VST3 entry points.
#   scripts/check-windows-module.sh <path to Contents/x86_64-win/Brackenvox.vst3>
set -euo pipefail
dll=$1
objdump=x86_64-w64-mingw32-objdump

# The DLLs every Windows 7 or later installation has.
system_dlls=(advapi32.dll comdlg32.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll
             oleaut32.dll shell32.dll shlwapi.dll user32.dll version.dll wininet.dll winmm.dll ws2_32.dll
             wsock32.dll rpcrt4.dll opengl32.dll dwmapi.dll crypt32.dll iphlpapi.dll)

file -b "$dll" | grep -q "PE32+ executable (DLL).*x86-64" || { echo "$dll: not a PE32+ x86-64 DLL: $(file -b "$dll")"; exit 1; }

status=0
imports=$("$objdump" -p "$dll" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for name in $imports; do
    printf '%s\n' "${system_dlls[@]}" | grep -qx "$name" \
        || { echo "$dll imports $name, which is not a Windows system DLL"; status=1; }
done

exports=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
if [ "$exports" != "ExitDll GetPluginFactory InitDll " ]; then
    echo "$dll exports: $exports(expected ExitDll GetPluginFactory InitDll)"
    status=1
fi

[ $status = 0 ] && echo "$dll: $(file -b "$dll"); imports $(echo $imports | tr '\n' ' '); exports $exports"
exit $status
