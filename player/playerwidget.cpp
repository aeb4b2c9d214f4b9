#include "player/playerwidget.h"

#include <QPalette>
#include <algorithm>

#include "player/dkmovieplayer.h"

namespace vidrex {

playerwidget::playerwidget(QWidget* parent) : QWidget(parent)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    setGeometry(32, 32, 479, 421);
    setpicture(placed);
}

viewrect playerwidget::container() const
{
    return {x(), y(), width(), height()};
}

void playerwidget::setcontainer(const viewrect& r)
{
    setGeometry(r.left, r.top, r.width, r.height);
}

viewrect playerwidget::picture() const
{
    return placed;
}

// The movie fills the picture without the strip, so its proportions stay
// as the layout computed them.
void playerwidget::setpicture(const viewrect& r)
{
    placed = r;
    view.setGeometry(r.left, r.top, r.width, std::max(0, r.height - dkmovieplayer::heightadjust));
}

void playerwidget::setmovie(std::shared_ptr<movie> m)
{
    view.setmovie(std::move(m));
}

void playerwidget::setdrophandler(std::function<void(const std::optional<std::string>& file)> handler)
{
    // The view takes only drops that carry a local file.
    view.ondrop = [handler = std::move(handler)](const std::string& path) {
        if (handler)
            handler(path);
    };
}

}  // namespace vidrex
