// The Film Speed tab: what its controls hand to the player and the protocol
// engine at once. The pull-down choices are not stored; the player stores
// the wind speed and the engine the position-request option.
#include <QCheckBox>

#include "settings/preferences.h"
#include "settings/settingsneighbours.h"

namespace vidrex {

void preferences::pull4_Action(int index)
{
    pull4.turnon(index);
    settingswindows::neighbours().dkplayer().setpull04(index);
}

void preferences::pull1_Action(int index)
{
    pull1.turnon(index);
    settingswindows::neighbours().dkplayer().setpull01(index);
}

// The captions step by 2, the values by 1: "2x" winds at 2, "10x" at 6.
void preferences::wind_Action(int index)
{
    wind.turnon(index);
    settingswindows::neighbours().dkplayer().setwind(index + 2);
}

void preferences::pozrq_Action()
{
    settingswindows::neighbours().setpozrq(pozrq->isChecked());
}

int preferences::offsetrow(int32_t frames)
{
    if (frames < -maxoffset || frames > maxoffset)
        return -1;
    return maxoffset - frames;
}

}  // namespace vidrex
