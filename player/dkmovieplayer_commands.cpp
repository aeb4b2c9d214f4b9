// The command entry: every transport command arrives here as a command code.
#include <utility>

#include "common/dkutil.h"
#include "common/int32.h"
#include "player/dkmovieplayer.h"

namespace vidrex {

namespace {

// The in and out points hold this value while unset; the locate, play-in-to-out and cue-up
// commands then do nothing, and cue-up also clears the auto mode.
constexpr int32_t unsetpoint = -1;

// The commands that leave a running loop or play list alone.
bool keepsloop(int32_t code)
{
    // Any other command that reaches the switch turns a running loop off and ends a play list.
    return code == cmd::play || code == cmd::on || code == cmd::off || code == cmd::locatein ||
           code == cmd::cueupbeforein;
}

}  // namespace

// With no movie, every command is dropped.
void dkmovieplayer::qtcmdtc(int32_t code, int32_t argument)
{
    if (!dkmovie_)
        return;
    // Playstop toggles on the tally: stop while playing, play otherwise.
    if (code == cmd::playstop)
        code = qttally_ == cmd::play ? cmd::stop : cmd::play;
    // Each code from rehearse to review sets an auto mode counted from 1, so rehearse gives 1, and
    // then runs as a cue-up before the in point.
    if (code >= cmd::rehearse && code <= cmd::review) {
        automode_ = code - cmd::rehearse + 1;
        code = cmd::cueupbeforein;
    }
    // This test comes after the rewrites, so a rehearse-range command, now a cue-up, keeps the
    // loop.
    if (!keepsloop(code)) {
        loopflag_ = loopmode::off;
        nextclip_ = 0;
    }

    switch (code) {
    case cmd::stop:
    case cmd::pause:
        qtstop();
        break;
    case cmd::play:
        qtplay();
        break;
    case cmd::reverseplay:
        reverseplay();
        break;
    case cmd::fastforward:
        // Speeds are thousandths of play speed, so a wind speed of 10 winds at 10000, ten times
        // play speed.
        jogshut(int64_t{windspeed_} * 1000);
        qtsettally(cmd::fastforward);
        break;
    case cmd::rewind:
        jogshut(-int64_t{windspeed_} * 1000);
        qtsettally(cmd::rewind);
        break;
    case cmd::hold:
        qtsettally(cmd::hold);
        break;
    case cmd::jog:
    case cmd::shuttle:
    case cmd::varispeed:
        qtsettally(code);
        // The argument is the speed itself, in thousandths.
        jogshut(argument);
        break;
    case cmd::framebackward:
        qtstop();
        // A step moves one frame duration from the movie's own time.
        locatetime(dkmovie_->time() - frmdur_);
        break;
    case cmd::frameforward:
        qtstop();
        locatetime(dkmovie_->time() + frmdur_);
        break;
    case cmd::start:
        qtstop();
        locatetime(0);
        break;
    case cmd::locatein:
        locatepoint(inpoint_);
        break;
    case cmd::locateout:
        locatepoint(outpoint_);
        break;
    case cmd::markin:
        inpoint_ = getfrm();
        dkutil::toinsert(inpoint_);
        break;
    case cmd::markout:
        outpoint_ = getfrm();
        break;
    case cmd::end:  // held short of it by gom
        qtstop();
        gom(dkmovie_->duration());
        break;
    case cmd::loop:
        // A loop needs an out point after the in point; with both unset, -1 > -1 fails and the
        // loop stays off.
        loopflag_ = outpoint_ > inpoint_ ? loopmode::between : loopmode::off;
        break;
    case cmd::tensecondson:
        // Ten seconds is 10 × vfps frames, in wrapping Int32 arithmetic; play waits in delaycmd
        // until a poll runs it.
        gofrms(wrapadd(frmcount_, wrapmul(10, vfps_)));
        delaycmd_ = cmd::play;
        break;
    case cmd::tensecondsback:
        gofrms(wrapsub(frmcount_, wrapmul(10, vfps_)));
        delaycmd_ = cmd::play;
        break;
    case cmd::playintoout:
        if (inpoint_ == unsetpoint)
            break;
        gofrms(inpoint_);
        delaycmd_ = cmd::play;
        loopflag_ = loopmode::playtoout;
        nextclip_ = 0;
        break;
    case cmd::playplaylist:
        inpoint_ = playlist[0];
        outpoint_ = playlist[1];
        gofrms(inpoint_);
        delaycmd_ = cmd::play;
        loopflag_ = loopmode::playtoout;
        // 2 points at the list's second pair.
        nextclip_ = 2;
        break;
    case cmd::cueupbeforein:
        if (inpoint_ == unsetpoint) {
            automode_ = 0;
            break;
        }
        // Cues preroll frames early: an in point of 1000 with preroll 125 cues at 875.
        gofrms(wrapsub(inpoint_, preroll_));
        break;
    case cmd::setin:
        inpoint_ = argument;
        break;
    case cmd::setout:
        outpoint_ = argument;
        break;
    case cmd::secondon:
        gofrms(wrapadd(getfrm(), vfps_));
        break;
    case cmd::secondback:
        gofrms(wrapsub(getfrm(), vfps_));
        break;
    case cmd::localzero:
        golzero();
        break;
    case cmd::gotokeypad:  // the player may be gone when it returns: nothing follows it
        gotokeypad();
        break;
    default:
        break;
    }
}

void dkmovieplayer::locatepoint(int32_t point)
{
    if (point != unsetpoint)
        gofrms(point);
}

// The keypad lets the event loop run while it waits: the program may end,
// taking the player with it, or another movie may open. Either ends the
// entry's business: the typed timecode then goes nowhere.
void dkmovieplayer::gotokeypad()
{
    if (!lastlocate_.empty())
        host.setkeypadtext(lastlocate_);
    // Expiry means the player ended or no longer holds that movie; no member may be touched then.
    const std::weak_ptr<char> entry = movieheld_;
    host.showkeypadmodal();
    if (entry.expired() || !host.keypadvalid())
        return;
    // Kept, so the next keypad opens showing it.
    lastlocate_ = host.keypadtext();
    gofrms(dkutil::str2frmo(lastlocate_));
}

}  // namespace vidrex
