#!/bin/sh
# Runs the movie engine's picture and timing tests again as a busy machine
# runs them: first beside a busy loop on every core, then with every thread
# on one core. A test is repeated until it fails or has passed as often as
# it takes to catch a fault that shows in one run of twenty: the deck
# sequences, each run a few dozen rounds of deck work, a few times; the
# others, each a round or a few, more often. Uses the build scripts/test.sh
# made.
#   scripts/busytests.sh
#   BUSY_REPEAT=3 scripts/busytests.sh     a quicker look: that many runs of each
set -eu
cd "$(dirname "$0")/.."

sequences='^Clips/Sequences\.'
others='^(Motion|Formats/MovieFormats|Movie\.(AfterAnyMotion|ReversePlay|FrameSteps|PictureIsReady|PlaybackAdvances)|UndecodableMovies|VariableRate|.*PlayerClips|.*PlayerMotion|PlayerOverMovies)\.'
cores=$(nproc)

# $1: what runs the tests (empty, or taskset); $2: parallel tests;
# $3, $4: runs of each sequence and of each other test.
runall() {
    # shellcheck disable=SC2086
    $1 ctest --preset default -j "$2" -R "$sequences" --repeat until-fail:"${BUSY_REPEAT:-$3}"
    # shellcheck disable=SC2086
    $1 ctest --preset default -j "$2" -R "$others" --repeat until-fail:"${BUSY_REPEAT:-$4}"
}

spinners=""
endspinners() {
    # shellcheck disable=SC2086
    [ -z "$spinners" ] || kill $spinners 2>/dev/null || true
    spinners=""
}
trap endspinners EXIT INT TERM

for _ in $(seq "$cores"); do
    sh -c 'while :; do :; done' &
    spinners="$spinners $!"
done
echo "busy: a busy loop on every core"
runall "" "$cores" 2 8
endspinners

# Two at a time: four on one core leave each too little of it to show
# every frame at play speed, which the tests ask.
echo "busy: every thread on one core"
runall "taskset -c 0" 2 2 4
