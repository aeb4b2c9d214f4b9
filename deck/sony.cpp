// Sony 9-pin, device side. A frame is CMD1 (command group in the high
// nibble, data count n in the low nibble), CMD2, n data bytes and the 8-bit
// sum of all of them; replies are built the same way.
#include <string>

#include "common/commandcodes.h"
#include "common/dkutil.h"
#include "deck/tckey.h"
#include "deck/tckeyinternal.h"

namespace vidrex {

using namespace engine;
using framebuffer = tckey::framebuffer;

namespace {

const std::string ack = bytes({0x10, 0x01, 0x11});

// A dropped byte shows in hexadecimal without a leading zero.
std::string droppedline(uint8_t b)
{
    std::string hex = dkutil::byte2hex(b);
    if (b < 0x10)
        hex.erase(0, 1);
    return hex + " Err";
}

// --- group 2X: transport control ---------------------------------------------

// Speed data in thousandths of play speed; a second speed byte is not used.
int32_t speedof(const framebuffer& f)
{
    return dkutil::sony2frac(f[2]);
}

using transportaction = void (*)(tckey&, const framebuffer&);
constexpr row<transportaction> transporttable[] = {
    {0x00, [](tckey& k, const framebuffer&) { raise(k.cmdin, cmd::stop); }},                          // STOP
    {0x01, [](tckey& k, const framebuffer&) { raise(k.cmdin, cmd::play); }},                          // PLAY
    {0x10, [](tckey& k, const framebuffer&) { raise(k.cmdin, cmd::fastforward); }},                   // FAST FWD
    {0x11, [](tckey& k, const framebuffer& f) { raise(k.cmdspd, cmd::jog, speedof(f)); }},            // JOG FWD
    {0x12, [](tckey& k, const framebuffer& f) { raise(k.cmdspd, cmd::varispeed, speedof(f)); }},      // VAR FWD
    {0x13, [](tckey& k, const framebuffer& f) { raise(k.cmdspd, cmd::shuttle, speedof(f)); }},        // SHUTTLE FWD
    {0x20, [](tckey& k, const framebuffer&) { raise(k.cmdin, cmd::rewind); }},                        // REWIND
    {0x21, [](tckey& k, const framebuffer& f) { raise(k.cmdspd, cmd::jog, -speedof(f)); }},           // JOG REV
    {0x22,                                                                                            // VAR REV
     [](tckey& k, const framebuffer& f) {
         // Reverse at play speed is the player's own reverse play.
         if (f[2] == 0x40)
             raise(k.cmdin, cmd::reverseplay);
         else
             raise(k.cmdspd, cmd::varispeed, -speedof(f));
     }},
    {0x23, [](tckey& k, const framebuffer& f) { raise(k.cmdspd, cmd::shuttle, -speedof(f)); }},       // SHUTTLE REV
    {0x31, [](tckey& k, const framebuffer& f) { raise(k.goframes, dkutil::sonyarray2frmo(f, 2)); }},  // CUE UP WITH DATA
    {0x64, [](tckey& k, const framebuffer&) { k.setrecord(false); }},                                 // EDIT OFF
    {0x65, [](tckey& k, const framebuffer&) { k.setrecord(true); }},                                  // EDIT ON
};

// --- group 6X: sense requests --------------------------------------------------

using senseaction = std::string (*)(tckey&, framebuffer&);
constexpr row<senseaction> sensetable[] = {
    {0x0C,                                                                      // CURRENT TIME SENSE: the position is taken before the extra poll
     [](tckey& k, framebuffer& f) {
         std::string body = k.buildpoztally(f[2]);
         if (k.pozrqf)
             raise(k.xpoll);
         return body;
     }},
    {0x20, [](tckey& k, framebuffer& f) { return k.buildstatustally(f[2]); }},  // STATUS SENSE
    {0x30,                                                                      // EDIT PRESET SENSE
     [](tckey& k, framebuffer& f) { return k.getrectally ? k.getrectally(f[2]) : std::string(); }},
};

// --- dispatch by command group -------------------------------------------------

using grouphandler = std::string (tckey::*)(framebuffer&);
// Groups without a handler are accepted and answered with nothing.
constexpr grouphandler grouptable[16] = {
    &tckey::s9in0x, nullptr, &tckey::s9in2x, nullptr, &tckey::s9in4x, nullptr, &tckey::s9in6x, nullptr,
};

}  // namespace

void tckey::chkp2()
{
    while (inp != outp) {
        const int length = ringat(0) % 16 + 3;
        if (pending() < length)
            return;  // no time-out: the frame waits for its bytes
        const uint8_t sum = copyframe(length - 1, 0);
        const uint8_t checksum = ringat(length - 1);
        if (sum != checksum) {
            // Resynchronise one byte at a time.
            if (monitoring())
                viewin(droppedline(ringat(0)));
            ++outp;
            continue;
        }
        if (monitoring())
            viewin(receivedhex(length - 2, checksum) + " Rx-" + std::to_string(rxindex));
        answer(&tckey::parsep2cmd, length);
    }
}

std::string tckey::parsep2cmd(framebuffer& frame)
{
    const grouphandler handler = grouptable[frame[0] >> 4];
    return handler ? (this->*handler)(frame) : std::string();
}

std::string tckey::s9in0x(framebuffer& frame)
{
    constexpr uint8_t devicetyperequest = 0x11;
    if (frame[1] != devicetyperequest)
        return ack;
    // The device type tells the controller the timecode rate.
    uint8_t rate = 0x00;
    if (dkutil::tcstd == 0)
        rate = 0x01;
    else if (dkutil::tcstd == 2)
        rate = 0x02;
    return dkutil::appendsum(bytes({0x12, 0x11, rate, 0xA5}));
}

// Acknowledged only after the command's events have returned, so the
// player has taken the command before the controller hears about it.
std::string tckey::s9in2x(framebuffer& frame)
{
    if (const transportaction action = find<transportaction>(transporttable, frame[1]))
        action(*this, frame);
    return ack;
}

std::string tckey::s9in4x(framebuffer& frame)
{
    constexpr uint8_t editpreset = 0x30;
    if (frame[1] == editpreset)
        raise(trackarm, frame);
    return ack;
}

std::string tckey::s9in6x(framebuffer& frame)
{
    const senseaction action = find<senseaction>(sensetable, frame[1]);
    const std::string body = action ? action(*this, frame) : getnak();
    // An owner that gives no edit preset status sends nothing, not a lone checksum.
    return body.empty() ? body : dkutil::appendsum(body);
}

std::string tckey::buildpoztally(uint8_t)
{
    return dkutil::appendtcstr(bytes({0x74, 0x04}), caption);
}

// Positions past the sixteen status bytes answer 00.
std::string tckey::buildstatustally(uint8_t databyte)
{
    const int count = databyte % 16;
    const int start = databyte / 16;
    std::string body = bytes({static_cast<uint8_t>(0x70 + count), 0x20});
    for (int i = start; i < start + count; ++i)
        body += static_cast<char>(i < static_cast<int>(statusarray.size()) ? statusarray[i] : 0);
    return body;
}

std::string tckey::getnak()
{
    return bytes({0x11, 0x12, 0x01});  // unrecognised command
}

}  // namespace vidrex
