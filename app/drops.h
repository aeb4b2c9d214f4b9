#pragma once
// Movie files dropped on the main window. Only the drag's first item counts,
// and only when it is a local file of the type "video/quicktime"; anything
// else is refused, so nothing happens on its drop.
#include <QObject>
#include <functional>
#include <optional>
#include <string>

class QMimeData;
class QWidget;

namespace vidrex {

// The movie file a drag brings, by the rule above.
std::optional<std::string> droppedmovie(const QMimeData* data);

// Lets a widget take drops of movie files only. With `dropped`, a drop runs
// it with the file; without, it reaches the widget's own drop handling.
class moviedrops : public QObject {
public:
    moviedrops(QWidget* target, std::function<void(const std::string& file)> dropped = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const std::string&)> dropped;
};

}  // namespace vidrex
