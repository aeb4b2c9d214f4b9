// How many requests per second the deck engine answers, against what the
// serial line can bring in. An edit controller polls status and time all the
// time and sends a transport command now and then; the stream below mixes
// them that way, and the owner reports the player's state back from inside
// each command, as the Transport window does.
//
// Figures, one per line at the end:
//   *_frames_per_second   requests handled per second
//   *_line_multiple       that, divided by the requests per second the line
//                         carries (38400 baud, 8 data bits, odd parity, one
//                         stop bit: 11 bits a byte, 3490.9 bytes/s)
//   plumbing_*            the baseline measured in the same run: the same
//                         chunks stored in a ring and one reply sent per
//                         frame through the same kind of event, nothing parsed
//   *_cost_vs_plumbing_ratio  the engine's time per request over the baseline's
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "deck/tckey.h"

namespace vidrex {
namespace {

constexpr double linebytespersecond = 38400.0 / 11.0;
// Chunks per measured run, and runs per figure (the best one counts).
constexpr int streamframes = 100000;
constexpr int repetitions = 7;
// The player pushes its position every 40 ms: about 32 requests at line speed.
constexpr int framespertick = 32;

std::string sonyframe(std::initializer_list<uint8_t> body)
{
    std::string frame(body.begin(), body.end());
    uint8_t sum = 0;
    for (uint8_t b : body)
        sum = static_cast<uint8_t>(sum + b);
    return frame + static_cast<char>(sum);
}

std::string vdcpframe(std::initializer_list<uint8_t> body)
{
    std::string frame = {0x02, static_cast<char>(body.size())};
    uint8_t sum = 0;
    for (uint8_t b : body) {
        frame += static_cast<char>(b);
        sum = static_cast<uint8_t>(sum + b);
    }
    return frame + static_cast<char>(-sum);
}

uint8_t bcd(int n)
{
    return static_cast<uint8_t>((n / 10) * 16 + n % 10);
}

// Per twenty requests: 7 status, 7 time, 1 play, 1 cue, 2 jog, 2 shuttle.
std::vector<std::string> sonystream()
{
    std::mt19937 random(1);
    std::vector<std::string> stream;
    for (int i = 0; i < streamframes; ++i) {
        const int kind = i % 20;
        const uint8_t speed = static_cast<uint8_t>(random() % 128);
        const bool reverse = random() % 2;
        if (kind < 7)
            stream.push_back(sonyframe({0x61, 0x20, 0x0F}));  // 15 status bytes
        else if (kind < 14)
            stream.push_back(sonyframe({0x61, 0x0C, 0x01}));
        else if (kind == 14)
            stream.push_back(sonyframe({0x20, 0x01}));
        else if (kind == 15)
            stream.push_back(sonyframe({0x24, 0x31, bcd(random() % 25), bcd(random() % 60), bcd(random() % 60),
                                        bcd(random() % 24)}));
        else if (kind < 18)
            stream.push_back(sonyframe({0x21, static_cast<uint8_t>(reverse ? 0x21 : 0x11), speed}));
        else
            stream.push_back(sonyframe({0x21, static_cast<uint8_t>(reverse ? 0x23 : 0x13), speed}));
    }
    return stream;
}

// The VDCP counterpart: status and position requests, play, jog and step.
std::vector<std::string> vdcpstream()
{
    std::mt19937 random(2);
    std::vector<std::string> stream;
    for (int i = 0; i < streamframes; ++i) {
        const int kind = i % 20;
        if (kind < 7)
            stream.push_back(vdcpframe({0x30, 0x05, 0x1F}));
        else if (kind < 14)
            stream.push_back(vdcpframe({0x30, 0x06, 0x01}));
        else if (kind < 16)
            stream.push_back(vdcpframe({0x10, 0x01}));
        else if (kind < 18)
            stream.push_back(vdcpframe({0x10, 0x07, static_cast<uint8_t>(random() % 256)}));
        else
            stream.push_back(vdcpframe({0x10, 0x05}));
    }
    return stream;
}

double meanbytes(const std::vector<std::string>& stream)
{
    size_t total = 0;
    for (const std::string& frame : stream)
        total += frame.size();
    return static_cast<double>(total) / stream.size();
}

// The owner as the Transport window and the player are to the engine.
struct owner {
    explicit owner(tckey& engine, bool monitor) : k(engine)
    {
        k.cmdin = [this](int32_t code) { k.settally(code); };
        k.cmdspd = [this](int32_t code, int32_t) { k.settally(code); };
        k.goframes = [this](uint32_t) { k.updgotof(2); };
        k.txout = [this](const std::string& reply) { sent += reply.size(); };
        k.getrectally = [](uint8_t) { return std::string{0x70, 0x30}; };
        k.view = monitor;
        if (monitor) {
            k.viewin = [this](const std::string& line) { shown += line.size(); };
            k.viewout = [this](const std::string& line) { shown += line.size(); };
        }
    }
    tckey& k;
    size_t sent = 0, shown = 0;
};

using steady = std::chrono::steady_clock;

// Seconds for the best of several passes of `pass`.
template <class Pass>
double best(Pass pass)
{
    double fastest = 1e9;
    for (int r = 0; r < repetitions; ++r) {
        const auto start = steady::now();
        pass();
        fastest = std::min(fastest, std::chrono::duration<double>(steady::now() - start).count());
    }
    return fastest;
}

// Seconds per request through the engine.
double engineseconds(const std::vector<std::string>& stream, int32_t protocol, bool bytewise, bool monitor)
{
    tckey k;
    k.caption = "--:--:--:--";
    k.setprotocol(protocol);
    owner o(k, monitor);
    double frame = 0;
    const double seconds = best([&] {
        for (size_t i = 0; i < stream.size(); ++i) {
            if (i % framespertick == 0)
                k.setframes(++frame);
            if (!bytewise) {
                k.newrxdata(stream[i]);
                continue;
            }
            for (char c : stream[i])
                k.newrxdata(std::string(1, c));
        }
    });
    if (o.sent == 0 || k.pending() != 0)
        std::fprintf(stderr, "the engine did not answer the whole stream\n");
    return seconds / stream.size();
}

// The baseline: chunks into a ring, one reply per frame through an event.
double plumbingseconds(const std::vector<std::string>& stream)
{
    std::array<uint8_t, 256> ring{};
    uint8_t in = 0;
    size_t sent = 0;
    std::function<void(const std::string&)> txout = [&](const std::string& reply) { sent += reply.size(); };
    const std::string reply = {0x10, 0x01, 0x11};
    const double seconds = best([&] {
        for (const std::string& chunk : stream) {
            for (char c : chunk)
                ring[in++] = static_cast<uint8_t>(c);
            txout(reply);
        }
    });
    if (sent == 0 || ring[0] == 0xFF)
        std::fprintf(stderr, "baseline lost\n");
    return seconds / stream.size();
}

struct figure {
    std::string name;
    double value;
};

}  // namespace
}  // namespace vidrex

int main()
{
    using namespace vidrex;
    const std::vector<std::string> sony = sonystream();
    const std::vector<std::string> vdcp = vdcpstream();
    const double sonyline = linebytespersecond / meanbytes(sony);
    const double vdcpline = linebytespersecond / meanbytes(vdcp);

    const double plumbing = plumbingseconds(sony);
    const double sonychunks = engineseconds(sony, tckey::sony, false, false);
    const double sonybytes = engineseconds(sony, tckey::sony, true, false);
    const double sonymonitor = engineseconds(sony, tckey::sony, false, true);
    const double vdcpchunks = engineseconds(vdcp, tckey::vdcp, false, false);
    const double vdcpbytes = engineseconds(vdcp, tckey::vdcp, true, false);

    std::printf("deck engine: %d requests a run, best of %d runs\n", streamframes, repetitions);
    std::printf("Sony stream: %.2f bytes a request, the line carries %.0f requests/s\n", meanbytes(sony), sonyline);
    std::printf("VDCP stream: %.2f bytes a request, the line carries %.0f requests/s\n", meanbytes(vdcp), vdcpline);
    std::printf("chunks: one request a chunk; bytewise: one byte a chunk; monitor: traffic lines built\n\n");

    const figure figures[] = {
        {"line_bytes_per_second", linebytespersecond},
        {"plumbing_ns_per_request", plumbing * 1e9},
        {"sony_ns_per_request", sonychunks * 1e9},
        {"sony_frames_per_second", 1 / sonychunks},
        {"sony_line_multiple", 1 / sonychunks / sonyline},
        {"sony_bytewise_line_multiple", 1 / sonybytes / sonyline},
        {"sony_monitor_line_multiple", 1 / sonymonitor / sonyline},
        {"sony_cost_vs_plumbing_ratio", sonychunks / plumbing},
        {"vdcp_ns_per_request", vdcpchunks * 1e9},
        {"vdcp_frames_per_second", 1 / vdcpchunks},
        {"vdcp_line_multiple", 1 / vdcpchunks / vdcpline},
        {"vdcp_bytewise_line_multiple", 1 / vdcpbytes / vdcpline},
        {"vdcp_cost_vs_plumbing_ratio", vdcpchunks / plumbing},
    };
    for (const figure& f : figures)
        std::printf("%s: %.1f\n", f.name.c_str(), f.value);
    return 0;
}
