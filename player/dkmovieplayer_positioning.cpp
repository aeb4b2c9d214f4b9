// Positioning and play rates: the locate to a frame, the held seek, play,
// stop and motion at a speed.
#include <algorithm>
#include <limits>

#include "common/dkutil.h"
#include "player/dkmovieplayer.h"

namespace vidrex {

namespace {

// A 16.16 rate worked out beyond 32 bits, held at the movie's fastest either
// way, so that a large speed never turns into its opposite.
int32_t heldrate(int64_t rate)
{
    return static_cast<int32_t>(std::clamp<int64_t>(rate, -maxrate, maxrate));
}

int32_t heldrate(double rate)
{
    return static_cast<int32_t>(std::clamp<double>(rate, -maxrate, maxrate));
}

// Speeds beyond the Int32 range lie far past the fastest rate anyway;
// holding them there keeps every product of the rate in 64 bits.
int64_t holdint32(int64_t v)
{
    return std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

}  // namespace

int32_t dkmovieplayer::speedrate(int64_t speed) const
{
    if (ffps_ == 0)
        return 0;
    const int64_t c = holdint32(holdint32(speed) * playfps_ / ffps_);
    return heldrate(c * normalrate / 1000);
}

int32_t dkmovieplayer::playrate(int32_t direction) const
{
    if (ffps_ == 0)
        return 0;
    return heldrate(static_cast<double>(direction) * playfps_ * normalrate / ffps_);
}

void dkmovieplayer::gofrms(int32_t frame)
{
    if (!dkmovie_)
        return;
    qtstop();
    locatetime(int64_t{frame} * frmdur_);
}

void dkmovieplayer::golzero()
{
    gofrms(dkutil::frmoffset);
}

void dkmovieplayer::locatetime(int64_t time)
{
    // The target is the frame the seek reaches, so that a locate held at
    // the start or the end arrives too.
    targetfrm_ = frameat(gom(time));
    setgotof();
}

int64_t dkmovieplayer::gom(int64_t time)
{
    // Never closer than one and a half frames to the end, never before the
    // start, even in a movie shorter than that.
    const int64_t limit = dkmovie_->duration() - int64_t{3} * frmdur_ / 2;
    const int64_t reached = std::max<int64_t>(0, std::min(time, limit));
    dkmovie_->settime(reached);
    return reached;
}

void dkmovieplayer::jogshut(int64_t speed)
{
    int32_t rate = 0;
    if (speed == 0) {
        dkmovie_->stop();
    } else {
        rate = speedrate(speed);
        dkmovie_->setrate(rate);
    }
    updreversef(rate < 0);
    clrgotof();
}

void dkmovieplayer::qtplay()
{
    if (playfps_ == ffps_)
        dkmovie_->play();
    else
        dkmovie_->setrate(playrate(1));
    qtsettally(cmd::play);
    clrreversef();
    clrgotof();
}

void dkmovieplayer::reverseplay()
{
    dkmovie_->setrate(playrate(-1));
    qtsettally(cmd::varispeed);
    updreversef(true);
    clrgotof();
}

void dkmovieplayer::qtstop()
{
    dkmovie_->stop();
    // The report runs while an edit mode is still set, so that the Transport
    // window lights its key; the mode lasts no longer than this stop.
    qtsettally(cmd::stop);
    clrreversef();
    loopflag_ = loopmode::off;
    automode_ = 0;
}

}  // namespace vidrex
