/*
 * Filters drag-and-drop events on a widget so that only a local QuickTime file, taken from the
 * drag's first URL, is accepted. droppedmovie makes that choice, and eventFilter accepts or
 * refuses each drag phase by it, handing the path to the callback only on the drop.
 */
#include "app/drops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "app/filetypes.h"

namespace vidrex {

std::optional<std::string> droppedmovie(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    // For an empty URL list, value(0) yields an empty QUrl, which is no local file, so the drag is
    // refused without indexing past the end.
    const QUrl first = data->urls().value(0);
    if (!first.isLocalFile())
        return std::nullopt;
    const std::string path = first.toLocalFile().toStdString();
    if (!FileTypes1::pQuicktime.matches(path))
        return std::nullopt;
    return path;
}

moviedrops::moviedrops(QWidget* target, std::function<void(const std::string&)> dropped)
    : dropped(std::move(dropped))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

// A refused drag goes on to the widgets below, each of which refuses it too.
bool moviedrops::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* drag = static_cast<QDropEvent*>(event);
    const std::optional<std::string> file = droppedmovie(drag->mimeData());
    if (!file) {
        drag->ignore();
        return true;
    }
    // With no callback an accepted movie is not filtered: the event goes on to the widget, which
    // handles the drop itself.
    if (!dropped)
        return false;
    drag->acceptProposedAction();
    // Enter and move only accept, so the callback runs once per drop.
    if (type == QEvent::Drop)
        dropped(*file);
    return true;
}

}  // namespace vidrex
