#pragma once
// The player's place on screen: a black container that the main window
// fills with it, holding the movie's view (the picture, with its border).
#include <QWidget>

#include "movie/movieview.h"
#include "player/playerview.h"

namespace vidrex {

class playerwidget : public QWidget, public playerview {
public:
    explicit playerwidget(QWidget* parent = nullptr);

    viewrect container() const override;
    void setcontainer(const viewrect& r) override;
    viewrect picture() const override;
    void setpicture(const viewrect& r) override;
    void setmovie(std::shared_ptr<movie> m) override;
    void setdrophandler(std::function<void(const std::optional<std::string>& file)> handler) override;

    movieview& MoviePlayer1() { return view; }

private:
    movieview view{this};
    // The picture control as the layout placed it: the picture itself and,
    // below it, the strip the layout adds for a controller, which stays black.
    viewrect placed{27, 0, 326, 288};
};

}  // namespace vidrex
