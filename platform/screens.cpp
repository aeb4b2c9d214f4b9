#include "platform/screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace vidrex {

namespace {

std::optional<std::vector<screeninfo>>& injected()
{
    static std::optional<std::vector<screeninfo>> list;
    return list;
}

screenrect fromqt(const QRect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// The list as the window system, or a test standing in for it, gives it.
std::vector<screeninfo> reported()
{
    if (injected())
        return *injected();
    std::vector<screeninfo> list;
    QScreen* main = QGuiApplication::primaryScreen();
    if (main)
        list.push_back({fromqt(main->geometry()), fromqt(main->availableGeometry())});
    for (QScreen* s : QGuiApplication::screens())
        if (s != main)
            list.push_back({fromqt(s->geometry()), fromqt(s->availableGeometry())});
    return list;
}

}  // namespace

std::vector<screeninfo> screens()
{
    // An empty area would hold no window, and at the origin it would
    // stretch the rectangle that holds all the screens' areas.
    std::vector<screeninfo> list = reported();
    for (screeninfo& s : list)
        if (isempty(s.available))
            s.available = s.full;
    return list;
}

void setscreens(std::optional<std::vector<screeninfo>> list)
{
    injected() = std::move(list);
}

}  // namespace vidrex
