#include "app/mainloop.h"

#include "controls/keybd.h"
#include "deck/transport.h"

namespace vidrex {

mainloop::mainloop(playerview& view, movieopener opener) : dkplayer(view, *this, std::move(opener))
{
    dkplayer.tallychange = [this](int32_t state) { dkplayer_tallychange(state); };
    dkplayer.newgotof = [this](int32_t gotof) { dkplayer_newgotof(gotof); };
    dkplayer.newrvsflag = [this](bool reverse) { dkplayer_newrvsflag(reverse); };
    QObject::connect(&Timer1, &QTimer::timeout, [this] { Timer1_Action(); });
    Transport::setneighbours(this);
}

mainloop::~mainloop()
{
    Transport::setneighbours(nullptr);
    Timer1.stop();
}

void mainloop::runloop()
{
    Timer1.start(tickms);
}

void mainloop::stoploop()
{
    Timer1.stop();
}

// A request between two ticks costs the next tick its poll; the tick after
// a second without requests polls again and returns to 40 ms.
void mainloop::Timer1_Action()
{
    if (xrefcount != 0) {
        xrefcount = 0;
        setperiod(pacedtickms);
        return;
    }
    setperiod(tickms);
    mainpoll();
}

// Setting the period restarts the timer, so it is set only when it changes.
void mainloop::setperiod(int ms)
{
    if (Timer1.interval() != ms)
        Timer1.setInterval(ms);
}

void mainloop::mainpoll()
{
    dkplayer.qtpoll();
    // Held, so that whatever the idle call delivers cannot take the movie
    // away from under it.
    if (std::shared_ptr<movie> m = dkplayer.dkmovie())
        m->idle();
    if (waitload != 0) {
        --waitload;
        if (updstripi)
            updstripi(waitload);
    }
}

// The engine has taken the reply's position before this poll: the reply
// carries the position from before it.
void mainloop::xpoll()
{
    ++xrefcount;
    mainpoll();
}

// --- the player's state, forwarded unchanged --------------------------------

void mainloop::dkplayer_tallychange(int32_t state)
{
    Transport::touch()->settally(state);
}

void mainloop::dkplayer_newgotof(int32_t gotof)
{
    Transport::touch()->tpoz.updgotof(gotof);
}

void mainloop::dkplayer_newrvsflag(bool reverse)
{
    Transport::touch()->tpoz.updreversef(reverse);
}

void mainloop::setframes(double frames)
{
    Transport::touch()->tpoz.setframes(frames);
}

// --- the keypad, by its calling protocol -------------------------------------

void mainloop::setkeypadtext(const std::string& tc)
{
    keybd::touch()->poz.tcstr = tc;
}

// The event loop runs while the keypad waits, and the program may end
// meanwhile: nothing of this object is used once it returns.
void mainloop::showkeypadmodal()
{
    keybd::touch()->ShowModal();
}

// A keypad closed during the entry is gone, and it was not confirmed.
bool mainloop::keypadvalid() const
{
    return keybd::exists() && keybd::touch()->kvalid;
}

std::string mainloop::keypadtext() const
{
    return keybd::touch()->poz.tcstr;
}

}  // namespace vidrex
