#pragma once
// A movie's clock: movie time as a line through an anchor (a movie time, the
// monotonic time it was set at, and a signed rate), so that "now" is always
// computed and never stored. Any thread may read it without waiting: the
// line is published through a sequence counter, and only its writers (the
// main thread's settime and setrate) take a lock, among themselves.
#include <chrono>
#include <cstdint>
#include <atomic>
#include <mutex>
#include <optional>

namespace vidrex {

class movieclock {
public:
    using wall = std::chrono::steady_clock;

    // One consistent reading of the clock's line.
    struct line {
        int64_t anchor = 0;          // movie time at `since`
        wall::time_point since{};
        int32_t rate = 0;            // 16.16, signed
        int32_t timescale = 1;
        int64_t end = 0;             // the clock holds at 0 and here
        uint64_t generation = 0;     // counts the times the time was set

        int64_t at(wall::time_point now) const;
        // When the line reaches movie time t; nothing when it never will.
        std::optional<wall::time_point> when(int64_t t) const;
    };

    movieclock(int32_t timescale, int64_t end);

    line read() const;
    int64_t time() const { return read().at(wall::now()); }
    int32_t rate() const;
    void settime(int64_t t);
    // Re-anchors at the present time so that the picture never jumps.
    void setrate(int32_t rate);

private:
    void write(int64_t anchor, wall::time_point since, int32_t rate, uint64_t generation);

    const int32_t timescale_;
    const int64_t end_;
    std::mutex writelock_;           // between writers only
    std::atomic<uint64_t> sequence_{0};  // odd while a writer changes the fields below
    std::atomic<int64_t> anchor_{0};
    std::atomic<int64_t> since_{0};      // wall::time_point's count
    std::atomic<int32_t> rate_{0};
    std::atomic<uint64_t> generation_{0};
};

}  // namespace vidrex
