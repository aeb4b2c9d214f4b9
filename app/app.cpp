#include "app/app.h"

#include <QCoreApplication>

#include "app/dkmsg.h"
#include "app/mainwindow.h"
#include "common/config.h"
#include "controls/keybd.h"
#include "deck/transport.h"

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

App::App(shellparts parts, movieopener opener) : parts_(std::move(parts)), opener_(std::move(opener))
{
    current = this;
    setmessagesink(&box_);
    menubar_ = std::make_unique<MenuBar1>(handlers_);
    dkmsg::usemenus(menubar_->menus());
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
    closeifopen<Transport>();
    closeifopen<keybd>();
    closeifopen<dkmsg>();
    QCoreApplication::sendPostedEvents();
    dkmsg::usemenus({});
    setmessagesink(nullptr);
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
    return code;
}

// Asked outside the event loop, Qt's exit would end every event loop
// started later, dialogs' included, before it begins.
void endprogram()
{
    if (!ending)
        QCoreApplication::exit(0);
}

// The shell's own handlers in the order of the program's handler table,
// then those of the windows beside it. Preset Value, the cue commands, the
// monitor and the preferences come with their windows.
void App::_ApplicationAddMenuHandlers()
{
    handlers_.add("Fileopen", [this] { return _Fileopen_Action(); });
    handlers_.add("viewScreenInformation", [this] { return _viewScreenInformation_Action(); });
    handlers_.add("viewTransportControl", [this] { return _viewTransportControl_Action(); });
    handlers_.add("viewfileinformation", [this] { return _viewfileinformation_Action(); });
    handlers_.add("viewTrackArm", [this] { return _viewTrackArm_Action(); });
    handlers_.add("viewpicture", [this] { return _viewpicture_Action(); });
    handlers_.add("lastfile", menuhandlers::handler([this](int32_t i) { return _lastfile_Action(i); }));
    handlers_.add("keysc", menuhandlers::handler([this](int32_t i) { return _keysc_Action(i); }));
    handlers_.add("GotoLocalZero", [this] { return _GotoLocalZero_Action(); });
    handlers_.add("globalview", [this] { return _globalview_Action(); });
    handlers_.add("FileQuit", [this] { return _FileQuit_Action(); });
    for (const auto& [name, handler] : parts_.handlers)
        handlers_.add(name, handler);
}

void App::Event_Open()
{
    config::initconfig("Vidrex");
    for (int32_t i = 0; i < recentcount; ++i) {
        lastfile(i)->setText(recentitemtext(config::getstring(recentkey(i))));
    }
}

// The link is stopped before any window closes, so that no byte arrives
// while the windows go.
bool App::_FileQuit_Action()
{
    if (Transport::exists())
        Transport::touch()->closeserial();
    closeifopen<main>();
    if (parts_.closecuestrip)
        parts_.closecuestrip();
    closeifopen<keybd>();
    if (parts_.closepreferences)
        parts_.closepreferences();
    return true;
}

}  // namespace vidrex
