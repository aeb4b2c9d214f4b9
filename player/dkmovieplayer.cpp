// The control itself: construction and opening, the small queries and
// setters, and the reporting of the player state, goto state and direction.
#include "player/dkmovieplayer.h"

#include "common/config.h"
#include "common/dkutil.h"

namespace vidrex {

namespace {

// Where the container and the picture sit until the main window and the
// layout place them.
constexpr viewrect designedcontainer{32, 32, 479, 421};
constexpr viewrect designedpicture{27, 0, 326, 288};

// The volume every movie gets, on the 0 to 256 scale.
constexpr int32_t moviesvolume = 100;

}  // namespace

dkmovieplayer::dkmovieplayer(playerview& view, playerhost& host, movieopener opener)
    : view(view), host(host), opener(std::move(opener))
{
    view.setcontainer(designedcontainer);
    view.setpicture(designedpicture);
    view.setdrophandler([this](const std::optional<std::string>& file) { MoviePlayer1_DropObject(file); });
}

dkmovieplayer::~dkmovieplayer()
{
    view.setdrophandler({});
}

void dkmovieplayer::Event_Open()
{
    updsize();
    volume_ = moviesvolume;
    const int32_t wind = config::getint("windspeed");
    if (config::cfound)
        windspeed_ = wind;
    // A first run reads -1 and so stores "voffset" as -1.
    setvoffset(config::getint("voffset"));
}

void dkmovieplayer::MoviePlayer1_DropObject(const std::optional<std::string>& file)
{
    if (file)
        host.openqtfile(*file);
}

int32_t dkmovieplayer::frameat(int64_t time) const
{
    return frmdur_ == 0 ? 0 : static_cast<int32_t>(time / frmdur_);
}

int32_t dkmovieplayer::getfrm() const
{
    return dkmovie_ ? frameat(dkmovie_->time()) : -1;
}

std::unique_ptr<picturerequest> dkmovieplayer::getpic(int32_t frame, int width, int height,
                                                      std::function<void(const QImage&)> done) const
{
    if (!dkmovie_)
        return nullptr;
    return dkmovie_->requestpicture(int64_t{frame} * frmdur_, width, height, std::move(done));
}

std::string dkmovieplayer::getin() const
{
    return dkmovie_ && inpoint_ != -1 ? dkutil::frmo2str(inpoint_) : unsettext;
}

std::string dkmovieplayer::getout() const
{
    return dkmovie_ && outpoint_ != -1 ? dkutil::frmo2str(outpoint_) : unsettext;
}

void dkmovieplayer::setwind(int32_t value)
{
    if (value == windspeed_)
        return;
    windspeed_ = value;
    config::putconfig("windspeed", value);
}

void dkmovieplayer::setvoffset(int32_t value)
{
    if (value == voffset_)
        return;
    voffset_ = value;
    config::putconfig("voffset", value);
}

namespace {

// A state value is stored before its event reports it, and reported only
// when it changes.
template <class T>
void report(T& stored, T value, const std::function<void(T)>& event)
{
    if (value == stored)
        return;
    stored = value;
    if (event)
        event(value);
}

}  // namespace

void dkmovieplayer::qtsettally(int32_t value)
{
    report(qttally_, value, tallychange);
}

void dkmovieplayer::setgoto(int32_t value)
{
    report(gotof_, value, newgotof);
}

void dkmovieplayer::updreversef(bool value)
{
    report(reversef_, value, newrvsflag);
}

}  // namespace vidrex
