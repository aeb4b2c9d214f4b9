#pragma once
// Request and reply round trips over a pseudo-terminal pair, the stand-in for
// the cable between an edit controller (the far end) and the deck (the
// device path). The bare echo is the baseline every serial figure is set
// against: what the kernel and the two ends cost with nothing of ours between.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vidrex::bench {

// The spread of round-trip times (or of any other times) in microseconds.
struct roundtrips {
    double median = 0;
    double p99 = 0;
    double max = 0;
};

// Median, 99th percentile and maximum; zeros for no times.
roundtrips summarise(std::vector<double> micros);

// One exchange from the controller end: writes `request`, then reads until
// `replysize` bytes have come back into `reply`. Answers the time from the
// request going out to the last reply byte read, in microseconds; -1 when
// the reply does not come within a second or the line fails. The moment the
// request went out goes to `sent` when given.
double roundtrip(int controller, std::string_view request, size_t replysize, std::string& reply,
                 std::chrono::steady_clock::time_point* sent = nullptr);

// From the controller end `controller`: sends `request`, waits until
// `replysize` bytes have come back, `count` times over (after a few unmeasured
// warm-up rounds). A reply that does not come within a second ends the run
// with the rounds measured so far.
roundtrips measureroundtrips(int controller, std::string_view request, size_t replysize, int count);

// A thread's waits for a processor so far, from its schedstat file under
// /proc: the time it spent ready to run but not running, and the turns it
// has had on a processor.
struct queuewaits {
    double waitedus = 0;
    long long turns = 0;
};
queuewaits readqueuewaits(const std::string& schedstat);
// The mean wait per turn between two readings.
double waitperturnus(const queuewaits& before, const queuewaits& after);

// Opens a pseudo-terminal's device raw, as a serial port is opened; -1 when
// it cannot.
int openraw(const std::string& device);

// The bare responder: echoes every byte that arrives on `device` straight
// back, until the far end hangs up.
void echountilhangup(int device);

// The baseline: round trips of `requestsize` bytes against a thread that
// opens the device raw and echoes every byte straight back.
roundtrips bareecho(int count, size_t requestsize = 3);

}  // namespace vidrex::bench
