#!/bin/sh
# Installs what is missing, builds and runs every test.
#   scripts/test.sh          optimised build
#   scripts/test.sh asan     the same tests under AddressSanitizer and UBSan
set -eu
cd "$(dirname "$0")/.."
preset="${1:-default}"
./scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
