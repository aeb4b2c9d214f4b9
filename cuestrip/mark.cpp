/*
 * One cue mark of the strip: a coloured border holding the timecode and feet keys, the Mark/Locate
 * and Lock keys, and a thumbnail. The strip first gives each mark a slot through standfor, which
 * sets tag and the lock state together. Later it gives the mark a frame through setfrm, which asks
 * the strip's player for a picture; takepicture fills the picture in when it arrives. Clicks act
 * on tag's slot through the strip's cueat and storecue, not on the frame shown. pending holds the
 * open picture request, and dropping it keeps a late answer from landing on the mark.
 */
#include "cuestrip/mark.h"

#include <QPainter>
#include <algorithm>

#include "common/dkutil.h"
#include "controls/keybd.h"
#include "cuestrip/cuestrip.h"
#include "cuestrip/marklayout.h"
#include "platform/graphics.h"

namespace vidrex {

namespace {

constexpr color emptygreen = 0x00FF00;
// Black shows while a picture is awaited or when a frame has no picture yet.
constexpr color picturetocome = 0x000000;
constexpr color outline = 0x000000;
constexpr color selectedblue = 0x0000FF;
constexpr color unselectedcyan = 0x00FFFF;
constexpr int outlinearc = 6;

// A mark as it is created; the strip's layout gives it its own size.
constexpr int createdwidth = 277;
constexpr int createdheight = 101;

// The border fills its background automatically, so this Window colour recolours it to show
// selection.
void fill(QWidget& w, color c)
{
    QPalette p = w.palette();
    p.setColor(QPalette::Window, qcolor(c));
    w.setPalette(p);
}

// Holds the strip while the keypad waits; a strip closed meanwhile goes
// once its handler has returned.
class heldstrip {
public:
    // The extra reference keeps the strip object alive through keybd::ask's modal wait, even if
    // the window closes meanwhile.
    explicit heldstrip(window& w) : held(w.shared_from_this()) {}
    ~heldstrip()
    {
        // Only a closed strip is handed to releaselater; an open one just drops this reference.
        if (held->isclosed())
            releaselater(std::move(held));
    }
    heldstrip(const heldstrip&) = delete;
    heldstrip& operator=(const heldstrip&) = delete;

private:
    std::shared_ptr<window> held;
};

}  // namespace

// --- the thumbnail -----------------------------------------------------------

void markthumbnail::Event_Paint()
{
    if (Paint)
        Paint();
}

bool markthumbnail::Event_MouseDown(int x, int y)
{
    return MouseDown ? MouseDown(x, y) : false;
}

QSize markthumbnail::picturesize() const
{
    // Leaves one pixel on each side for the outline. It is clamped to 1, so a width of 1 asks for
    // a picture 1 wide, not -1.
    return {std::max(1, width() - 2), std::max(1, height() - 2)};
}

// Draws in three layers: a fill when there is no picture, the picture scaled into the inner
// rectangle, then the outline on top.
void markthumbnail::draw(bool empty, const QImage& picture)
{
    if (!surface)
        return;
    const int w = width();
    const int h = height();
    QImage face = newpicture(w, h);
    {
        graphics g(face);
        if (empty || picture.isNull()) {
            g.setforecolor(empty ? emptygreen : picturetocome);
            g.fillroundrect(1, 1, w - 2, h - 2, 0, 0);
        }
    }
    if (!empty && !picture.isNull()) {
        QPainter p(&face);
        p.drawImage(QRect(1, 1, w - 2, h - 2), picture);
    }
    {
        graphics g(face);
        g.setforecolor(outline);
        g.drawroundrect(0, 0, w, h, outlinearc, outlinearc);
    }
    surface->present(face);
}

// --- the mark ----------------------------------------------------------------

mark::mark(cuestrip& s, QWidget* parent) : QWidget(parent), strip(s)
{
    resize(createdwidth, createdheight);
    border_ = new QWidget(this);
    border_->setAutoFillBackground(true);
    fill(*border_, unselectedcyan);

    for (dkkey* k : {&tcval, &ftval, &kmark, &klock})
        k->applylayoutvalues();
    // The five canvases start at the origin; setsize gives them their places from marklayout.
    tcvalplace = std::make_unique<canvas>(border_, tcval, 0, 0, 136, 26);
    ftvalplace = std::make_unique<canvas>(border_, ftval, 0, 0, 136, 26);
    kmarkplace = std::make_unique<canvas>(border_, kmark, 0, 0, 66, 24);
    klockplace = std::make_unique<canvas>(border_, klock, 0, 0, 66, 24);
    pictureplace = std::make_unique<canvas>(border_, Canvas1, 0, 0, 100, 100);

    tcval.MouseDown = [this](int x, int y) { return tcval_MouseDown(x, y); };
    kmark.MouseDown = [this](int x, int y) { return kmark_MouseDown(x, y); };
    klock.MouseDown = [this](int x, int y) { return klock_MouseDown(x, y); };
    Canvas1.MouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };
    Canvas1.Paint = [this] { Canvas1_Paint(); };
}

mark::~mark() = default;

void mark::Event_Open()
{
    // Lays out first, so the redraw in clearall draws at the laid-out size.
    setsize();
    tcval.setlit(true);
    clearall();
}

void mark::setsize()
{
    const markplaces p = marklayout(width(), height());
    border_->setGeometry(p.border);
    tcvalplace->setGeometry(p.tcval);
    ftvalplace->setGeometry(p.ftval);
    kmarkplace->setGeometry(p.kmark);
    klockplace->setGeometry(p.klock);
    pictureplace->setGeometry(p.picture);
    // A picture is drawn at the size it was made for.
    if (markfrm != -1 && askedsize != Canvas1.picturesize())
        askpicture();
}

void mark::clearall()
{
    // Dropping the request keeps a late picture from refilling the cleared mark.
    pending.reset();
    tcval.setcaption(emptytimecode);
    ftval.setcaption("");
    kmark.setcaption("Mark");
    klock.setcaption("Lock");
    kmark.setlit(true);
    klock.setlit(false);
    markfrm = -1;
    redraw();
}

void mark::upddisplay()
{
    if (markfrm == -1)
        return;
    tcval.setcaption(dkutil::frmo2str(markfrm));
    ftval.setcaption(dkutil::frmo2feet(markfrm));
}

void mark::redraw()
{
    Canvas1.draw(markfrm == -1, kpic);
}

void mark::setfrm(int32_t f)
{
    // The same frame again makes no new picture request.
    if (f == markfrm)
        return;
    pending.reset();
    markfrm = f;
    if (f == -1) {
        clearall();
        return;
    }
    kpic = QImage();
    askpicture();
    // With no player, pending stays null and the mark goes empty. For example, setfrm(500) with no
    // movie ends with markfrm -1.
    if (!pending) {
        clearall();
        return;
    }
    // A shown cue locks the mark, so its key locates to the cue instead of marking over it.
    setlocked(true);
    upddisplay();
    redraw();
}

void mark::askpicture()
{
    cueplayer* player = strip.player();
    // Kept so that setsize can tell when a resize needs a picture at the new size.
    askedsize = Canvas1.picturesize();
    pending = player ? player->getpic(markfrm, askedsize.width(), askedsize.height(),
                                      [this](const QImage& picture) { takepicture(picture); })
                     : nullptr;
}

void mark::takepicture(const QImage& picture)
{
    pending.reset();
    // A null picture means none could be made, so the mark goes empty instead of staying black.
    if (picture.isNull()) {
        clearall();
        return;
    }
    kpic = picture;
    redraw();
}

void mark::newmark()
{
    if (!strip.holds(tag))
        return;
    cueplayer* player = strip.player();
    // With no player the frame is -1, which storecue refuses; the slot stays unchanged but is
    // still selected.
    newfrms(player ? player->getfrm() : -1);
    strip.setselected(tag);
}

void mark::newfrms(int32_t f)
{
    // The frame is shown only after the strip has accepted the cue.
    if (strip.storecue(tag, f))
        setfrm(f);
}

void mark::standfor(int32_t slot)
{
    tag = slot;
    // The lock follows the slot's cue, not the frame shown.
    setlocked(strip.cueat(slot) != -1);
}

void mark::setsel(int32_t i)
{
    fill(*border_, i == tag ? selectedblue : unselectedcyan);
}

// The slot's cue, not the frame shown: that may still be another slot's
// until the refresh reaches the mark. An empty cue has nowhere to go.
void mark::gomark()
{
    if (!strip.holds(tag))
        return;
    cueplayer* player = strip.player();
    const int32_t cue = strip.cueat(tag);
    if (cue != -1 && player)
        player->gofrms(cue);
    strip.setselected(tag);
}

// "Mark" turns into "Locate" in one drawing: a refresh locks a mark on
// every main-loop tick.
void mark::setlocked(bool locked)
{
    klock.setlit(locked);
    const std::string caption = locked ? "Locate" : "Mark";
    // Writing lit and caption directly and redrawing once keeps the change to one drawing; nothing
    // is redrawn when both already match.
    if (kmark.lit == !locked && kmark.caption == caption)
        return;
    kmark.lit = !locked;
    kmark.caption = caption;
    kmark.redraw();
}

// The typed time goes to the slot the mark stood for when it was clicked,
// and nowhere once another movie has opened. The time proposed is that
// slot's cue, which the timecode shown may not be yet.
bool mark::tcval_MouseDown(int, int)
{
    if (!strip.holds(tag))
        return true;
    // Slot and movie count are taken before the modal wait, during which tag or the open movie may
    // change.
    const int32_t slot = tag;
    const uint64_t movie = strip.moviesopened();
    std::optional<std::string> proposal;
    if (const int32_t cue = strip.cueat(slot); cue != -1)
        proposal = dkutil::frmo2str(cue);
    const heldstrip held(strip);
    const std::optional<std::string> typed = keybd::ask(proposal);
    // After an aborted entry, a closed strip or a newly opened movie, nothing is stored.
    if (!typed || strip.isclosed() || strip.moviesopened() != movie)
        return true;
    const int32_t f = dkutil::str2frmo(*typed);
    // storecue refuses frame -1. The mark shows the new frame only if it still stands for that
    // slot.
    if (strip.storecue(slot, f) && tag == slot)
        setfrm(f);
    return true;
}

bool mark::kmark_MouseDown(int, int)
{
    // A lit Lock means locate to the slot's cue; otherwise the player's current frame is stored
    // into the slot.
    if (klock.lit)
        gomark();
    else
        newmark();
    return false;
}

bool mark::klock_MouseDown(int, int)
{
    // Unlocking by hand lets Mark overwrite the slot's existing cue.
    setlocked(!klock.lit);
    return false;
}

bool mark::Canvas1_MouseDown(int x, int y)
{
    // A click on the picture acts as a click on the Mark/Locate key.
    return kmark_MouseDown(x, y);
}

void mark::Canvas1_Paint()
{
    redraw();
}

}  // namespace vidrex
