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

constexpr int border = 1;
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
        QRect r = picturerect();
        movie_->setpicturesize(r.width(), r.height());
        if (QScreen* s = screen())
            movie_->setrefreshrate(s->refreshRate());
        movie_->setpicturehook([this] { newpicture(); });
    }
    update();
}

QRect movieview::picturerect() const
{
    return rect().adjusted(border, border, -border, -border);
}

void movieview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (movie_) {
        QRect r = picturerect();
        movie_->setpicturesize(r.width(), r.height());
    }
}

QRect movieview::bandrect(int band) const
{
    const QRect r = picturerect();
    const int top = r.top() + r.height() * band / bands;
    const int bottom = r.top() + r.height() * (band + 1) / bands;
    return QRect(r.left(), top, r.width(), bottom - top);
}

void movieview::newpicture()
{
    if (band_ >= 0) {
        newerpicture_ = true;  // taken up when the bands in progress are done
        return;
    }
    int64_t frametime = 0;
    if (!movie_ || !movie_->picture(bandimage_, frametime) || bandimage_.size() != picturerect().size()) {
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
    const QRect target = picturerect();
    if (image.size() == target.size())
        p.drawImage(area, image, area.translated(-target.topLeft()));
    else
        p.drawImage(target, image);  // the movie is still scaling to a new size
}

// Painting runs on the main thread, which answers the serial line: a 1080p
// picture is copied once, and black goes only where no picture lies.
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
        const QRect target = picturerect();
        if (image.size() != target.size())
            movie_->setpicturesize(target.width(), target.height());  // resized while hidden
        paintpicture(p, area.intersected(target), image);
    } else {
        p.fillRect(rect(), Qt::black);
    }
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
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
