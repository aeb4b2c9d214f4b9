#pragma once
// Request and reply round trips over a pseudo-terminal pair, the stand-in for
// the cable between an edit controller (the far end) and the deck (the
// device path). The bare echo is the baseline every serial figure is set
// against: what the kernel and two threads cost with nothing of ours between.
#include <cstddef>
#include <string_view>

namespace vidrex::bench {

// Round-trip times in microseconds.
struct roundtrips {
    double median = 0;
    double p99 = 0;
    double max = 0;
};

// From the controller end `controller`: sends `request`, waits until
// `replysize` bytes have come back, `count` times over (after a few unmeasured
// warm-up rounds). A reply that does not come within a second ends the run
// with the rounds measured so far.
roundtrips measureroundtrips(int controller, std::string_view request, size_t replysize, int count);

// The baseline: round trips of `requestsize` bytes against a thread that
// opens the device raw and echoes every byte straight back.
roundtrips bareecho(int count, size_t requestsize = 3);

}  // namespace vidrex::bench
