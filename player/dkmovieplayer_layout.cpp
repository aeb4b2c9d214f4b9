// The picture layout: where the movie picture sits in the container and how
// large it is, by the settings "moviesize" and "moviepoz".
#include "common/config.h"
#include "player/dkmovieplayer.h"

namespace vidrex {

namespace {

// "moviesize"
constexpr int32_t recordedsize = 0, keepaspect = 1, fillcontainer = 2;
// "moviepoz"
constexpr int32_t middle = 0, attop = 1, atbottom = 2;

// A missing setting reads -1 and counts as the first choice.
int32_t layoutsetting(const char* key)
{
    const int32_t v = config::getint(key);
    return v == -1 ? 0 : v;
}

// The top edge for a picture of height h; any other position keeps `top`.
int toptoplace(int32_t moviepoz, int H, int h, int top)
{
    switch (moviepoz) {
    case middle: return (H - h) / 2;
    case attop: return 0;
    case atbottom: return H - h;
    default: return top;
    }
}

}  // namespace

void dkmovieplayer::updsize()
{
    if (!dkmovie_)
        return;
    moviepoz_ = layoutsetting("moviepoz");
    moviesize_ = layoutsetting("moviesize");

    const viewrect box = view.container();
    const int W = box.width, H = box.height;
    const int Wm = dkmovie_->width(), Hm = dkmovie_->height();
    viewrect pic = view.picture();
    int w = Wm, h = Hm;

    // Without a recorded size there is no ratio to keep.
    const int32_t size = moviesize_ == keepaspect && (Wm == 0 || Hm == 0) ? recordedsize : moviesize_;
    switch (size) {
    case recordedsize:
        pic.left = (W - Wm) / 2;
        pic.top = toptoplace(moviepoz_, H, Hm, pic.top);
        break;
    case keepaspect:
        // Would the picture at full width be taller than the container?
        if (int64_t{H} * Wm < int64_t{W} * Hm) {
            w = static_cast<int>(int64_t{H} * Wm / Hm);
            h = H;
            pic.left = (W - w) / 2;
            pic.top = 0;
        } else {
            w = W;
            h = static_cast<int>(int64_t{W} * Hm / Wm);
            pic.left = 0;
            pic.top = toptoplace(moviepoz_, H, h, pic.top);
        }
        break;
    case fillcontainer:
        w = W;
        h = H;
        pic.left = 0;
        pic.top = 0;
        break;
    default:
        break;
    }
    pic.width = w;
    pic.height = h + heightadjust;
    view.setpicture(pic);
}

void dkmovieplayer::fitwindow()
{
    const viewrect box{0, 0, host.mainwidth(), host.mainheight()};
    view.setcontainer(box);
    viewrect pic = view.picture();
    pic.left = (box.width - pic.width) / 2;
    // The bottom edge, heightadjust included, on the container's bottom.
    pic.top = box.height - pic.height;
    view.setpicture(pic);
}

}  // namespace vidrex
