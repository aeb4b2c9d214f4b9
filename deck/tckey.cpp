// The engine's own state: receive ring, status bytes, position display and
// the reply path. The two protocols live in sony.cpp and vdcp.cpp.
#include "deck/tckey.h"

#include <algorithm>

#include "common/commandcodes.h"
#include "common/config.h"
#include "common/dkutil.h"
#include "common/leadingnumber.h"
#include "deck/tckeyinternal.h"

namespace vidrex {

using namespace engine;

namespace {

// Sony status bytes 1 and 2 for each player state. A state not listed here
// keeps the bytes it finds, together with any bits added to them since.
struct tallybytes {
    int32_t tally;
    uint8_t byte1, byte2;
};
constexpr tallybytes tallytable[] = {
    {cmd::stop, 0xA0, 0x02},         // standby, stop; still
    {cmd::pause, 0x80, 0x12},        // standby; jog, still
    {cmd::play, 0x81, 0x80},         // standby, play; servo lock
    {cmd::reverseplay, 0x80, 0x0C},  // standby; variable, direction
    {cmd::fastforward, 0x84, 0x00},  // standby, fast forward
    {cmd::rewind, 0x88, 0x04},       // standby, rewind; direction
    {cmd::jog, 0x80, 0x10},          // standby; jog
    {cmd::shuttle, 0x80, 0x20},      // standby; shuttle
    {cmd::varispeed, 0x80, 0x08},    // standby; variable
};

// The timecode frames of a movie frame through the preset, wrapped into one
// day either way, as a tape's timecode wraps: whatever the position has been
// driven to, its text is a timecode of the day, and so is the time every
// reply carries.
double timeofday(double movieframe)
{
    const int64_t day = dkutil::currentrate().day;
    const int64_t frames = int64_t{wholepart(movieframe)} + dkutil::tczero - dkutil::frmoffset;
    const int64_t within = frames % day;
    return static_cast<double>(within < 0 ? within + day : within);
}

constexpr uint8_t recordbit = 0x02;    // byte 1
constexpr uint8_t editbyte4 = 0x10;    // byte 4 while editing
constexpr uint8_t seekingbit = 0x01;   // byte 4
constexpr uint8_t cueupbit = 0x01;     // byte 2
constexpr uint8_t directionbit = 0x04; // byte 2

}  // namespace

// --- position display ------------------------------------------------------

void tckey::setframes(double movieframe)
{
    frames = movieframe;
    frms2poz();
}

// Repaints on every call, also when the text is unchanged: the player pushes
// the position each tick and the display follows it.
void tckey::frms2poz()
{
    caption = dkutil::frms2str(timeofday(frames));
    redraw();
}

void tckey::setpoz(const std::string& timecode)
{
    frames = dkutil::str2frmo(timecode);
    frms2poz();
}

// --- player reports and status bytes ---------------------------------------

void tckey::settally(int32_t code)
{
    if (code == tally)
        return;
    tally = code;
    updstatusarray();
    raise(newtally, code);
}

void tckey::updgotof(int32_t state)
{
    if (state == gotof)
        return;
    gotof = state;
    updstatusarray();
}

void tckey::updreversef(bool backwards)
{
    if (backwards == reversef)
        return;
    reversef = backwards;
    updstatusarray();
}

void tckey::setrecord(bool on)
{
    record = on;
    updstatusarray();
}

void tckey::updstatusarray()
{
    for (const tallybytes& t : tallytable) {
        if (t.tally == tally) {
            statusarray[1] = t.byte1;
            statusarray[2] = t.byte2;
            break;
        }
    }
    if (record) {
        statusarray[1] |= recordbit;
        statusarray[4] = editbyte4;
    } else {
        statusarray[4] = 0;
    }
    if (gotof == 1)
        statusarray[4] |= seekingbit;
    else if (gotof == 2)
        statusarray[2] |= cueupbit;
    if (reversef)
        statusarray[2] |= directionbit;
}

// --- receiving and sending -------------------------------------------------

void tckey::newrxdata(const std::string& bytes)
{
    backlog += bytes;
    if (receiving)
        return;  // called again from an owner's handler: the running call frames these, in order
    receiving = true;
    struct finished {
        tckey& k;
        ~finished()
        {
            k.backlog.clear();
            k.backlogdone = 0;
            k.receiving = false;
        }
    } guard{*this};

    // A chunk larger than the ring's free space goes in slices, each framed
    // before the next is stored, so no byte is overwritten before it is read.
    while (backlogdone < backlog.size()) {
        // A framer leaves at most one partial frame, of up to 254 bytes, so
        // only a ring without a framer fills up: it keeps the newest bytes.
        if (pending() == ringcapacity)
            ++outp;
        const size_t slice = std::min<size_t>(ringcapacity - pending(), backlog.size() - backlogdone);
        for (size_t i = 0; i < slice; ++i)
            rxbuff[inp++] = static_cast<uint8_t>(backlog[backlogdone + i]);
        backlogdone += slice;
        runframer();
    }
}

void tckey::runframer()
{
    if (protocol == sony)
        chkp2();
    else if (protocol == vdcp)
        chkvdcp();
}

uint8_t tckey::copyframe(int length, int sumfrom)
{
    uint8_t sum = 0;
    for (int i = 0; i < length; ++i) {
        incmd[i] = ringat(i);
        if (i >= sumfrom)
            sum = static_cast<uint8_t>(sum + incmd[i]);
    }
    if (incmdlength > length)
        std::fill(incmd.begin() + length, incmd.begin() + incmdlength, uint8_t{0});
    incmdlength = length;
    return sum;
}

bool tckey::monitoring() const
{
    return view && static_cast<bool>(viewin);
}

std::string tckey::receivedhex(int last, uint8_t checksum)
{
    return dkutil::array2hex(incmd, last) + dkutil::byte2hex(checksum) + " ";
}

// Past the frame before its handlers run: one that switches protocol empties
// the ring, and the frame with it.
void tckey::answer(std::string (tckey::*parse)(framebuffer&), int framelength)
{
    outp = static_cast<uint8_t>(outp + framelength);
    const std::string reply = (this->*parse)(incmd);
    fview = view;
    txoutv(reply);
}

void tckey::txoutv(const std::string& reply)
{
    raise(txout, reply);
    if (fview && viewout)
        viewout(dkutil::string2hex(reply));
}

// The bytes waiting were cut by the other protocol's rules: read by the new
// framer they would make up a frame nobody sent.
void tckey::setprotocol(int32_t p)
{
    if (p == protocol)
        return;
    protocol = p;
    dropreceived();
}

// Not the ring alone: the bytes still on their way into it, queued by a
// receive nested in a handler or left of a chunk larger than the ring, came
// before the drop as well. Bytes queued after it are kept.
void tckey::dropreceived()
{
    outp = inp;
    backlogdone = backlog.size();
}

void tckey::setpozrq(bool on)
{
    if (on == pozrqf)
        return;
    pozrqf = on;
    config::putbool("Pozrq", on);
}

}  // namespace vidrex
