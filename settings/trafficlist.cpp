#include "settings/trafficlist.h"

#include <QAbstractListModel>
#include <algorithm>

namespace vidrex {

// The lines the view shows, newest first: row r is the r-th newest.
class trafficlist::lines : public QAbstractListModel {
public:
    explicit lines(int capacity) : cap(capacity) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        return rows[static_cast<size_t>(index.row())];
    }

    // `newer`, newest first, go on top; past the capacity the oldest go.
    void insertnewest(std::deque<QString>& newer)
    {
        const int count = static_cast<int>(newer.size());
        beginInsertRows({}, 0, count - 1);
        rows.insert(rows.begin(), std::make_move_iterator(newer.begin()), std::make_move_iterator(newer.end()));
        endInsertRows();
        if (static_cast<int>(rows.size()) > cap) {
            beginRemoveRows({}, cap, static_cast<int>(rows.size()) - 1);
            rows.resize(static_cast<size_t>(cap));
            endRemoveRows();
        }
    }

    void clear()
    {
        beginResetModel();
        rows.clear();
        endResetModel();
    }

    const QString& at(int index) const { return rows.at(static_cast<size_t>(index)); }
    int count() const { return static_cast<int>(rows.size()); }
    int capacity() const { return cap; }

private:
    const int cap;
    std::deque<QString> rows;
};

trafficlist::trafficlist(QWidget* parent, int capacity) : QListView(parent), onscreen(std::make_unique<lines>(capacity))
{
    setModel(onscreen.get());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    // Every row is one line of one font: the view need not measure each.
    setUniformItemSizes(true);
    showtimer.setSingleShot(true);
    connect(&showtimer, &QTimer::timeout, this, [this] { showwaiting(); });
}

// The view lets go of the model before the model goes.
trafficlist::~trafficlist()
{
    setModel(nullptr);
}

void trafficlist::insertnewest(const std::string& line)
{
    const auto now = std::chrono::steady_clock::now();
    if (unshown.empty())
        oldestunshown = now;
    unshown.push_front(QString::fromStdString(line));
    if (static_cast<int>(unshown.size()) > onscreen->capacity())
        unshown.pop_back();
    // Each line restarts the quiet wait, up to the latest moment of the
    // oldest line waiting.
    const auto latest = oldestunshown + std::chrono::milliseconds(latestms);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(latest - now);
    showtimer.start(std::clamp<int>(static_cast<int>(left.count()), 0, quietms));
}

void trafficlist::showwaiting()
{
    showtimer.stop();
    if (!unshown.empty())
        onscreen->insertnewest(unshown);
    unshown.clear();
}

void trafficlist::deleteallrows()
{
    showtimer.stop();
    unshown.clear();
    onscreen->clear();
}

int trafficlist::rowcount() const
{
    return std::min(onscreen->capacity(), static_cast<int>(unshown.size()) + onscreen->count());
}

std::string trafficlist::row(int index) const
{
    const int waiting = static_cast<int>(unshown.size());
    const QString& line = index < waiting ? unshown.at(static_cast<size_t>(index)) : onscreen->at(index - waiting);
    return line.toStdString();
}

int trafficlist::capacity() const
{
    return onscreen->capacity();
}

}  // namespace vidrex
