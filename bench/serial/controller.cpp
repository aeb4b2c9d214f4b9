// The edit controller of the reply-latency benchmark: a process of its own,
// as a real controller is a machine of its own at the far end of the cable.
//
//   serial_controller <descriptor of the deck line's far end> <seconds> [record file]
//                     [--polls-only | --every-fifth]
//
// Every frame period (40 ms at 25 frames per second) it asks the deck for
// its CURRENT TIME and its STATUS, as an edit controller does, and once a
// second or so a transport command goes in between: cue up to the start,
// play, variable play at play speed, play. With --polls-only it only asks,
// as a controller watching a deck that someone else drives. With
// --every-fifth a cue or a play goes in every fifth period, as a controller
// searching for an edit point sends them: a cue to a second of the first
// eight, then play from there. Each request waits for its reply
// before the next goes out. Right after each deck request the same bytes go
// to a bare echo responder, a process of its own on a pseudo-terminal of its
// own, so that both sets of figures come from the same moments of the run.
// Prints its figures one per line as "name: value". With a record file, it
// also writes there one line per measured deck request: the moment it went
// out, in nanoseconds of the monotonic clock, and its round trip in
// microseconds, so that the deck's side can tell what held each reply up.
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/serial/ptypair.h"
#include "platform/threadturns.h"
#include "tests/support/pseudoterminal.h"

namespace vidrex::bench {
namespace {

constexpr auto frameperiod = std::chrono::milliseconds(40);
constexpr int framespersecond = 25;
// The first second runs unmeasured: the movie's first cue and the caches settle.
constexpr int warmupframes = framespersecond;
// What the protocol allows a deck for its reply.
constexpr double replyallowanceus = 9000;

std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

struct request {
    const char* name;
    std::string frame;
    size_t replysize;
    std::string replystart;  // the reply's first bytes
};

const request currenttime{"current time sense", bytes({0x61, 0x0C, 0x01, 0x6E}), 7, bytes({0x74, 0x04})};
const request statussense{"status sense", bytes({0x61, 0x20, 0x0A, 0x8B}), 13, bytes({0x7A, 0x20})};
const request cueupstart{"cue up with data 00:00:00:00", bytes({0x24, 0x31, 0, 0, 0, 0, 0x55}), 3,
                         bytes({0x10, 0x01})};
const request play{"play", bytes({0x20, 0x01, 0x21}), 3, bytes({0x10, 0x01})};
const request variableplay{"var forward at play speed", bytes({0x21, 0x12, 0x40, 0x73}), 3, bytes({0x10, 0x01})};

// Cue up with data to whole second `second` (below 60).
request cueupsecond(int second)
{
    const int bcd = (second / 10) << 4 | second % 10;
    return {"cue up with data", bytes({0x24, 0x31, 0, bcd, 0, 0, (0x24 + 0x31 + bcd) & 0xFF}), 3, bytes({0x10, 0x01})};
}

// The transport command of a frame period: an eight-second cycle, so that
// the ten-second clip plays without reaching its end.
const request* transportcommand(int frame, bool everyfifth)
{
    if (everyfifth) {
        static const std::vector<request> cues = [] {
            std::vector<request> r;
            for (int second = 0; second < 8; ++second)
                r.push_back(cueupsecond(second));
            return r;
        }();
        if (frame % 5 != 0)
            return nullptr;
        const int turn = frame / 5;
        // Seconds in a scattered order, so that most cues seek.
        return turn % 2 == 0 ? &cues[(turn / 2 * 3) % cues.size()] : &play;
    }
    switch (frame % (8 * framespersecond)) {
    case 0: return &cueupstart;
    case 5: return &play;
    case 3 * framespersecond: return &variableplay;
    case 5 * framespersecond: return &play;
    default: return nullptr;
    }
}

bool wellformed(const request& r, const std::string& reply)
{
    if (reply.size() != r.replysize || reply.compare(0, r.replystart.size(), r.replystart) != 0)
        return false;
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < reply.size(); ++i)
        sum += static_cast<uint8_t>(reply[i]);
    return static_cast<uint8_t>(sum) == static_cast<uint8_t>(reply.back());
}

// Timecode frames at 25 per second from the BCD bytes FF SS MM HH.
int bcdframes(const std::string& b, size_t at)
{
    auto field = [&](size_t i) {
        const auto v = static_cast<uint8_t>(b[at + i]);
        return (v >> 4) * 10 + (v & 0x0F);
    };
    return ((field(3) * 60 + field(2)) * 60 + field(1)) * framespersecond + field(0);
}

// A bare responder in a process of its own; answers the descriptor of its
// line's far end once it echoes.
struct echoprocess {
    pseudoterminal line;
    pid_t pid = -1;

    echoprocess(int otherfd)
    {
        pid = fork();
        if (pid == 0) {
            ::close(line.far());
            ::close(otherfd);
            int device = openraw(line.device());
            if (device < 0 || ::write(device, "!", 1) != 1)
                _exit(1);
            echountilhangup(device);
            _exit(0);
        }
        std::string ready;
        if (pid < 0 || roundtrip(line.far(), "", 1, ready) < 0)
            throw std::runtime_error("no echo responder");
    }
    ~echoprocess()
    {
        line.hangup();
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }
};

int run(int deck, int seconds, FILE* record, bool pollsonly, bool everyfifth)
{
    // A real controller is a machine of its own: its own waits for a
    // processor would blur both sets of figures towards each other.
    askshortturns();
    echoprocess echo(deck);
    std::vector<double> replies, transports, echoes;
    int missing = 0, wrong = 0, stale = 0, periods = 0, advanced = 0, lastposition = -1;
    std::string reply;

    auto exchange = [&](const request& r, bool measured, std::vector<double>* kind) {
        // Bytes before a request are a reply that came after its request
        // counted as missing, or one more than was asked for: read as the
        // next request's, they would put every reply after it out of step.
        // A controller drops them; they are counted.
        int pending = 0;
        if (ioctl(deck, FIONREAD, &pending) == 0 && pending > 0) {
            ++stale;
            tcflush(deck, TCIFLUSH);
        }
        std::chrono::steady_clock::time_point sent;
        double took = roundtrip(deck, r.frame, r.replysize, reply, &sent);
        if (took < 0) {
            ++missing;
            return;
        }
        if (!wellformed(r, reply)) {
            ++wrong;
            std::fprintf(stderr, "%s: unexpected reply (%zu bytes)\n", r.name, reply.size());
        }
        if (measured) {
            if (record)
                std::fprintf(record, "%lld %.1f\n", static_cast<long long>(sent.time_since_epoch().count()), took);
            replies.push_back(took);
            if (kind)
                kind->push_back(took);
        }
    };
    auto echoround = [&](const request& r, bool measured) {
        std::string back;
        double took = roundtrip(echo.line.far(), r.frame, r.frame.size(), back);
        if (took >= 0 && measured)
            echoes.push_back(took);
    };

    const std::string echostat = "/proc/" + std::to_string(echo.pid) + "/schedstat";
    const queuewaits echobefore = readqueuewaits(echostat);
    const int frames = seconds * framespersecond;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int frame = 0; frame < frames; ++frame) {
        const bool measured = frame >= warmupframes;
        exchange(currenttime, measured, nullptr);
        if (reply.size() == currenttime.replysize) {
            const int position = bcdframes(reply, 2);
            if (measured) {
                ++periods;
                advanced += position > lastposition;
            }
            lastposition = position;
        }
        echoround(currenttime, measured);
        exchange(statussense, measured, nullptr);
        echoround(statussense, measured);
        if (const request* command = pollsonly ? nullptr : transportcommand(frame, everyfifth))
            exchange(*command, measured, &transports);

        // The next period starts on the schedule, however long this one took.
        const auto next = std::chrono::nanoseconds(frameperiod) * (frame + 1);
        timespec at = start;
        at.tv_sec += static_cast<time_t>(next.count() / 1'000'000'000);
        at.tv_nsec += static_cast<long>(next.count() % 1'000'000'000);
        if (at.tv_nsec >= 1'000'000'000) {
            at.tv_sec += 1;
            at.tv_nsec -= 1'000'000'000;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    }

    const double echowait = waitperturnus(echobefore, readqueuewaits(echostat));
    int late = 0;
    for (double r : replies)
        late += r > replyallowanceus;
    const roundtrips deckfigures = summarise(replies);
    const roundtrips echofigures = summarise(echoes);
    const roundtrips transportfigures = summarise(transports);
    std::printf("requests: %zu\n", replies.size());
    std::printf("reply_median_us: %.1f\n", deckfigures.median);
    std::printf("reply_p99_us: %.1f\n", deckfigures.p99);
    std::printf("reply_max_us: %.1f\n", deckfigures.max);
    std::printf("echo_median_us: %.1f\n", echofigures.median);
    std::printf("echo_p99_us: %.1f\n", echofigures.p99);
    std::printf("echo_max_us: %.1f\n", echofigures.max);
    std::printf("p99_ratio_to_echo: %.2f\n", echofigures.p99 > 0 ? deckfigures.p99 / echofigures.p99 : 0);
    std::printf("max_ratio_to_echo: %.2f\n", echofigures.max > 0 ? deckfigures.max / echofigures.max : 0);
    std::printf("echo_wait_per_turn_us: %.1f\n", echowait);
    std::printf("replies_over_9ms: %d\n", late);
    std::printf("replies_missing: %d\n", missing);
    std::printf("replies_malformed: %d\n", wrong);
    std::printf("replies_stale: %d\n", stale);
    std::printf("transport_reply_median_us: %.1f\n", transportfigures.median);
    std::printf("transport_reply_max_us: %.1f\n", transportfigures.max);
    std::printf("position_advanced_percent: %.1f\n", periods ? 100.0 * advanced / periods : 0);
    return missing == 0 && wrong == 0 ? 0 : 1;
}

}  // namespace
}  // namespace vidrex::bench

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool pollsonly = false, everyfifth = false;
    while (!args.empty() && args.back().starts_with("--")) {
        pollsonly = pollsonly || args.back() == "--polls-only";
        everyfifth = everyfifth || args.back() == "--every-fifth";
        args.pop_back();
    }
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr,
                     "usage: %s <descriptor of the deck line's far end> <seconds> [record file] "
                     "[--polls-only | --every-fifth]\n",
                     argv[0]);
        return 2;
    }
    try {
        FILE* record = args.size() == 3 ? std::fopen(args[2].c_str(), "w") : nullptr;
        const int status =
            vidrex::bench::run(std::atoi(args[0].c_str()), std::atoi(args[1].c_str()), record, pollsonly, everyfifth);
        if (record)
            std::fclose(record);
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
