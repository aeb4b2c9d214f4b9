#include "movie/movieview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QUrl>
#include <utility>

namespace vidrex {
namespace {

// A 1080p picture is 8 MB; a quarter of it copies in well under the time a
// serial reply may wait.
constexpr int bands = 4;

// The first local file a drag carries, or an empty text.
QString droppedfile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

}  // namespace

movieview::movieview(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

movieview::~movieview()
{
    setmovie(nullptr);
}

void movieview::setmovie(std::shared_ptr<movie> m)
{
    if (movie_)
        movie_->setpicturehook({});
    endbands();
    movie_ = std::move(m);
    if (movie_) {
        movie_->setpicturesize(width(), height());
        if (QScreen* s = screen())
            movie_->setrefreshrate(s->refreshRate());
        movie_->setpicturehook([this] { newpicture(); });
    }
    update();
}

void movieview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    endbands();  // they divide the old size; the view is painted whole anew
    if (movie_)
        movie_->setpicturesize(width(), height());
}

QRect movieview::bandrect(int band) const
{
    const int top = bandarea_.top() + bandarea_.height() * band / bands;
    const int bottom = bandarea_.top() + bandarea_.height() * (band + 1) / bands;
    return QRect(bandarea_.left(), top, bandarea_.width(), bottom - top);
}

void movieview::newpicture()
{
    if (band_ >= 0) {
        newerpicture_ = true;  // taken up when the bands in progress are done
        return;
    }
    QImage picture;
    int64_t frametime = 0;
    if (!movie_ || !movie_->picture(picture, frametime) || picture.size() != size()) {
        update();  // no picture, or one of another size: paint it whole
        return;
    }
    bandarea_ = visibleRegion().boundingRect();
    if (bandarea_.isEmpty())
        return;  // nothing shows; the paint that shows the view takes the newest picture
    bandimage_ = std::move(picture);
    band_ = 0;
    ++cycle_;
    QMetaObject::invokeMethod(this, [this, cycle = cycle_] { paintband(cycle); }, Qt::QueuedConnection);
}

void movieview::paintband(unsigned cycle)
{
    if (band_ < 0 || cycle != cycle_)
        return;  // the bands were ended meanwhile
    repaint(bandrect(band_));
    if (++band_ < bands) {
        QMetaObject::invokeMethod(this, [this, cycle] { paintband(cycle); }, Qt::QueuedConnection);
        return;
    }
    const bool newer = newerpicture_;
    endbands();
    if (newer)
        newpicture();
}

void movieview::endbands()
{
    band_ = -1;
    bandimage_ = QImage();
    newerpicture_ = false;
}

void movieview::paintpicture(QPainter& p, const QRect& area, const QImage& image)
{
    if (image.size() == size())
        p.drawImage(area, image, area);
    else
        p.drawImage(rect(), image);  // the movie is still scaling to a new size
    // The border lies over the picture's outermost pixels rather than
    // around it, so that a picture at the view's size is drawn unscaled.
    // Four fills: a stroked outline costs the raster engine far more.
    const int w = width(), h = height();
    for (QRect edge : {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
        p.fillRect(edge, Qt::black);
}

// Painting runs on the main thread, which answers the serial line: a band's
// paint copies a quarter of what shows of a picture, any other paint (a first
// show, an expose, a resize, a grab) only the area it is asked for.
void movieview::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // While bands are on their way every paint shows their picture, so that
    // the screen never mixes it with another; otherwise the newest.
    QImage image;
    int64_t frametime = 0;
    if (band_ >= 0)
        image = bandimage_;
    else if (!movie_ || !movie_->picture(image, frametime))
        image = QImage();
    if (image.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    if (image.size() != size() && movie_)
        movie_->setpicturesize(width(), height());  // resized while hidden
    paintpicture(p, event->rect(), image);
}

void movieview::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedfile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void movieview::dropEvent(QDropEvent* event)
{
    QString path = droppedfile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    if (ondrop)
        ondrop(path.toStdString());
}

}  // namespace vidrex
