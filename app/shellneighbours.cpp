#include "app/shellneighbours.h"

#include "app/app.h"
#include "app/mainwindow.h"
#include "app/screenlayout.h"
#include "deck/transport.h"

namespace vidrex {

namespace {

// The main window's player as the cue strip uses it, fetched by name at
// each call.
class playerforcuestrip final : public cueplayer {
public:
    int32_t getfrm() const override { return main::touch()->dkplayer.getfrm(); }
    void gofrms(int32_t frame) override { main::touch()->dkplayer.gofrms(frame); }
    std::unique_ptr<picturerequest> getpic(int32_t frame, int width, int height,
                                           std::function<void(const QImage&)> done) override
    {
        return main::touch()->dkplayer.getpic(frame, width, height, std::move(done));
    }
};

playerforcuestrip forcuestrip;

// The main window's player as the preferences and monitor windows set it
// up, fetched by name at each call.
class playerforsettings final : public settingsplayer {
public:
    void setpull04(int32_t index) override { player().setpull04(index); }
    void setpull01(int32_t index) override { player().setpull01(index); }
    void setwind(int32_t speed) override { player().setwind(speed); }
    void setmshut(int32_t reload) override { player().mshut = reload; }
    void qtcmdtc(int32_t code, int32_t argument) override { player().qtcmdtc(code, argument); }
    int32_t qttally() const override { return player().qttally(); }
    bool hasmovie() const override { return player().dkmovie() != nullptr; }
    void setmovierate(int32_t rate) override { player().dkmovie()->setrate(rate); }

private:
    static dkmovieplayer& player() { return main::touch()->dkplayer; }
};

playerforsettings forsettings;

// The Transport window's engine and port, by name: reaching them creates
// the window when there is none.
tckey& tpoz()
{
    return Transport::touch()->tpoz;
}

serialport& Seriala()
{
    return Transport::touch()->Seriala;
}

}  // namespace

// None once the main window has gone, as the program ends: the marks then
// act as with no movie open.
cueplayer* shellneighbours::player()
{
    return main::exists() ? &forcuestrip : nullptr;
}

void shellneighbours::savetcfile()
{
    main::touch()->savetcfile();
}

void shellneighbours::setwaitload(int32_t ticks)
{
    main::touch()->loop().waitload = ticks;
}

void shellneighbours::showmain()
{
    main::touch()->show();
}

void shellneighbours::addmenushortcuts(window& w)
{
    w.addActions(App::instance()->menubar().items());
}

void shellneighbours::quit()
{
    endprogram();
}

settingsplayer& shellneighbours::dkplayer()
{
    return forsettings;
}

int32_t shellneighbours::protocol()
{
    return tpoz().protocol;
}

void shellneighbours::setprotocol(int32_t protocol)
{
    tpoz().setprotocol(protocol);
}

void shellneighbours::setpozrq(bool on)
{
    tpoz().setpozrq(on);
}

bool shellneighbours::setportdevice(const std::string& listed)
{
    return Seriala().setdevice(listed);
}

std::string shellneighbours::portdevice()
{
    return Seriala().devicename();
}

bool shellneighbours::openport()
{
    return Seriala().open();
}

void shellneighbours::closeport()
{
    Seriala().close();
}

void shellneighbours::flushport()
{
    Seriala().flush();
}

void shellneighbours::updlayout()
{
    vidrex::updlayout();
}

void shellneighbours::defaultlayout()
{
    vidrex::defaultlayout();
}

void shellneighbours::setmenubar(window& w)
{
    w.setmenubar(App::instance()->menubar().menus());
}

}  // namespace vidrex
