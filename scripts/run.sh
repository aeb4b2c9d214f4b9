#!/bin/sh
# Installs what is missing, builds the optimised program and starts it.
# Its settings, Vidrex.ini, live beside it in build/default/app/.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vidrex
exec build/default/app/vidrex
