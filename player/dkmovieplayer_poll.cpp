// The poll: one step of the player on every main-loop tick.
#include <utility>

#include "common/int32.h"
#include "player/dkmovieplayer.h"

namespace vidrex {

namespace {

constexpr int32_t lastpairend = 20;  // pairs start at even entries below this

}  // namespace

void dkmovieplayer::qtpoll()
{
    if (!dkmovie_)
        return;
    updfrmcount();
    host.setframes(frmcount_);
    if (delaycmd_ != cmd::none)
        qtcmdtc(std::exchange(delaycmd_, cmd::none), 0);
    // The movie engine reads a seek back exactly, so arrival is equality;
    // and a deck is cued only once the frame is on screen, which for a
    // long keyframe range comes several polls after the time.
    if (gotof_ == gotostate::seeking && targetfrm_ == frmcount_ && dkmovie_->pictureready())
        setcuedf();
    if (loopflag_ != loopmode::off && outpoint_ < frmcount_)
        outpassed();
}

void dkmovieplayer::updfrmcount()
{
    const int64_t t = dkmovie_->time();
    videosample next;
    if (dkmovie_->nextvideosample(t + 1, next))
        frmdur_ = static_cast<int32_t>(next.duration);
    if (frmdur_ == 0)
        return;
    frmcount_ = frameat(t);
    if (qttally_ == cmd::play)
        frmcount_ = wrapadd(frmcount_, voffset_);
}

void dkmovieplayer::outpassed()
{
    // Every jump locates through a stop, which ends the loop; the loop mode
    // is put back afterwards so that it runs until another command ends it.
    if (loopflag_ == loopmode::between) {
        if (inpoint_ == -1) {
            loopflag_ = loopmode::off;  // nowhere to go back to
            return;
        }
        const bool playing = qttally_ == cmd::play;
        qtcmdtc(cmd::locatein, 0);
        loopflag_ = loopmode::between;
        if (playing)
            delaycmd_ = cmd::play;
        return;
    }
    if (nextclip_ != 0 && playlist[nextclip_] != 0) {
        inpoint_ = playlist[nextclip_++];
        outpoint_ = playlist[nextclip_++];
        qtcmdtc(cmd::locatein, 0);
        if (nextclip_ >= lastpairend)
            nextclip_ = 0;
        loopflag_ = loopmode::playtoout;
        delaycmd_ = cmd::play;
        return;
    }
    // The list is done (or there was none): stop, and at the next poll go
    // to the out point.
    qtcmdtc(cmd::stop, 0);
    delaycmd_ = cmd::locateout;
}

}  // namespace vidrex
