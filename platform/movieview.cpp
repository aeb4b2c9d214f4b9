#include "platform/movieview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace vidrex {
namespace {

constexpr int border = 1;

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
        movie_->setpicturehook([this] {
            // On a movie thread: only ask the main thread to repaint.
            QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
        });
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

// Painting runs on the main thread, which answers the serial line: a 1080p
// picture is copied once, and black goes only where no picture lies.
void movieview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QImage image;
    int64_t frametime = 0;
    if (movie_ && movie_->picture(image, frametime) && !image.isNull()) {
        QRect target = picturerect();
        if (image.size() != target.size())
            movie_->setpicturesize(target.width(), target.height());  // resized while hidden
        if (image.size() == target.size())
            p.drawImage(target.topLeft(), image);
        else
            p.drawImage(target, image);  // the movie is still scaling to a new size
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
