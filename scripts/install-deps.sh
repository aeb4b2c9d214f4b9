#!/bin/sh
# Installs the Debian packages Vidrex needs to build, test and run.
# Quiet and quick when everything is present; usable as root on a fresh
# Debian 12 machine (uses sudo when not root).
set -eu

packages="
cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
qt6-base-dev
libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
ffmpeg
libsdl2-dev
libgtest-dev libgmock-dev libbenchmark-dev libxcb1-dev
fonts-dejavu-core fonts-dejavu-extra fontconfig
python3 xvfb xdotool imagemagick x11-utils x11-xserver-utils
"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
