/*
 * Times request and reply exchanges over a pseudo-terminal and summarises them. `roundtrip` stamps
 * the clock, writes the whole request with `writeall`, then collects exactly the reply's bytes
 * with `readexactly`; both loop over partial transfers and wait with `poll` when the line has
 * nothing. `measureroundtrips` repeats `roundtrip` after unmeasured warm-ups, and `bareecho` runs
 * it against `echountilhangup` on a thread, stopping that thread by hanging up the far end.
 */
#include "bench/serial/ptypair.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/stats.h"
#include "platform/threadturns.h"
#include "tests/support/pseudoterminal.h"

namespace vidrex::bench {

namespace {

using steady = std::chrono::steady_clock;

// Enough rounds for the caches, the scheduler and the tty buffers to settle.
constexpr int warmuprounds = 200;
// A reply later than this counts as lost.
constexpr int replylimitms = 1000;

// Reads until `count` bytes have come; false when they do not come within
// the limit or the line fails.
bool readexactly(int fd, size_t count, std::string& into)
{
    char chunk[256];
    while (count > 0) {
        ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, count));
        if (n > 0) {
            into.append(chunk, static_cast<size_t>(n));
            count -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // The limit applies to each wait, not to the whole reply: a reply trickling in one byte
        // every 900 ms never times out.
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, replylimitms) <= 0)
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
        if (poll(&room, 1, replylimitms) <= 0)
            return false;
    }
    return true;
}

}  // namespace

// Takes the vector by value, so sorting inside `percentile` cannot disturb the caller's copy; an
// empty input gives all zeros.
roundtrips summarise(std::vector<double> micros)
{
    if (micros.empty())
        return {};
    return {percentile(micros, 0.5), percentile(micros, 0.99), percentile(micros, 1)};
}

double roundtrip(int controller, std::string_view request, size_t replysize, std::string& reply, steady::time_point* sent)
{
    reply.clear();
    // Read before the write: the responder may take the processor while the
    // write is still returning, and its answer must count.
    auto written = steady::now();
    if (sent)
        *sent = written;
    if (!writeall(controller, request))
        return -1;
    if (!readexactly(controller, replysize, reply))
        return -1;
    return std::chrono::duration<double, std::micro>(steady::now() - written).count();
}

roundtrips measureroundtrips(int controller, std::string_view request, size_t replysize, int count)
{
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(count));
    std::string reply;
    // Rounds start at -200, so a count of 10 makes 210 exchanges and records the last 10; a
    // failure during warm-up also ends the run, with nothing recorded.
    for (int round = -warmuprounds; round < count; ++round) {
        double took = roundtrip(controller, request, replysize, reply);
        if (took < 0)
            break;
        if (round >= 0)
            micros.push_back(took);
    }
    return summarise(std::move(micros));
}

queuewaits readqueuewaits(const std::string& schedstat)
{
    queuewaits w;
    FILE* f = std::fopen(schedstat.c_str(), "r");
    if (!f)
        return w;
    // The first three schedstat fields are nanoseconds on a processor, nanoseconds waiting to run
    // and turns; only the last two are kept, the wait converted to microseconds.
    unsigned long long ran = 0, waited = 0, turns = 0;
    if (std::fscanf(f, "%llu %llu %llu", &ran, &waited, &turns) == 3)
        w = {static_cast<double>(waited) / 1000, static_cast<long long>(turns)};
    std::fclose(f);
    return w;
}

double waitperturnus(const queuewaits& before, const queuewaits& after)
{
    const long long turns = after.turns - before.turns;
    // For example, 500 µs more waiting over 100 more turns gives 5 µs per turn; no new turns gives
    // 0 rather than a division by zero.
    return turns > 0 ? (after.waitedus - before.waitedus) / static_cast<double>(turns) : 0;
}

int openraw(const std::string& device)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios t{};
    tcgetattr(fd, &t);
    // Raw mode turns off echo and line editing, so each byte passes unchanged and is readable at
    // once, without waiting for a newline.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

void echountilhangup(int device)
{
    // At its fastest: the same short turns as the deck's receiving thread.
    askshortturns();
    char chunk[256];
    for (;;) {
        ssize_t n = ::read(device, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 or EIO: the far end has hung up.
        if (n <= 0 || !writeall(device, std::string_view(chunk, static_cast<size_t>(n))))
            return;
    }
}

roundtrips bareecho(int count, size_t requestsize)
{
    pseudoterminal line;
    int device = openraw(line.device());
    if (device < 0)
        throw std::runtime_error("cannot open " + line.device());
    std::thread responder([device] { echountilhangup(device); });
    roundtrips figures = measureroundtrips(line.far(), std::string(requestsize, '\x20'), requestsize, count);
    // The hangup must come before the join: it is what makes the responder's read return and the
    // thread end.
    line.hangup();
    responder.join();
    ::close(device);
    return figures;
}

}  // namespace vidrex::bench
