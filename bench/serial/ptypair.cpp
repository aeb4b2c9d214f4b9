#include "bench/serial/ptypair.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pseudoterminal.h"

namespace vidrex::bench {

namespace {

using steady = std::chrono::steady_clock;

// Enough rounds for the caches, the scheduler and the tty buffers to settle.
constexpr int warmuprounds = 200;

// Reads until `count` bytes have come; false when they do not come within a
// second or the line fails.
bool readexactly(int fd, size_t count)
{
    char chunk[256];
    while (count > 0) {
        ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, count));
        if (n > 0) {
            count -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 1000) <= 0)
            return false;
    }
    return true;
}

bool writeall(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd room{fd, POLLOUT, 0};
        if (poll(&room, 1, 1000) <= 0)
            return false;
    }
    return true;
}

double percentile(const std::vector<double>& sorted, double p)
{
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

roundtrips measureroundtrips(int controller, std::string_view request, size_t replysize, int count)
{
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(count));
    for (int round = -warmuprounds; round < count; ++round) {
        auto start = steady::now();
        if (!writeall(controller, request) || !readexactly(controller, replysize))
            break;
        if (round >= 0)
            micros.push_back(std::chrono::duration<double, std::micro>(steady::now() - start).count());
    }
    if (micros.empty())
        return {};
    std::sort(micros.begin(), micros.end());
    return {percentile(micros, 0.5), percentile(micros, 0.99), micros.back()};
}

roundtrips bareecho(int count, size_t requestsize)
{
    pseudoterminal line;
    int device = ::open(line.device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (device < 0)
        throw std::runtime_error("cannot open " + line.device());
    termios t{};
    tcgetattr(device, &t);
    cfmakeraw(&t);
    tcsetattr(device, TCSANOW, &t);

    std::atomic<bool> stop{false};
    std::thread responder([&] {
        char chunk[256];
        while (!stop) {
            pollfd waiting{device, POLLIN, 0};
            if (poll(&waiting, 1, 10) <= 0)
                continue;
            ssize_t n = ::read(device, chunk, sizeof chunk);
            if (n <= 0 || !writeall(device, std::string_view(chunk, static_cast<size_t>(n))))
                break;
        }
    });

    roundtrips figures = measureroundtrips(line.far(), std::string(requestsize, '\x20'), requestsize, count);
    stop = true;
    responder.join();
    ::close(device);
    return figures;
}

}  // namespace vidrex::bench
