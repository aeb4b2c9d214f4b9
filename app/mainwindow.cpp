#include "app/mainwindow.h"

#include <QFileDialog>
#include <QPalette>

#include "app/app.h"
#include "app/dkmsg.h"
#include "app/filetypes.h"
#include "app/tcfile.h"
#include "common/commandcodes.h"
#include "common/config.h"
#include "common/dkutil.h"
#include "cuestrip/cuestrip.h"
#include "deck/transport.h"
#include "settings/preferences.h"
#include "settings/usbmon.h"

namespace vidrex {

namespace {

constexpr const char* placekey = "main";  // base name of the stored place and size

// The strip's refresh after a movie opened starts later than a paging's
// (14 polls), as it always has: the movie just opened shows its first
// picture before the thumbnails are asked of it.
constexpr int32_t openrefreshticks = 35;

// The main loop with the shell around it: the player's title and size are
// the window's, its reports go to the details window, the staged refresh
// steps the cue strip, and the Transport window's other neighbours are the
// application's.
class mainheart final : public mainloop {
public:
    mainheart(main& w, playerview& view) : mainloop(view, App::instance()->opener()), w(w)
    {
        // Only a strip that exists arms the countdown; the quit closes the
        // strip after the main loop has stopped.
        updstripi = [](int32_t ch) {
            if (cuestrip::exists())
                cuestrip::touch()->updstripi(ch);
        };
    }

    // --- the Transport window's neighbours ---
    void savetcfile() override { w.savetcfile(); }
    // Reached by name: after its close box a traffic line makes a new
    // monitor, hidden, that takes no row.
    bool monitorshown() override { return usbmon::touch()->fvisible; }
    void insertmonitorrow(monitorlist list, const std::string& line) override
    {
        usbmon::touch()->insertrow(list, line);
    }
    void setmenubar(window& other) override { other.setmenubar(App::instance()->menubar().menus()); }
    void quit() override { endprogram(); }

    // --- the player's host ---
    void setmaintitle(const std::string& title) override { w.settitle(title); }
    int mainwidth() const override { return w.width(); }
    int mainheight() const override { return w.height(); }
    void openqtfile(const std::string& path) override { w.openqtfile(path); }
    void setdetailstitle(const std::string& title) override { dkmsg::touch()->settitle(title); }
    void setdetailscaption(const std::string& text) override
    {
        dkmsg::touch()->msg->setText(QString::fromStdString(text));
    }
    void showdetails() override { dkmsg::touch()->show(); }

private:
    main& w;
};

// The window's layout: the menu bar first, then the window's settings, then
// the player filling the area below the bar.
playerwidget* layoutwindow(main& w)
{
    w.setmenubar(App::instance()->menubar().menus());
    w.setframe(windowframe::globalfloating, {.close = false, .minimise = false, .zoom = false});
    w.settitle("Vidrex");
    w.setwidth(main::designedwidth);
    w.setheight(main::designedheight);
    w.setMinimumSize(64, 64 + w.menubarheight());
    QPalette p = w.palette();
    p.setColor(QPalette::Window, Qt::white);
    w.setPalette(p);
    w.setAutoFillBackground(true);
    return new playerwidget(w.controlarea());
}

}  // namespace

main::main()
    : screen(layoutwindow(*this)),
      heart(std::make_unique<mainheart>(*this, *screen)),
      dkplayer(heart->dkplayer),
      windowdrops(this, [this](const std::string& file) { Event_DropObject(file); }),
      playerdrops(screen, [this](const std::string& file) { dkplayer_DropObject(file); }),
      picturedrops(&screen->MoviePlayer1())
{
    heart->runloop();
}

main::~main() = default;

void main::Event_Open()
{
    // The player, a control of the window, opens first.
    dkplayer.Event_Open();
    // Drops were taken from the start (windowdrops).
    config::getwindowpoz(*this, placekey);
    config::getwindowsize(*this, placekey);
    mainwindow = config::getint("mainwindow");
    // Puts the player at 0, 0 at the window's size.
    dkplayer.fitwindow();
    // An absent key reads as -1 and shows nothing.
    const int32_t cuestripshape = config::getint("cuetrip_shape");
    if (config::cfound && cuestripshape != 0)
        cuestrip::touch()->show();
    // The first touch makes the preferences window, whose own opening has
    // opened the port once already: a stored port opens twice.
    preferences::touch()->enableport();
    Transport::touch()->updtportsize();
}

void main::Event_Close()
{
    heart->stoploop();
    dkplayer.Event_Close();
    endprogram();
}

void main::Event_Moved()
{
    config::putwindowpoz(*this, placekey);
}

void main::Event_Resized()
{
    dkplayer.fitwindow();
    config::putwindowsize(*this, placekey);
}

void main::Event_DropObject(const std::string& file)
{
    openqtfile(file);
}

void main::dkplayer_DropObject(const std::string& file)
{
    openqtfile(file);
}

// The answer comes from the movie engine's worker, later; the player drops
// it when a newer open starts first or the player ends. A file that does
// not open leaves the cues, the preset and the cue file written to alone.
void main::openqtfile(const std::string& path)
{
    dkplayer.openmovie(path, [this, path](bool opened) {
        if (!opened)
            return;
        moviefile = path;
        cuestrip::touch()->movieopened();
        opentcfile();
    });
}

std::optional<std::string> main::moviefileopen()
{
    // Qt's own dialog, the same on every desktop.
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QString(), QString(),
                                                        FileTypes1::pVideoAll.namefilter(), nullptr,
                                                        QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return std::nullopt;
    const std::string path = chosen.toStdString();
    openqtfile(path);
    return path;
}

// Without a cue file the preset and the points stay as they are.
void main::opentcfile()
{
    if (!moviefile)
        return;
    auto strip = cuestrip::touch();
    if (const std::optional<tcfile::setup> s = tcfile::read(*moviefile, strip->cuearray)) {
        dkutil::tczero = s->tczero;
        dkutil::frmoffset = s->frmoffset;
        dkplayer.qtcmdtc(cmd::setin, s->inpoint);
        dkplayer.qtcmdtc(cmd::setout, s->outpoint);
    }
    strip->clrstrip();
    loop().waitload = openrefreshticks;
}

void main::savetcfile()
{
    if (!moviefile)
        return;
    const tcfile::setup s{dkutil::tczero, dkutil::frmoffset, dkplayer.inpoint(), dkplayer.outpoint()};
    tcfile::write(*moviefile, s, cuestrip::touch()->cuearray);
}

}  // namespace vidrex
