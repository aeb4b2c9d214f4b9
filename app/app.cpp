#include "app/app.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "app/dkmsg.h"
#include "app/mainwindow.h"
#include "app/tcfile.h"
#include "common/config.h"
#include "controls/keybd.h"
#include "cuestrip/cuestrip.h"
#include "deck/transport.h"
#include "settings/preferences.h"
#include "settings/usbmon.h"

namespace vidrex {

namespace {

App* current = nullptr;
// Set while the application object closes the windows at its end: their
// closing no longer ends an event loop.
bool ending = false;

// Closes a window of the shell when it exists.
template <class W>
void closeifopen()
{
    if (W::exists())
        W::touch()->close();
}

}  // namespace

App::App(movieopener opener) : opener_(std::move(opener))
{
    current = this;
    // The program ends through endprogram alone. Left to Qt, the closing of
    // a message box or dialog that is the only window it counts (every
    // window of the program is a tool window or leaves the quitting to
    // itself) would end it as well.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    menubar_ = std::make_unique<MenuBar1>(handlers_);
    dkmsg::usemenus(menubar_->menus());
    cuestrip::setneighbours(&neighbours_);
    settingswindows::setneighbours(&neighbours_);
    _ApplicationAddMenuHandlers();
    Event_Open();
    main::touch();
}

// The windows go with the application object. A closed window is let go
// at the event loop's next turn, which does not come any more: it is
// brought about here, while the windows' neighbours still exist.
App::~App()
{
    ending = true;
    closeifopen<main>();
    closeifopen<cuestrip>();
    closeifopen<Transport>();
    closeifopen<keybd>();
    closeifopen<preferences>();
    closeifopen<usbmon>();
    closeifopen<dkmsg>();
    QCoreApplication::sendPostedEvents();
    settingswindows::setneighbours(nullptr);
    cuestrip::setneighbours(nullptr);
    dkmsg::usemenus({});
    current = nullptr;
    ending = false;
}

App* App::instance()
{
    return current;
}

int App::exec()
{
    const int code = QCoreApplication::exec();
    config::waitsaved();
    tcfile::waitwritten();
    return code;
}

// Asked outside the event loop, Qt's exit would end every event loop
// started later, dialogs' included, before it begins.
void endprogram()
{
    if (!ending)
        QCoreApplication::exit(0);
}

// In the order of the program's handler table. "preferencesMenu" is an
// item of no menu.
void App::_ApplicationAddMenuHandlers()
{
    handlers_.add("TimecodePresetValue", [this] { return _TimecodePresetValue_Action(); });
    handlers_.add("Fileopen", [this] { return _Fileopen_Action(); });
    handlers_.add("viewScreenInformation", [this] { return _viewScreenInformation_Action(); });
    handlers_.add("viewTransportControl", [this] { return _viewTransportControl_Action(); });
    handlers_.add("viewfileinformation", [this] { return _viewfileinformation_Action(); });
    handlers_.add("viewTrackArm", [this] { return _viewTrackArm_Action(); });
    handlers_.add("viewpicture", [this] { return _viewpicture_Action(); });
    handlers_.add("lastfile", menuhandlers::handler([this](int32_t i) { return _lastfile_Action(i); }));
    handlers_.add("keysc", menuhandlers::handler([this](int32_t i) { return _keysc_Action(i); }));
    handlers_.add("scnext", [this] { return _scnext_Action(); });
    handlers_.add("GoQ", [this] { return _GoQ_Action(); });
    handlers_.add("scprev", [this] { return _scprev_Action(); });
    handlers_.add("GotoLocalZero", [this] { return _GotoLocalZero_Action(); });
    handlers_.add("deletesc", [this] { return _deletesc_Action(); });
    handlers_.add("viewUSBMonitor", [this] { return _viewUSBMonitor_Action(); });
    handlers_.add("viewpreferences", [this] { return _viewpreferences_Action(); });
    handlers_.add("preferencesMenu", [this] { return _preferencesMenu_Action(); });
    handlers_.add("globalview", [this] { return _globalview_Action(); });
    handlers_.add("FileQuit", [this] { return _FileQuit_Action(); });
}

void App::Event_Open()
{
    config::initconfig("Vidrex");
    for (int32_t i = 0; i < recentcount; ++i) {
        lastfile(i)->setText(recentitemtext(config::getstring(recentkey(i))));
    }
}

// The link is stopped before any window closes, so that no byte arrives
// while the windows go. Nothing is saved here: settings and cue files are
// written as they change, and the program waits for the last writes as it
// ends (exec).
bool App::_FileQuit_Action()
{
    if (Transport::exists())
        Transport::touch()->closeserial();
    closeifopen<main>();
    closeifopen<cuestrip>();
    closeifopen<keybd>();
    closeifopen<preferences>();
    return true;
}

}  // namespace vidrex
