#pragma once
// A stand-in for the engine's owner: binds every event and writes each one
// into one trace, in the order raised, so a test sees events, replies and
// monitor lines interleaved as they happened. Reactions (the player
// reporting back, a nested read) are hooked in per test.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/dkutil.h"
#include "deck/tckey.h"
#include "tests/common/rateguard.h"

namespace vidrex {

// Bytes from hex text with blanks: "20 01 21".
inline std::string hex(const std::string& text)
{
    std::string bytes, pair;
    std::istringstream in(text);
    while (in >> pair)
        bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
    return bytes;
}

// Hex text of bytes, blanks between, none at the end.
inline std::string hexof(const std::string& bytes)
{
    std::string text = dkutil::string2hex(bytes);
    if (!text.empty())
        text.pop_back();
    return text;
}

// A VDCP frame from hex text of CMD1, CMD2 and the data: STX, the byte
// count, the bytes and their checksum.
inline std::string vdcpframe(const std::string& text)
{
    const std::string body = hex(text);
    uint8_t sum = 0;
    for (char c : body)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    return "\x02" + std::string(1, static_cast<char>(body.size())) + body + std::string(1, static_cast<char>(-sum));
}

struct fakeowner {
    explicit fakeowner(tckey& engine) : k(engine)
    {
        k.cmdin = [this](int32_t code) {
            log("cmdin " + std::to_string(code));
            if (oncmdin)
                oncmdin(code);
        };
        k.cmdspd = [this](int32_t code, int32_t speed) {
            log("cmdspd " + std::to_string(code) + " " + std::to_string(speed));
        };
        k.goframes = [this](uint32_t frame) {
            log("goframes " + std::to_string(frame));
            if (ongoframes)
                ongoframes(frame);
        };
        k.txout = [this](const std::string& bytes) {
            log(bytes.empty() ? "txout" : "txout " + hexof(bytes));
            sent += bytes;
        };
        // Brackets keep the blanks of monitor lines visible.
        k.viewin = [this](const std::string& line) { log("viewin [" + line + "]"); };
        k.viewout = [this](const std::string& line) { log("viewout [" + line + "]"); };
        k.newtally = [this](int32_t code) { log("newtally " + std::to_string(code)); };
        k.trackarm = [this](tckey::framebuffer& frame) {
            const int last = frame[0] % 16 + 1;
            log("trackarm " + hexof(std::string(frame.begin(), frame.begin() + last + 1)));
        };
        k.xpoll = [this] {
            log("xpoll");
            if (onxpoll)
                onxpoll();
        };
        // The Transport window's answer: no edit preset bit set.
        k.getrectally = [this](uint8_t b) {
            log("getrectally " + dkutil::byte2hex(b));
            const int n = b & 0x0F;
            return std::string{static_cast<char>(0x70 + n), 0x30} + std::string(n, '\0');
        };
    }

    void log(const std::string& line) { trace.push_back(line); }
    // Feeds hex text as one chunk.
    void feed(const std::string& hextext) { k.newrxdata(hex(hextext)); }

    tckey& k;
    std::vector<std::string> trace;
    std::string sent;
    std::function<void(int32_t)> oncmdin;
    std::function<void(uint32_t)> ongoframes;
    std::function<void()> onxpoll;
};

// A row of an exchange table: chunks in, the whole trace out.
struct exchange {
    const char* name;
    std::vector<std::string> chunks;  // hex text, one chunk each
    std::vector<std::string> trace;   // with the monitor on
    // Runs before the chunks, after the owner is bound; its events are not traced.
    std::function<void(tckey&, fakeowner&)> before = nullptr;
    // Checks after the chunks.
    std::function<void(tckey&)> after = nullptr;
};

// Test names and failure messages show the row's name.
inline void PrintTo(const exchange& row, std::ostream* out)
{
    *out << row.name;
}

// Runs one row on a fresh engine and answers the trace. The engine starts as
// the Transport window leaves it: position display "--:--:--:--".
inline std::vector<std::string> runexchange(const exchange& row, int32_t protocol, bool monitor)
{
    tckey k;
    k.caption = "--:--:--:--";
    k.setprotocol(protocol);
    k.view = monitor;
    fakeowner owner(k);
    if (row.before)
        row.before(k, owner);
    owner.trace.clear();
    for (const std::string& chunk : row.chunks)
        owner.feed(chunk);
    if (row.after)
        row.after(k);
    return owner.trace;
}

// The trace with the monitor lines left out.
inline std::vector<std::string> withoutmonitor(const std::vector<std::string>& trace)
{
    std::vector<std::string> rest;
    for (const std::string& line : trace)
        if (line.rfind("viewin ", 0) != 0 && line.rfind("viewout ", 0) != 0)
            rest.push_back(line);
    return rest;
}

// A table of rows, one test each, named after the row; the timecode rate
// and preset a row changes are restored after it.
class exchangetest : public testing::TestWithParam<exchange> {
protected:
    // The monitor only adds its lines: everything else happens alike.
    void check(int32_t protocol)
    {
        EXPECT_EQ(runexchange(GetParam(), protocol, true), GetParam().trace);
        EXPECT_EQ(runexchange(GetParam(), protocol, false), withoutmonitor(GetParam().trace));
    }

    rateguard rate;
};

inline std::string rowname(const testing::TestParamInfo<exchange>& info)
{
    std::string name;
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

}  // namespace vidrex
