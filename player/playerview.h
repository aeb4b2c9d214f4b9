#pragma once
// What the player needs of its place on screen: the container that fills
// the main window and the movie picture inside it. The real one is a black
// Qt container holding the movie view; tests record the geometry instead.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vidrex {

class movie;

struct viewrect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const viewrect&, const viewrect&) = default;
};

class playerview {
public:
    virtual ~playerview() = default;

    // The container, in the main window's coordinates.
    virtual viewrect container() const = 0;
    virtual void setcontainer(const viewrect& r) = 0;
    // The movie picture, in the container's coordinates.
    virtual viewrect picture() const = 0;
    virtual void setpicture(const viewrect& r) = 0;
    // The movie the picture shows from now on.
    virtual void setmovie(std::shared_ptr<movie> m) = 0;
    // Where drops on the picture go: the dropped file's path, or nothing
    // when the drop carries no file.
    virtual void setdrophandler(std::function<void(const std::optional<std::string>& file)> handler) = 0;
};

}  // namespace vidrex
