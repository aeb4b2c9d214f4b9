/*
 * A movie clock is a line: position `anchor` at wall time `since`, moving at `rate`. at() reads a
 * position along that line, and when() inverts it. settime and setrate re-anchor the line under a
 * mutex, and read() hands out a copy that can be evaluated without the lock.
 */
#include "platform/movieclock.h"

#include <algorithm>

#include "platform/movie.h"

namespace vidrex {
namespace {

constexpr __int128 nanopersecond = 1'000'000'000;

}  // namespace

int64_t movieclock::line::at(wall::time_point now) const
{
    if (rate == 0)
        return anchor;
    __int128 elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - since).count();
    // The 128-bit products cannot overflow; at rate equal to normalrate, with timescale 600 and 2
    // s elapsed, the clock moves 1200 units.
    __int128 moved = elapsed * rate * timescale / (static_cast<__int128>(normalrate) * nanopersecond);
    __int128 t = anchor + moved;
    return static_cast<int64_t>(std::clamp<__int128>(t, 0, end));
}

std::optional<movieclock::wall::time_point> movieclock::line::when(int64_t t) const
{
    __int128 distance = t - anchor;
    // No instant is answered for a position already reached or lying behind the direction of play.
    if (rate == 0 || (distance > 0) != (rate > 0) || distance == 0)
        return std::nullopt;
    __int128 ns = distance * normalrate * nanopersecond / (static_cast<__int128>(rate) * timescale);
    // The added nanosecond offsets the truncating division, so at() read at the answered instant
    // has reached t.
    return since + std::chrono::nanoseconds(static_cast<int64_t>(ns) + 1);
}

movieclock::movieclock(int32_t timescale, int64_t end)
{
    line_.timescale = std::max(1, timescale);
    line_.end = std::max<int64_t>(0, end);
    line_.since = wall::now();
}

movieclock::line movieclock::read() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return line_;
}

int32_t movieclock::rate() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return line_.rate;
}

void movieclock::settime(int64_t t)
{
    auto now = wall::now();
    std::lock_guard<std::mutex> hold(lock_);
    line_.anchor = std::clamp<int64_t>(t, 0, line_.end);
    line_.since = now;
    // Only a jump raises the generation; setrate leaves it as it is.
    ++line_.generation;
}

void movieclock::setrate(int32_t rate)
{
    rate = std::clamp(rate, -maxrate, maxrate);
    auto now = wall::now();
    std::lock_guard<std::mutex> hold(lock_);
    // The position reached at the old rate becomes the new anchor, so a change of speed never
    // makes the position jump.
    line_.anchor = line_.at(now);
    line_.since = now;
    line_.rate = rate;
}

}  // namespace vidrex
