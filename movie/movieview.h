#pragma once
// The movie's picture on screen: the frame at the movie's current time,
// made at the widget's size and framed by a one-pixel black border drawn
// over its edge. Files dropped on it are handed to `ondrop`.
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "movie/movie.h"

namespace vidrex {

class movieview : public QWidget {
    Q_OBJECT
public:
    explicit movieview(QWidget* parent = nullptr);
    ~movieview() override;

    // The movie to show; null shows none (black).
    void setmovie(std::shared_ptr<movie> m);

    // Called with the path of a local file dropped on the view.
    std::function<void(const std::string& path)> ondrop;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QRect bandrect(int band) const;
    void newpicture();
    void paintband(unsigned cycle);
    void endbands();
    void paintpicture(QPainter& p, const QRect& area, const QImage& image);

    // A new picture reaches the screen a band at a time, one band per turn of
    // the event loop, so that serial input never waits for a whole picture
    // to be copied. The bands divide the part of the view that shows, which
    // is all a window smaller than the picture leaves of it, and each turn
    // paints its own band: none waits for the paint of another. Main thread
    // only.
    QImage bandimage_;       // the picture the bands in progress show
    QRect bandarea_;         // the part of the view they divide
    int band_ = -1;          // the band to paint next; -1 when none
    unsigned cycle_ = 0;     // counts the pictures shown in bands
    bool newerpicture_ = false;

    std::shared_ptr<movie> movie_;
};

}  // namespace vidrex
