// The command entry: every transport command arrives here as a command code.
#include <utility>

#include "common/dkutil.h"
#include "common/int32.h"
#include "player/dkmovieplayer.h"

namespace vidrex {

namespace {

constexpr int32_t playstoptoggle = 146;
constexpr int32_t firsteditmode = 20, lasteditmode = 23;
constexpr int32_t cueupbeforein = 141;
constexpr int32_t unsetpoint = -1;

// The commands that leave a running loop or play list alone.
bool keepsloop(int32_t code)
{
    return code == cmd::play || code == 18 || code == 19 || code == cmd::locatein || code == cueupbeforein;
}

}  // namespace

void dkmovieplayer::qtcmdtc(int32_t code, int32_t argument)
{
    if (!dkmovie_)
        return;
    if (code == playstoptoggle)
        code = qttally_ == cmd::play ? cmd::stop : cmd::play;
    if (code >= firsteditmode && code <= lasteditmode) {
        automode_ = code - firsteditmode + 1;
        code = cueupbeforein;
    }
    if (!keepsloop(code)) {
        loopflag_ = loopmode::off;
        nextclip_ = 0;
    }

    switch (code) {
    case 1:
    case 2:
        qtstop();
        break;
    case 3:
        qtplay();
        break;
    case 4:
        reverseplay();
        break;
    case 5:
        jogshut(int64_t{windspeed_} * 1000);
        qtsettally(cmd::fastforward);
        break;
    case 6:
        jogshut(-int64_t{windspeed_} * 1000);
        qtsettally(cmd::rewind);
        break;
    case 7:
        qtsettally(7);
        break;
    case 8:
    case 9:
    case 10:
        qtsettally(code);
        jogshut(argument);
        break;
    case 128:  // one frame back
        qtstop();
        locatetime(dkmovie_->time() - frmdur_);
        break;
    case 129:  // one frame on
        qtstop();
        locatetime(dkmovie_->time() + frmdur_);
        break;
    case 130:  // start
        qtstop();
        locatetime(0);
        break;
    case cmd::locatein:
        locatepoint(inpoint_);
        break;
    case cmd::locateout:
        locatepoint(outpoint_);
        break;
    case 133:  // mark in
        inpoint_ = getfrm();
        dkutil::toinsert(inpoint_);
        break;
    case 134:  // mark out
        outpoint_ = getfrm();
        break;
    case 135:  // end, held short of it by gom
        qtstop();
        gom(dkmovie_->duration());
        break;
    case 136:  // loop between the points
        loopflag_ = outpoint_ > inpoint_ ? loopmode::between : loopmode::off;
        break;
    case 137:  // ten seconds on, then play
        gofrms(wrapadd(frmcount_, wrapmul(10, vfps_)));
        delaycmd_ = cmd::play;
        break;
    case 138:  // ten seconds back, then play
        gofrms(wrapsub(frmcount_, wrapmul(10, vfps_)));
        delaycmd_ = cmd::play;
        break;
    case 139:  // play from the in point to the out point
        if (inpoint_ == unsetpoint)
            break;
        gofrms(inpoint_);
        delaycmd_ = cmd::play;
        loopflag_ = loopmode::playtoout;
        nextclip_ = 0;
        break;
    case 140:  // play the play list
        inpoint_ = playlist[0];
        outpoint_ = playlist[1];
        gofrms(inpoint_);
        delaycmd_ = cmd::play;
        loopflag_ = loopmode::playtoout;
        nextclip_ = 2;
        break;
    case cueupbeforein:
        if (inpoint_ == unsetpoint) {
            automode_ = 0;
            break;
        }
        gofrms(wrapsub(inpoint_, preroll_));
        break;
    case 144:
        inpoint_ = argument;
        break;
    case 145:
        outpoint_ = argument;
        break;
    case 147:  // one second on
        gofrms(wrapadd(getfrm(), vfps_));
        break;
    case 148:  // one second back
        gofrms(wrapsub(getfrm(), vfps_));
        break;
    case 149:
        golzero();
        break;
    case 150:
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

void dkmovieplayer::gotokeypad()
{
    if (!lastlocate_.empty())
        host.setkeypadtext(lastlocate_);
    host.showkeypadmodal();
    if (!host.keypadvalid())
        return;
    lastlocate_ = host.keypadtext();
    gofrms(dkutil::str2frmo(lastlocate_));
}

}  // namespace vidrex
