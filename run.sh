#!/usr/bin/env bash
# Installs what is missing, builds a Release into build/ and starts Kestrovale.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing_packages
configure_and_build build -DCMAKE_BUILD_TYPE=Release -DKESTROVALE_TESTS=OFF
if [ -x build/kestrovale ]; then
    exec build/kestrovale "$@"
fi
# Until the window exists the command line tool stands in: it normalises the file.
if [ $# -lt 1 ]; then
    echo "usage: ./run.sh FILE.kesv" >&2
    exit 2
fi
exec build/kestrovale-cli format "$1"
