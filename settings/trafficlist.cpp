#include "settings/trafficlist.h"

#include <QAbstractListModel>
#include <deque>

namespace vidrex {

// The lines, newest first: row r is the r-th newest.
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

    void insertnewest(QString line)
    {
        if (static_cast<int>(rows.size()) >= cap) {
            const int oldest = static_cast<int>(rows.size()) - 1;
            beginRemoveRows({}, oldest, oldest);
            rows.pop_back();
            endRemoveRows();
        }
        beginInsertRows({}, 0, 0);
        rows.push_front(std::move(line));
        endInsertRows();
    }

    void clear()
    {
        beginResetModel();
        rows.clear();
        endResetModel();
    }

    const QString& at(int index) const { return rows.at(static_cast<size_t>(index)); }
    int capacity() const { return cap; }

private:
    const int cap;
    std::deque<QString> rows;
};

trafficlist::trafficlist(QWidget* parent, int capacity) : QListView(parent), model(std::make_unique<lines>(capacity))
{
    setModel(model.get());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    // Every row is one line of one font: the view need not measure each.
    setUniformItemSizes(true);
}

// The view lets go of the model before the model goes.
trafficlist::~trafficlist()
{
    setModel(nullptr);
}

void trafficlist::insertnewest(const std::string& line)
{
    model->insertnewest(QString::fromStdString(line));
}

void trafficlist::deleteallrows()
{
    model->clear();
}

int trafficlist::rowcount() const
{
    return model->rowCount();
}

std::string trafficlist::row(int index) const
{
    return model->at(index).toStdString();
}

int trafficlist::capacity() const
{
    return model->capacity();
}

}  // namespace vidrex
