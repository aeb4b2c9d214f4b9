#!/bin/sh
# Builds the deck engine's fuzzers (clang, AddressSanitizer and UBSan) and
# runs the one for each protocol for a bounded time, both at once; fails on
# any finding. A finding's input is kept in build/fuzz/findings/.
#   scripts/fuzz.sh                     60 seconds per protocol
#   FUZZ_SECONDS=120 scripts/fuzz.sh
set -eu
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
protocols="sony vdcp"

./scripts/install-deps.sh
cmake --preset fuzz >/dev/null
targets=""
for p in $protocols; do targets="$targets deck_fuzz_$p"; done
# shellcheck disable=SC2086
cmake --build --preset fuzz --target $targets

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for p in $protocols; do
    mkdir -p "$work/corpus-$p"
    (
        rc=0
        "build/fuzz/fuzz/deck/deck_fuzz_$p" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$work/finding-$p-" "$work/corpus-$p" \
            >"$work/$p.log" 2>&1 || rc=$?
        echo "$rc" >"$work/$p.rc"
    ) &
done
wait

passed=0
failed=0
for p in $protocols; do
    rc=$(cat "$work/$p.rc")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$p.log")
    if [ "$rc" -eq 0 ]; then
        passed=$((passed + 1))
        echo "deck_fuzz_$p: ${runs:-?} inputs in ${seconds} s, no finding"
    else
        failed=$((failed + 1))
        echo "deck_fuzz_$p: FINDING (exit $rc)"
        tail -n 40 "$work/$p.log"
        mkdir -p build/fuzz/findings
        cp "$work"/finding-"$p"-* build/fuzz/findings/ 2>/dev/null || true
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
