// The menu commands of the cues: the timecode preset (TC > Preset Value)
// and the SC menu's steps through the cue strip's cues.
#include <algorithm>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/mainwindow.h"
#include "common/config.h"
#include "common/dkutil.h"
#include "controls/keybd.h"
#include "cuestrip/cuestrip.h"

namespace vidrex {

namespace {

// The timecode last confirmed for the preset: the keypad proposes it, also
// in a later run.
constexpr const char* presetkey = "defaultstart";

}  // namespace

// The frame the movie shows becomes local zero, shown as the typed
// timecode. With no movie open local zero is frame 0: -1 would shift every
// timecode by a frame once a movie opens.
bool App::_TimecodePresetValue_Action()
{
    const std::string last = config::getstring(presetkey);
    const std::optional<std::string> typed = keybd::ask(last.empty() ? std::nullopt : std::optional(last));
    if (!typed)
        return false;
    config::putconfig(presetkey, *typed);
    dkutil::tczero = dkutil::str2frms(*typed);
    dkutil::frmoffset = std::max(0, main::touch()->dkplayer.getfrm());
    cuestrip::touch()->updalldisp();
    main::touch()->savetcfile();
    return true;
}

bool App::_scnext_Action()
{
    cuestrip::touch()->selectnext();
    return true;
}

bool App::_scprev_Action()
{
    cuestrip::touch()->selectprev();
    return true;
}

bool App::_GoQ_Action()
{
    cuestrip::touch()->goselected();
    return true;
}

// The cue file follows with its next write.
bool App::_deletesc_Action()
{
    cuestrip::touch()->deleteselected();
    return true;
}

}  // namespace vidrex
