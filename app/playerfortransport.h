#pragma once
// The player as the Transport window drives it: the deck control knows only
// transportplayer, so it does not depend on the player.
#include "deck/transportneighbours.h"
#include "player/dkmovieplayer.h"

namespace vidrex {

class playerfortransport final : public transportplayer {
public:
    explicit playerfortransport(dkmovieplayer& player) : player(player) {}

    void qtcmdtc(int32_t code, int32_t argument) override { player.qtcmdtc(code, argument); }
    void gofrms(int32_t frame) override { player.gofrms(frame); }
    int32_t automode() const override { return player.automode(); }
    std::string getin() const override { return player.getin(); }
    std::string getout() const override { return player.getout(); }
    bool hasmovie() const override { return player.dkmovie() != nullptr; }

private:
    dkmovieplayer& player;
};

}  // namespace vidrex
