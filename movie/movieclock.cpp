/*
 * Movie time as a line through an anchor, published with a sequence counter so that readers never
 * lock: a writer makes the counter odd, stores the fields, then makes it even, and a reader
 * retries until it sees one even value on both sides of its loads. Writers serialize on
 * writelock_; settime() counts a generation, setrate() re-anchors at the present moment.
 */
#include "movie/movieclock.h"

#include <algorithm>

#include "movie/movie.h"

namespace vidrex {
namespace {

constexpr __int128 nanopersecond = 1'000'000'000;

}  // namespace

int64_t movieclock::line::at(wall::time_point now) const
{
    if (rate == 0)
        return anchor;
    // 128-bit arithmetic because elapsed nanoseconds times a 16.16 rate times the timescale
    // overflows 64 bits within seconds. Rate 65536, timescale 600, one second elapsed:
    // 1e9*65536*600/(65536*1e9) = 600.
    __int128 elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - since).count();
    __int128 moved = elapsed * rate * timescale / (static_cast<__int128>(normalrate) * nanopersecond);
    __int128 t = anchor + moved;
    return static_cast<int64_t>(std::clamp<__int128>(t, 0, end));
}

std::optional<movieclock::wall::time_point> movieclock::line::when(int64_t t) const
{
    __int128 distance = t - anchor;
    // Nothing when the line stands still, already sits at t, or moves away from t.
    if (rate == 0 || (distance > 0) != (rate > 0) || distance == 0)
        return std::nullopt;
    __int128 ns = distance * normalrate * nanopersecond / (static_cast<__int128>(rate) * timescale);
    // The quotient truncates, so one nanosecond more makes at() of the returned point reach t
    // rather than fall just short of it.
    return since + std::chrono::nanoseconds(static_cast<int64_t>(ns) + 1);
}

movieclock::movieclock(int32_t timescale, int64_t end)
    : timescale_(std::max(1, timescale)), end_(std::max<int64_t>(0, end))
{
    // A fresh clock reads 0 at rate 0, anchored at its construction.
    since_.store(wall::now().time_since_epoch().count(), std::memory_order_relaxed);
}

movieclock::line movieclock::read() const
{
    line l;
    l.timescale = timescale_;
    l.end = end_;
    for (;;) {
        uint64_t before = sequence_.load(std::memory_order_acquire);
        // The loop spins without yielding; writes are a handful of stores.
        if (before & 1)
            continue;  // a writer is halfway: it finishes in a few instructions
        l.anchor = anchor_.load(std::memory_order_relaxed);
        l.since = wall::time_point(wall::duration(since_.load(std::memory_order_relaxed)));
        l.rate = rate_.load(std::memory_order_relaxed);
        l.generation = generation_.load(std::memory_order_relaxed);
        // Keeps the field loads before the second sequence load, pairing with the writer's release
        // fence; an unchanged even count means no write overlapped them.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before)
            return l;
    }
}

int32_t movieclock::rate() const
{
    return read().rate;
}

void movieclock::write(int64_t anchor, wall::time_point since, int32_t rate, uint64_t generation)
{
    uint64_t s = sequence_.load(std::memory_order_relaxed);
    sequence_.store(s + 1, std::memory_order_relaxed);
    // The odd count becomes visible before any field changes, so a reader overlapping this write
    // sees a changed count and retries.
    std::atomic_thread_fence(std::memory_order_release);
    anchor_.store(anchor, std::memory_order_relaxed);
    since_.store(since.time_since_epoch().count(), std::memory_order_relaxed);
    rate_.store(rate, std::memory_order_relaxed);
    generation_.store(generation, std::memory_order_relaxed);
    sequence_.store(s + 2, std::memory_order_release);
}

void movieclock::settime(int64_t t)
{
    std::lock_guard<std::mutex> hold(writelock_);
    line l = read();
    // The rate stays; the generation rises by one and the time is clamped to 0 through end_.
    write(std::clamp<int64_t>(t, 0, end_), wall::now(), l.rate, l.generation + 1);
}

void movieclock::setrate(int32_t rate)
{
    rate = std::clamp(rate, -maxrate, maxrate);
    std::lock_guard<std::mutex> hold(writelock_);
    line l = read();
    auto now = wall::now();
    // One `now` serves both the old line's reading and the new anchor, so the time is continuous
    // across the change.
    write(l.at(now), now, rate, l.generation);
}

}  // namespace vidrex
