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

dkmovieplayer& shellneighbours::dkplayer()
{
    return main::touch()->dkplayer;
}

tckey& shellneighbours::tpoz()
{
    return Transport::touch()->tpoz;
}

serialport& shellneighbours::Seriala()
{
    return Transport::touch()->Seriala;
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
