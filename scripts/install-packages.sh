#!/usr/bin/env bash
# Installs the given Debian packages that are missing. Run as root.
#   scripts/install-packages.sh PACKAGE...
#   scripts/install-packages.sh --newest PACKAGE...   also brings installed ones up to the
#                                                     archive's newest version (security fixes)
set -euo pipefail

newest=0
if [ "${1:-}" = "--newest" ]; then
    newest=1
    shift
fi

missing=()
for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    elif [ $newest = 1 ]; then
        installed=$(dpkg-query -W -f='${Version}' "$p")
        candidate=$(apt-cache policy "$p" | sed -n 's/^ *Candidate: //p')
        if [ -n "$candidate" ] && [ "$candidate" != "(none)" ] && dpkg --compare-versions "$candidate" gt "$installed"; then
            missing+=("$p")
        fi
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
