// Random chunks from the serial line, with random player reports between
// them, into a fresh engine per input. Besides what the sanitizers catch, it
// checks what a controller relies on:
//   - no received byte is lost: every byte shows up in exactly one monitor
//     line (a frame or a dropped byte) or is still pending, except those a
//     ring without a framer had to give up and those a switch of protocol
//     dropped;
//   - every reply is one whole, well-formed message of its protocol, and the
//     time of a position reply is a valid timecode of the day in BCD.
// The protocol the engine starts in is chosen at build time; the input may
// switch it, between chunks or from a command's handler.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/dkutil.h"
#include "deck/tckey.h"

namespace {

using vidrex::tckey;

[[noreturn]] void fail(const char* what, const std::string& bytes)
{
    std::fprintf(stderr, "%s: %s\n", what, vidrex::dkutil::string2hex(bytes).c_str());
    std::abort();
}

bool endswith(const std::string& s, const char* tail)
{
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// How many received bytes a monitor line stands for.
size_t bytesinline(const std::string& line)
{
    if (endswith(line, " Err") || endswith(line, " Ack") || endswith(line, " Nak"))
        return 1;
    const size_t rx = line.find(" Rx-");
    return (rx == std::string::npos ? line.size() : rx) / 3;  // "XX " per byte
}

uint8_t sum(const std::string& s, size_t from, size_t to)
{
    uint8_t total = 0;
    for (size_t i = from; i < to; ++i)
        total = static_cast<uint8_t>(total + static_cast<uint8_t>(s[i]));
    return total;
}

// FF SS MM HH at `at`: two decimal digits each, below the frame rate, 60,
// 60 and 24.
void checktime(const std::string& reply, size_t at)
{
    const int limits[] = {vidrex::dkutil::currentrate().second, 60, 60, 24};
    for (size_t i = 0; i < 4; ++i) {
        const auto b = static_cast<uint8_t>(reply[at + i]);
        if ((b >> 4) > 9 || (b & 0x0F) > 9 || (b >> 4) * 10 + (b & 0x0F) >= limits[i])
            fail("position reply without a valid timecode", reply);
    }
}

void checksony(const std::string& reply)
{
    if (reply.empty())
        return;
    const size_t length = static_cast<uint8_t>(reply[0]) % 16 + 3;
    if (reply.size() != length || sum(reply, 0, length - 1) != static_cast<uint8_t>(reply.back()))
        fail("malformed Sony reply", reply);
    if (reply[0] == 0x74 && reply[1] == 0x04)  // CURRENT TIME SENSE
        checktime(reply, 2);
}

void checkvdcp(const std::string& reply)
{
    if (reply.size() <= 1) {
        if (reply.size() == 1 && reply[0] != 0x04 && reply[0] != 0x05)
            fail("VDCP single byte neither ACK nor NAK", reply);
        return;
    }
    if (reply[0] != 0x02 || reply.size() != static_cast<uint8_t>(reply[1]) + 3u ||
        sum(reply, 2, reply.size()) != 0)
        fail("malformed VDCP reply", reply);
    if (reply[1] == 0x07 && static_cast<uint8_t>(reply[3]) == 0x86 && reply[4] == 0x01)  // POSITION REQUEST
        checktime(reply, 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    namespace dkutil = vidrex::dkutil;
    dkutil::tcstd = in.ConsumeIntegralInRange<int32_t>(0, 2);
    dkutil::tczero = in.ConsumeIntegral<int32_t>();
    dkutil::frmoffset = in.ConsumeIntegral<int32_t>();

    tckey k;
    k.caption = "--:--:--:--";
    k.setprotocol(VIDREX_FUZZ_PROTOCOL);
    k.view = true;

    size_t received = 0, shown = 0, givenup = 0;
    std::string nested;         // handed in from the next command's handler
    int32_t nestedswitch = -1;  // made from the next command's handler, after its bytes
    int32_t replyframer = -1;   // the framer of a frame whose handler switched

    // A switch drops every byte received and not yet framed: those in the
    // ring and those still on their way into it.
    auto switchto = [&](int32_t protocol) {
        if (protocol == k.protocol)
            return;
        k.setprotocol(protocol);
        givenup = received - shown;
    };
    auto feednested = [&] {
        if (!nested.empty()) {
            const std::string bytes = std::move(nested);
            nested.clear();
            received += bytes.size();
            k.newrxdata(bytes);
        }
        if (nestedswitch >= 0) {
            if (replyframer < 0)
                replyframer = k.protocol;
            switchto(std::exchange(nestedswitch, -1));
        }
    };
    k.cmdin = [&](int32_t code) {
        k.settally(code);
        feednested();
    };
    k.cmdspd = [&](int32_t code, int32_t) {
        k.settally(code);
        feednested();
    };
    k.goframes = [&](uint32_t) {
        k.updgotof(2);
        feednested();
    };
    k.xpoll = [&] {
        k.setframes(k.frames + 1);
        feednested();
    };
    k.trackarm = [&](tckey::framebuffer&) { feednested(); };
    k.getrectally = [&](uint8_t b) {
        const int n = b & 0x0F;
        return std::string{static_cast<char>(0x70 + n), 0x30} + std::string(n, '\0');
    };
    // A reply is checked against the framer that cut its frame: the one
    // chosen now, unless the frame's own handler switched.
    k.txout = [&](const std::string& reply) {
        const int32_t framer = replyframer >= 0 ? std::exchange(replyframer, -1) : k.protocol;
        if (framer == tckey::sony)
            checksony(reply);
        else
            checkvdcp(reply);
    };
    k.viewin = [&](const std::string& line) { shown += bytesinline(line); };
    k.viewout = [](const std::string&) {};

    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const std::string chunk = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, 300));
            if (chunk.empty())
                break;
            // Without a framer the ring keeps only the newest 255 bytes.
            if (k.protocol != tckey::sony && k.protocol != tckey::vdcp) {
                const size_t total = k.pending() + chunk.size();
                givenup += total > 255 ? total - 255 : 0;
            }
            received += chunk.size();
            k.newrxdata(chunk);
            break;
        }
        case 4:
            switch (in.ConsumeIntegralInRange<int>(0, 4)) {
            case 0: k.settally(in.ConsumeIntegralInRange<int32_t>(0, 11)); break;
            case 1: k.updgotof(in.ConsumeIntegralInRange<int32_t>(0, 2)); break;
            case 2: k.updreversef(in.ConsumeBool()); break;
            case 3: k.setrecord(in.ConsumeBool()); break;
            case 4: k.setframes(in.ConsumeFloatingPoint<double>()); break;
            }
            break;
        case 5:
            nested = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, 64));
            break;
        case 6:
            k.pozrqf = in.ConsumeBool();
            break;
        case 7: {
            const int32_t protocol = in.ConsumeIntegralInRange<int32_t>(0, 2);
            if (in.ConsumeBool())
                nestedswitch = protocol;
            else
                switchto(protocol);
            break;
        }
        }
        if (shown + k.pending() + givenup != received)
            fail("received bytes unaccounted for", std::string());
    }
    return 0;
}
