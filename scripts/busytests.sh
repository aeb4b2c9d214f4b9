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

# What the step runs, a group of tests a line: how many tests the group
# holds, and the pattern that selects them. A pattern that selects fewer
# stops the step before it runs anything, so that a renamed test or a
# mistaken pattern never passes as coverage.
sequences='10 ^Clips/Sequences\.'
others='6 ^Motion\.
8 ^Formats/MovieFormats\.
5 ^Movie\.(AfterAnyMotion|ReversePlay|FrameSteps|PictureIsReady|PlaybackAdvances)
5 ^UndecodableMovies\.
1 ^VariableRate\.
4 ^Clips/PlayerClips\.
6 ^Clips/PlayerMotion\.
4 ^PlayerOverMovies\.'
cores=$(nproc)

# How many tests pattern $1 selects.
counted() {
    ctest --preset default -N -R "$1" | sed -n 's/^Total Tests: //p'
}

# $1: groups as above. Prints one pattern for them all, once each group
# selects as many tests as it should.
selecting() {
    echo "$1" | {
        all=""
        while read -r expected pattern; do
            found=$(counted "$pattern")
            if [ "${found:-0}" -lt "$expected" ]; then
                echo "busy: '$pattern' selects ${found:-0} tests, not $expected" >&2
                exit 1
            fi
            all="${all:+$all|}($pattern)"
        done
        echo "$all"
    }
}
sequences=$(selecting "$sequences")
others=$(selecting "$others")
echo "busy: $(counted "$sequences") sequence instances and $(counted "$others") other tests"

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
