// The Layout tab: each radio group's pending choice and its saving. Placing
// the windows by the saved choices is the neighbours' updlayout, and
// "Default"'s placing theirs too.
#include "common/config.h"
#include "settings/preferences.h"
#include "settings/settingsneighbours.h"

namespace vidrex {

void preferences::scrn_Action(int index)
{
    scrnindex = index;
}

void preferences::layoutsize_Action(int index)
{
    sizeindex = index;
}

void preferences::poz_Action(int index)
{
    pozindex = index;
}

void preferences::qstrip_Action(int index)
{
    qstripindex = index;
}

void preferences::tport_Action(int index)
{
    tportindex = index;
}

// "Default" does not reset the choices: it applies the pending ones and
// places the main and Transport windows again.
void preferences::kdefalt_Action()
{
    savelayout();
    settingswindows::neighbours().defaultlayout();
}

// A group that shows no choice keeps its stored value: a value without a
// radio button (a hand-edited one, or "Tportsize" 3 and "cuetrip_shape" 4,
// which other parts understand) is not overwritten with one never shown.
void preferences::savelayout()
{
    const std::pair<const char*, int32_t> choices[] = {
        {"cuetrip_shape", qstripindex}, {"mainscreen", scrnindex}, {"moviesize", sizeindex},
        {"Tportsize", tportindex},      {"moviepoz", pozindex},
    };
    for (const auto& [key, index] : choices)
        if (index >= 0)
            config::putconfig(key, index);
}

}  // namespace vidrex
