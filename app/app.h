#pragma once
// App: the application object. Making it is the program's start-up, in this
// order:
//   1. the movie file types (FileTypes1: constants, ready before anything runs);
//   2. the menu bar MenuBar1, shown by every window that carries a bar;
//   3. the menu handlers, registered by the name of the item each serves;
//   4. the application's Open: the settings ("Vidrex.ini" beside the
//      program) loaded and the five recent-file items given their texts;
//   5. the main window, whose opening fits the player, shows the cue strip
//      when "cuetrip_shape" asks for it, opens the serial port through the
//      preferences window (made hidden) and sizes the Transport window.
// The settings come before the main window because every window and
// control reads its own settings as it opens; the windows beside the shell
// (cue strip, preferences, monitor) have their neighbours before anything
// can make them.
//
//   QApplication qt(argc, argv);
//   messagebox box;
//   setmessagesink(&box);    // failures shown as message boxes
//   App app(movieengine());  // started: the main window is up
//   return app.exec();       // until the program quits
//
// The program ends when File > Quit closes the main window, or when the
// main window, the cue strip or the Transport window closes otherwise; it
// exits once the settings and the cue files asked for are written.
// One App at a time; its end closes the program's windows. Everything runs
// on the main thread.
#include <QAction>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/menubar.h"
#include "app/menuhandlers.h"
#include "app/shellneighbours.h"
#include "movie/movie.h"
#include "player/dkmovieplayer.h"

namespace vidrex {

class App {
public:
    static constexpr int32_t recentcount = 5;

    // Starts the program. The movie engine's opener is passed in so that
    // tests can script it.
    explicit App(movieopener opener);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The one application object; nullptr while there is none.
    static App* instance();

    // Runs the event loop until the program quits; answers the exit code
    // once every setting and cue file changed is on the disk.
    int exec();

    MenuBar1& menubar() { return *menubar_; }
    const menuhandlers& handlers() const { return handlers_; }
    const movieopener& opener() const { return opener_; }

    // The items of that name anywhere in the bar, as the handlers reach them.
    QAction* viewTrackArm() const { return menubar_->viewTrackArm(); }
    QAction* lastfile(int32_t index) const { return menubar_->lastfile(index); }

private:
    void _ApplicationAddMenuHandlers();
    void Event_Open();

    // --- the menu handlers; each answers whether it handled the command ---
    bool _TimecodePresetValue_Action();
    bool _Fileopen_Action();
    bool _viewScreenInformation_Action();
    bool _viewTransportControl_Action();
    bool _viewfileinformation_Action();
    bool _viewTrackArm_Action();
    bool _viewpicture_Action();
    bool _lastfile_Action(int32_t index);
    bool _keysc_Action(int32_t index);
    bool _scnext_Action();
    bool _GoQ_Action();
    bool _scprev_Action();
    bool _GotoLocalZero_Action();
    bool _deletesc_Action();
    bool _viewUSBMonitor_Action();
    bool _viewpreferences_Action();
    bool _preferencesMenu_Action();
    bool _globalview_Action();
    bool _FileQuit_Action();

    // Moves the recent files down one place and puts `path` first.
    void addrecentfile(const std::string& path);

    movieopener opener_;
    shellneighbours neighbours_;
    menuhandlers handlers_;  // before the bar, which runs them
    std::unique_ptr<MenuBar1> menubar_;
};

// The key of the recent file of that index: "file0" is the most recent.
std::string recentkey(int32_t index);
// The file a stored recent-file value stands for: the value taken as an
// absolute path. Nothing for a value of fewer than 3 characters (no entry)
// or one that is no absolute path; whether the file exists is not asked.
std::optional<std::string> recentfile(const std::string& stored);
// The text of a recent-file item for a stored value: the file's name (the
// path's last part), empty for no entry.
QString recentitemtext(const std::string& stored);

// Ends the event loop; the program then exits with code 0. The framework's
// quit, for every window whose closing ends the program.
void endprogram();

}  // namespace vidrex
