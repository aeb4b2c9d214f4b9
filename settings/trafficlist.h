#pragma once
// A list box of protocol traffic: one column of text lines, the newest on
// top, keeping the newest `capacity` lines only. Adding a line costs the
// same however many have come before: the lines live in a ring, and the
// view lays out no more than `capacity` rows. The main thread that adds
// them also answers the serial line.
#include <QListView>
#include <memory>
#include <string>

namespace vidrex {

class trafficlist : public QListView {
public:
    trafficlist(QWidget* parent, int capacity);
    ~trafficlist() override;

    // The line becomes the top row; past the capacity the oldest row goes.
    void insertnewest(const std::string& line);
    // Deletes every row.
    void deleteallrows();

    int rowcount() const;
    // The row's text, row 0 the newest.
    std::string row(int index) const;
    int capacity() const;

private:
    class lines;
    std::unique_ptr<lines> model;
};

}  // namespace vidrex
