#include "app/mainwindow.h"

#include <QFileDialog>
#include <QPalette>

#include "app/app.h"
#include "app/dkmsg.h"
#include "app/filetypes.h"
#include "common/config.h"
#include "deck/transport.h"

namespace vidrex {

namespace {

constexpr const char* placekey = "main";  // base name of the stored place and size

// The main loop with the shell around it: the player's title and size are
// the window's, its reports go to the details window, and the Transport
// window's neighbours are the application's.
class mainheart final : public mainloop {
public:
    mainheart(main& w, playerview& view) : mainloop(view, App::instance()->opener()), w(w)
    {
        updstripi = parts().updstripi;
    }

    // --- the Transport window's neighbours ---
    void savetcfile() override { w.savetcfile(); }
    bool monitorshown() override { return parts().monitorshown && parts().monitorshown(); }
    void insertmonitorrow(monitorlist list, const std::string& line) override
    {
        if (parts().insertmonitorrow)
            parts().insertmonitorrow(list, line);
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
    static const shellparts& parts() { return App::instance()->parts(); }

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
    const shellparts& parts = App::instance()->parts();
    const int32_t cuestripshape = config::getint("cuetrip_shape");
    if (config::cfound && cuestripshape != 0 && parts.showcuestrip)
        parts.showcuestrip();
    if (parts.enableport)
        parts.enableport();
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
// it when a newer open starts first or the player ends.
void main::openqtfile(const std::string& path)
{
    dkplayer.openmovie(path, [this, path](bool opened) {
        if (!opened)
            return;
        moviefile = path;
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

void main::opentcfile()
{
    if (const auto& read = App::instance()->parts().opentcfile)
        read();
}

void main::savetcfile()
{
    if (const auto& write = App::instance()->parts().savetcfile)
        write();
}

}  // namespace vidrex
