#pragma once
// A list box of protocol traffic: one column of text lines, the newest on
// top, keeping the newest `capacity` lines only. Adding a line costs the
// same however many have come before: the lines live in a ring, and the
// view lays out no more than `capacity` rows.
//
// The main thread that adds the lines also answers the serial line, and
// laying the list out and painting it (on X, with a round trip to the
// server) takes far longer than an answer. So a line is in the list at once
// (rowcount, row) but shows a moment later: once the burst it came in (a
// controller's requests of one frame) has been quiet for `quietms`, and
// never later than `latestms` after it came, so the screen follows a steady
// stream too. Every line that waited shows in one go.
#include <QListView>
#include <QTimer>
#include <chrono>
#include <deque>
#include <memory>
#include <string>

namespace vidrex {

class trafficlist : public QListView {
public:
    static constexpr int quietms = 8;
    static constexpr int latestms = 100;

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
    // Whether lines are waiting to show.
    bool waiting() const { return !unshown.empty(); }
    // Shows the lines waiting now, as the end of their wait does.
    void showwaiting();

private:
    class lines;

    std::unique_ptr<lines> onscreen;  // the lines shown
    std::deque<QString> unshown;  // newest first
    std::chrono::steady_clock::time_point oldestunshown;
    QTimer showtimer;
};

}  // namespace vidrex
