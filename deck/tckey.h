#pragma once
// tckey: the deck side of the serial machine-control link, Sony 9-pin and
// VDCP, and at the same time the Transport window's position display: a
// drawn key whose caption is the current timecode.
//
// Bytes from the serial line go into a 256-byte receive ring (`newrxdata`);
// the framer of the selected protocol cuts frames out of it, checks them,
// dispatches them by command group and answers each accepted frame at once,
// from the engine's own state. Everything leaves through events: player
// commands (`cmdin`, `cmdspd`, `goframes`), reply bytes (`txout`), monitor
// lines (`viewin`, `viewout`), an extra main poll (`xpoll`). The owner binds
// the events it handles; an unbound event does nothing and an unbound
// `getrectally` answers an empty text.
//
// The owner's handlers run to completion inside the frame that raised them,
// so whatever the player reports back (`settally`, `updgotof`,
// `updreversef`, `setframes`) is in the status bytes and the position before
// the frame's reply is built.
//
// Threading: every member is used on the main thread only; nothing here
// locks. Without a drawsurface attached the key draws nothing, which is how
// tests, tools and the fuzzer run the engine.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "controls/dkkey.h"

namespace vidrex {

class tckey : public dkkey {
public:
    // The frame being handled, laid out as its protocol's framer copies it:
    // Sony CMD1 at 0; VDCP STX at 0, byte count at 1, CMD1 at 2. Positions
    // past the frame's last data byte read 0.
    using framebuffer = std::array<uint8_t, 257>;

    static constexpr int32_t sony = 0;
    static constexpr int32_t vdcp = 1;
    // The number that follows " Rx-" on the monitor's received lines.
    static constexpr int32_t rxindex = 0;

    // --- state ---------------------------------------------------------
    double frames = 0;         // position in movie frames, as last pushed or set
    int32_t tally = 0;         // player state as a command code
    bool record = false;       // edit switched on by the controller
    std::array<uint8_t, 16> statusarray{};  // the Sony status bytes
    std::array<uint8_t, 256> rxbuff{};      // receive ring
    uint8_t inp = 0;           // ring index of the next byte to store
    uint8_t outp = 0;          // ring index of the first byte not yet framed
    bool view = false;         // traffic monitor on
    int32_t protocol = sony;   // 0 Sony 9-pin, 1 VDCP, other: store only
    framebuffer incmd{};
    bool fview = false;        // monitor flag of the reply being sent
    int32_t gotof = 0;         // goto state: 0 none, 1 seeking, 2 cued
    bool reversef = false;     // the player moves backwards
    bool pozrqf = false;       // a Sony time request also raises xpoll

    // --- events ----------------------------------------------------------
    std::function<std::string(uint8_t databyte)> getrectally;  // edit preset sense body, no checksum
    std::function<void(const std::string& bytes)> txout;       // once per accepted frame, also empty
    std::function<void(const std::string& line)> viewout;      // hex of each reply while monitoring
    std::function<void(const std::string& line)> viewin;       // each received frame or dropped byte
    std::function<void(int32_t code)> newtally;
    std::function<void(framebuffer& frame)> trackarm;          // Sony EDIT PRESET
    std::function<void(int32_t code)> cmdin;
    std::function<void(uint32_t movieframe)> goframes;
    std::function<void(int32_t code, int32_t speed)> cmdspd;   // speed in thousandths, negative = reverse
    std::function<void()> xpoll;

    // --- position display --------------------------------------------------
    void setframes(double movieframe);
    void frms2poz();
    void setpoz(const std::string& timecode);

    // --- player reports and status bytes -----------------------------------
    void settally(int32_t code);
    void updgotof(int32_t state);
    void updreversef(bool backwards);
    void setrecord(bool on);
    void updstatusarray();

    // --- receiving and sending ---------------------------------------------
    // Stores a chunk and frames everything complete. Entered again from an
    // owner's handler, it only queues the bytes: the running call frames them
    // after the frames before them.
    void newrxdata(const std::string& bytes);
    void txoutv(const std::string& reply);
    // A switch drops what was received and not yet framed (dropreceived).
    void setprotocol(int32_t p);
    // Drops the bytes still waiting, a partial frame among them, and those
    // queued to be stored; a frame being handled is still answered.
    void dropreceived();
    void setpozrq(bool on);

    // --- Sony 9-pin ----------------------------------------------------------
    void chkp2();
    std::string parsep2cmd(framebuffer& frame);
    std::string s9in0x(framebuffer& frame);
    std::string s9in2x(framebuffer& frame);
    std::string s9in4x(framebuffer& frame);
    std::string s9in6x(framebuffer& frame);
    std::string buildpoztally(uint8_t unused);
    std::string buildstatustally(uint8_t databyte);
    std::string getnak();

    // --- VDCP ------------------------------------------------------------------
    void chkvdcp();
    std::string parsevdcp(framebuffer& frame);
    std::string vdcprxcmd1(framebuffer& frame);
    std::string vdcprxcmd3(framebuffer& frame);

    // Bytes stored and not yet framed.
    int pending() const { return static_cast<uint8_t>(inp - outp); }

private:
    // The ring holds at most 255 pending bytes: 256 would read as empty.
    static constexpr int ringcapacity = 255;

    void runframer();
    // Copies `length` ring bytes from `outp` into incmd and clears what an
    // earlier, longer frame left behind it. Answers the 8-bit sum of the
    // bytes from `sumfrom` on.
    uint8_t copyframe(int length, int sumfrom);
    uint8_t ringat(int offset) const { return rxbuff[static_cast<uint8_t>(outp + offset)]; }
    // The monitor line of a received frame: incmd up to `last`, then the checksum.
    std::string receivedhex(int last, uint8_t checksum);
    // Monitor lines are built only when someone shows them.
    bool monitoring() const;
    // Moves past the frame copied into incmd, has `parse` handle it and
    // sends the reply.
    void answer(std::string (tckey::*parse)(framebuffer&), int framelength);

    // Received bytes on their way into the ring, and how many of them are
    // in; a call made from inside a handler only appends here.
    std::string backlog;
    size_t backlogdone = 0;
    bool receiving = false;
    int incmdlength = 0;  // bytes of the last frame copied into incmd
};

}  // namespace vidrex
