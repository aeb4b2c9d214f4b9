#include "platform/window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <vector>

#include "platform/keys.h"
#include "platform/screens.h"

namespace vidrex {

namespace {

std::vector<void (*)()>& cleanups()
{
    static std::vector<void (*)()> list;
    return list;
}

std::vector<std::shared_ptr<window>>& closedwindows()
{
    static std::vector<std::shared_ptr<window>> list;
    return list;
}

void releaseclosed()
{
    // Destroying a window may close another, which lands here again.
    auto dead = std::move(closedwindows());
    closedwindows().clear();
    dead.clear();
}

void runcleanups()
{
    releaseclosed();
    for (auto cleanup : cleanups())
        cleanup();
    cleanups().clear();
}

// Windows are widgets: they must go before the application object does.
void cleanupatapplicationend()
{
    static const bool added = (qAddPostRoutine(runcleanups), true);
    (void)added;
}

}  // namespace

void atapplicationend(void (*cleanup)())
{
    cleanupatapplicationend();
    cleanups().push_back(cleanup);
}

void releaselater(std::shared_ptr<window> w)
{
    if (!w)
        return;
    cleanupatapplicationend();
    if (closedwindows().empty())
        QMetaObject::invokeMethod(qApp, [] { releaseclosed(); }, Qt::QueuedConnection);
    closedwindows().push_back(std::move(w));
}

window::window() : QWidget(nullptr)
{
    // Which window's closing ends the program is the windows' own business.
    setAttribute(Qt::WA_QuitOnClose, false);
}

window::~window() = default;

int window::left() const
{
    return geometry().x();
}

int window::top() const
{
    return geometry().y();
}

int window::width() const
{
    return geometry().width();
}

int window::height() const
{
    return geometry().height() - menubarheight();
}

// setGeometry, not move: it places the window itself, where move places
// the frame that the window system adds.
void window::setleft(int x)
{
    setGeometry(QRect(QPoint(x, top()), geometry().size()));
    notemoved();
}

void window::settop(int y)
{
    setGeometry(QRect(QPoint(left(), y), geometry().size()));
    notemoved();
}

void window::setwidth(int w)
{
    applysize(w, height());
}

void window::setheight(int h)
{
    applysize(width(), h);
}

std::vector<screenrect> window::screenareas() const
{
    std::vector<screenrect> areas;
    const int bar = menubarheight();
    for (const screeninfo& s : screens())
        areas.push_back({s.available.left, s.available.top, s.available.width, s.available.height - bar});
    return areas;
}

// `h` is the control area's height; the bar comes on top of it. Held to the
// largest window size first, the sum stays in the int range.
void window::applysize(int w, int h)
{
    w = std::min(w, windowlargest);
    const int whole = std::min(h, windowlargest) + menubarheight();
    if (resizable)
        resize(w, whole);
    else
        setFixedSize(w, whole);
    // A hidden window gets its resize event only when shown.
    placebar();
    notesized();
}

void window::setresizable(bool r)
{
    resizable = r;
    if (r) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
}

void window::setframe(windowframe frame, frameboxes b)
{
    boxes = b;
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (frame) {
    case windowframe::document:
        flags |= Qt::Window;
        break;
    case windowframe::movablemodal:
        flags |= Qt::Dialog;
        break;
    case windowframe::floating:
        flags |= Qt::Tool;
        break;
    case windowframe::globalfloating:
        flags |= Qt::Tool | Qt::WindowStaysOnTopHint;
        break;
    }
    if (b.close)
        flags |= Qt::WindowCloseButtonHint;
    if (b.minimise)
        flags |= Qt::WindowMinimizeButtonHint;
    if (b.zoom)
        flags |= Qt::WindowMaximizeButtonHint;
    // New flags hide a shown window; show it again.
    const bool shown = isVisible();
    setWindowFlags(flags);
    if (shown)
        show();
}

void window::setmenubar(const std::vector<QMenu*>& menus)
{
    const int areaheight = height();
    delete bar;
    bar = new QMenuBar(this);
    // Always in the window, also on desktops that offer a global menu bar,
    // so that the geometry means the same everywhere.
    bar->setNativeMenuBar(false);
    for (QMenu* shared : menus)
        bar->addMenu(shared->title())->addActions(shared->actions());
    if (!area)
        area = new QWidget(this);
    applysize(width(), areaheight);
}

int window::menubarheight() const
{
    if (!bar)
        return 0;
    const int h = bar->heightForWidth(geometry().width());
    return h >= 0 ? h : bar->sizeHint().height();
}

void window::placebar()
{
    if (!bar)
        return;
    const int barheight = menubarheight();
    bar->setGeometry(0, 0, width(), barheight);
    area->setGeometry(0, barheight, width(), std::max(0, geometry().height() - barheight));
}

std::string window::title() const
{
    return windowTitle().toStdString();
}

void window::settitle(const std::string& t)
{
    setWindowTitle(QString::fromStdString(t));
}

// Where the layout and the opening put the window is where it starts: moves
// and resizes count from then on. (A Moved handler that stores the place
// would otherwise store the left edge restored first together with the top
// not yet restored.)
void window::openwindow()
{
    for (QWidget* child : findChildren<QWidget*>())
        if (auto* control = dynamic_cast<windowcontrol*>(child))
            control->opencontrol();
    Event_Open();
    opened = true;
    reportedpos = geometry().topLeft();
    reportedsize = QSize(width(), height());
    if (visibleoncreate && !closed)
        show();
}

void window::ShowModal()
{
    if (closed || modalloop)
        return;
    // Whoever closes the window meanwhile, this call still returns through it.
    auto keepalive = shared_from_this();
    // Modality takes effect only when the window is shown.
    if (isVisible())
        hide();
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    QEventLoop loop;
    modalloop = &loop;
    loop.exec();
    modalloop = nullptr;
    setWindowModality(Qt::NonModal);
}

void window::notemoved()
{
    if (!opened)
        return;
    const QPoint now = geometry().topLeft();
    if (now == reportedpos)
        return;
    reportedpos = now;
    Event_Moved();
}

void window::notesized()
{
    if (!opened)
        return;
    const QSize now(width(), height());
    if (now == reportedsize)
        return;
    reportedsize = now;
    Event_Resized();
}

bool window::event(QEvent* e)
{
    // Every key goes to the window's own handler, Tab included, before Qt
    // uses it for focus changes.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const std::string key = keytext(k->key(), k->text());
        if (!key.empty() && Event_KeyDown(key))
            k->accept();
        else
            k->ignore();
        return true;
    }
    return QWidget::event(e);
}

void window::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    notemoved();
}

void window::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placebar();
    notesized();
}

void window::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (closed)
        return;
    closed = true;
    Event_Close();
    forget();
}

void window::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Minimising hides the window too, without ending a modal showing.
    if (modalloop && isHidden())
        modalloop->quit();
}

}  // namespace vidrex
