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
    if (movie_)
        movie_->setpicturesize(width(), height());
}

QRect movieview::bandrect(int band) const
{
    const int top = height() * band / bands;
    const int bottom = height() * (band + 1) / bands;
    return QRect(0, top, width(), bottom - top);
}

void movieview::newpicture()
{
    if (band_ >= 0) {
        newerpicture_ = true;  // taken up when the bands in progress are done
        return;
    }
    int64_t frametime = 0;
    if (!movie_ || !movie_->picture(bandimage_, frametime) || bandimage_.size() != size()) {
        update();  // no picture, or one of another size: paint it whole
        return;
    }
    band_ = 0;
    ++cycle_;
    update(bandrect(band_));
}

void movieview::nextband(unsigned cycle)
{
    if (band_ < 0 || cycle != cycle_)
        return;  // the bands were overtaken by a whole paint
    if (++band_ < bands) {
        update(bandrect(band_));
        return;
    }
    endbands();
    if (std::exchange(newerpicture_, false))
        newpicture();
}

void movieview::endbands()
{
    band_ = -1;
    bandimage_ = QImage();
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

// Painting runs on the main thread, which answers the serial line: a 1080p
// picture is copied once.
void movieview::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect area = event->rect();
    if (band_ >= 0 && bandrect(band_).contains(area)) {
        paintpicture(p, area, bandimage_);
        QMetaObject::invokeMethod(this, [this, cycle = cycle_] { nextband(cycle); }, Qt::QueuedConnection);
        return;
    }
    // Anything else (a first show, an expose, a resize, a grab, bands merged
    // with other damage) paints whole from the newest picture, which ends
    // any bands in progress.
    endbands();
    newerpicture_ = false;
    QImage image;
    int64_t frametime = 0;
    if (movie_ && movie_->picture(image, frametime) && !image.isNull()) {
        if (image.size() != size())
            movie_->setpicturesize(width(), height());  // resized while hidden
        paintpicture(p, area, image);
    } else {
        p.fillRect(rect(), Qt::black);
    }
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
