// The bare echo baseline over a pseudo-terminal pair: 3-byte requests, each
// echoed straight back by a responder thread.
#include <cstdio>

#include "bench/serial/ptypair.h"

int main()
{
    constexpr int rounds = 20000;
    auto echo = vidrex::bench::bareecho(rounds);
    std::printf("echo_rounds: %d\n", rounds);
    std::printf("echo_median_us: %.1f\n", echo.median);
    std::printf("echo_p99_us: %.1f\n", echo.p99);
    std::printf("echo_max_us: %.1f\n", echo.max);
}
