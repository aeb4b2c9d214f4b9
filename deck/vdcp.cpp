// VDCP, device side. A frame is STX (02), a byte count, CMD1 (command group
// in the high nibble), CMD2, data, and a checksum that makes the bytes from
// CMD1 on add up to 0. ACK (04) and NAK (05) travel as single bytes.
#include <string>

#include "common/commandcodes.h"
#include "common/dkutil.h"
#include "deck/tckey.h"
#include "deck/tckeyinternal.h"

namespace vidrex {

using namespace engine;
using framebuffer = tckey::framebuffer;

namespace {

constexpr uint8_t stx = 0x02;
constexpr uint8_t ack = 0x04;
constexpr uint8_t nak = 0x05;
// Frame offsets.
constexpr int countat = 1, cmd1at = 2, cmd2at = 3, dataat = 4;
// A frame of this byte count or more would not fit the receive ring.
constexpr int firstbadcount = 253;

const std::string ackreply(1, static_cast<char>(ack));
const std::string nakreply(1, static_cast<char>(nak));

// The line of a byte outside any frame.
std::string strayline(uint8_t b)
{
    const char* what = b == ack ? " Ack" : b == nak ? " Nak" : " Err";
    return dkutil::byte2hex(b) + what;
}

// A reply body (byte count first) as it goes on the wire.
std::string onwire(const std::string& body)
{
    uint8_t sum = 0;
    for (size_t i = 1; i < body.size(); ++i)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(body[i]));
    return static_cast<char>(stx) + body + static_cast<char>(-sum);
}

// --- group 1X: immediate commands ----------------------------------------------

// The JOG distance: one unsigned data byte, or four bytes signed, least
// significant first.
int32_t jogdistance(const framebuffer& f)
{
    return f[countat] == 3 ? f[dataat] : dkutil::ba2int32(f, dataat);
}

// STEP and JOG move only the engine's position; the player's next push of
// its own position replaces it.
using immediateaction = void (*)(tckey&, const framebuffer&);
constexpr row<immediateaction> immediatetable[] = {
    {0x00, [](tckey& k, const framebuffer&) { raise(k.cmdin, cmd::stop); }},  // STOP
    {0x01, [](tckey& k, const framebuffer&) { raise(k.cmdin, cmd::play); }},  // PLAY
    {0x02, [](tckey& k, const framebuffer&) { k.setrecord(true); }},          // RECORD
    {0x03, [](tckey& k, const framebuffer&) { raise(k.cmdin, cmd::stop); }},  // FREEZE
    {0x04, [](tckey& k, const framebuffer&) { raise(k.cmdin, cmd::stop); }},  // STILL
    {0x05,                                                                    // STEP
     [](tckey& k, const framebuffer&) {
         const double from = k.frames;
         raise(k.cmdin, cmd::stop);
         k.setframes(from + 1);
     }},
    {0x06, [](tckey& k, const framebuffer&) { raise(k.cmdin, cmd::play); }},  // CONTINUE
    {0x07,                                                                    // JOG
     [](tckey& k, const framebuffer& f) {
         raise(k.cmdin, cmd::stop);
         k.setframes(k.frames + jogdistance(f));
     }},
    // VARIABLE PLAY: the state only, without rebuilding the status bytes
    // or telling anyone; the player is not driven.
    {0x08, [](tckey& k, const framebuffer&) { k.tally = cmd::shuttle; }},
    {0x09, [](tckey&, const framebuffer&) {}},  // UNFREEZE
    {0x0A, [](tckey&, const framebuffer&) {}},  // EE MODE
};

// --- group 3X: sense requests --------------------------------------------------

// PORT STATUS REQUEST: constant status bytes for each bit of the bitmap.
std::string portstatus(uint8_t bitmap)
{
    std::string status;
    if (bitmap & 0x01)
        status += bytes({0x00, 0x01});
    if (bitmap & 0x02)
        status += std::string(bitmap & 0x40 ? 2 : 1, '\0');
    if (bitmap & 0x04)
        status += std::string(bitmap & 0x20 ? 6 : 3, '\0');
    if (bitmap & 0x08)
        status += bytes({0x01});
    if (bitmap & 0x10)
        status += bytes({0x00, 0x01, 0x02, 0x04});
    return status;
}

// Each returns the reply body, byte count first, or nothing.
using senseaction = std::string (*)(tckey&, const framebuffer&);
constexpr row<senseaction> sensetable[] = {
    {0x01,  // OPEN PORT: always granted
     [](tckey&, const framebuffer& f) { return bytes({0x03, f[cmd1at], 0x81, 0x01}); }},
    {0x05,  // PORT STATUS REQUEST
     [](tckey&, const framebuffer& f) {
         const std::string status = portstatus(f[dataat]);
         const uint8_t count = static_cast<uint8_t>(3 + status.size());
         return bytes({count, f[cmd1at], 0x85, f[dataat]}) + status;
     }},
    {0x06,  // POSITION REQUEST: type 01 is the displayed position
     [](tckey& k, const framebuffer& f) {
         const uint8_t type = f[dataat];
         if (type != 0x01)
             return bytes({0x03, f[cmd1at], 0x86, type});
         return dkutil::appendtcstr(bytes({0x07, f[cmd1at], 0x86, 0x01}), k.caption);
     }},
    {0x86,  // a position returned by the controller, FF SS MM HH after one byte
     [](tckey& k, const framebuffer& f) {
         k.setpoz(dkutil::bcd2text(f[dataat + 4]) + ":" + dkutil::bcd2text(f[dataat + 3]) + ":" +
                  dkutil::bcd2text(f[dataat + 2]) + ":" + dkutil::bcd2text(f[dataat + 1]));
         return std::string();
     }},
};

// --- dispatch by command group -------------------------------------------------

using grouphandler = std::string (tckey::*)(framebuffer&);
constexpr grouphandler grouptable[16] = {
    nullptr, &tckey::vdcprxcmd1, nullptr, &tckey::vdcprxcmd3,
};

}  // namespace

void tckey::chkvdcp()
{
    while (inp != outp) {
        const uint8_t first = ringat(0);
        if (first != stx) {
            if (monitoring())
                viewin(strayline(first));
            ++outp;
            continue;
        }
        if (pending() < 3)
            return;  // no time-out: the frame waits for its bytes
        const int count = ringat(countat);
        if (count < firstbadcount) {
            const int length = count + 3;
            if (pending() < length)
                return;
            const uint8_t sum = copyframe(length - 1, cmd1at);
            const uint8_t checksum = ringat(length - 1);
            if (static_cast<uint8_t>(sum + checksum) == 0) {
                if (monitoring())
                    viewin(receivedhex(length - 2, checksum));
                answer(&tckey::parsevdcp, length);
                continue;
            }
        }
        // Only the STX goes: the byte count and what follows are scanned
        // again as fresh input.
        if (monitoring())
            viewin(strayline(stx));
        ++outp;
    }
}

std::string tckey::parsevdcp(framebuffer& frame)
{
    const grouphandler handler = grouptable[frame[cmd1at] >> 4];
    return handler ? (this->*handler)(frame) : nakreply;
}

// The reply leaves after the command's events have returned.
std::string tckey::vdcprxcmd1(framebuffer& frame)
{
    const immediateaction action = find<immediateaction>(immediatetable, frame[cmd2at]);
    if (!action)
        return nakreply;
    action(*this, frame);
    return ackreply;
}

std::string tckey::vdcprxcmd3(framebuffer& frame)
{
    const uint8_t cmd2 = frame[cmd2at];
    const senseaction action = find<senseaction>(sensetable, cmd2);
    // Requests from 80 up are accepted silently when unknown.
    const std::string body = action ? action(*this, frame) : cmd2 < 0x80 ? nakreply : std::string();
    return body.size() > 1 ? onwire(body) : body;
}

}  // namespace vidrex
