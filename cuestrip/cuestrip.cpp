#include "cuestrip/cuestrip.h"

#include <algorithm>

#include "common/config.h"
#include "common/dkutil.h"
#include "cuestrip/paging.h"
#include "cuestrip/striplayout.h"
#include "platform/screens.h"

namespace vidrex {

namespace {

constexpr const char* placekey = "cuestrip";
constexpr const char* shapekey = "cuetrip_shape";

class noneighbours : public cuestripneighbours {
public:
    cueplayer* player() override { return nullptr; }
    void savetcfile() override {}
    void setwaitload(int32_t) override {}
    void showmain() override {}
    void addmenushortcuts(window&) override {}
    void quit() override {}
};

cuestripneighbours* installed = nullptr;

}  // namespace

void cuestrip::setneighbours(cuestripneighbours* n)
{
    installed = n;
}

cuestripneighbours& cuestrip::neighbours()
{
    static noneighbours none;
    return installed ? *installed : none;
}

cueplayer* cuestrip::player()
{
    return neighbours().player();
}

// The layout: the window, then the controls in their order of creation
// (later ones lie on top).
cuestrip::cuestrip()
{
    neighbours().addmenushortcuts(*this);
    setframe(windowframe::globalfloating, {.close = true, .minimise = true, .zoom = false});
    settitle("CueStrip");
    resize(2019, 81);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // The opening shows the window, and the layout hides it again for mode 0.
    setvisibleoncreate(false);

    // All on one row as designed; the layout gives them their places.
    auto addmark = [this](size_t k) {
        marks[k] = new mark(*this, this);
        marks[k]->resize(k == 0 ? 210 : 209, 81);
    };
    for (size_t k = 0; k < 7; ++k)
        addmark(k);
    prevo = new bevelbutton(this, "<", 0, 0, 20, 20);
    nexto = new bevelbutton(this, ">", 40, 0, 20, 20);
    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setGeometry(0, 24, 60, 16);
    Slider1->setRange(0, lastpage);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(20);
    Slider1->setTracking(false);
    Slider1->setFocusPolicy(Qt::NoFocus);
    for (size_t k = 7; k < marks.size(); ++k)
        addmark(k);

    prevo->Action = [this] { prevo_Action(); };
    nexto->Action = [this] { nexto_Action(); };
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });
}

// The controls open first: each mark lays itself out, the slider shows
// the windows; then the layout has the last word.
void cuestrip::Event_Open()
{
    for (mark* m : marks)
        m->Event_Open();
    Slider1_Open();
    clrstrip();
    config::getwindowpoz(*this, placekey);
    config::getwindowsize(*this, placekey);
    updshape();
}

void cuestrip::Slider1_Open()
{
    neighbours().showmain();
    show();
}

void cuestrip::Event_Close()
{
    neighbours().quit();
}

void cuestrip::Event_Moved()
{
    config::putwindowpoz(*this, placekey);
}

void cuestrip::Event_Resized()
{
    config::putwindowsize(*this, placekey);
}

// --- paging ------------------------------------------------------------------

void cuestrip::prevo_Action()
{
    if (Slider1->value() > 0)
        Slider1->setValue(Slider1->value() - 1);
}

void cuestrip::nexto_Action()
{
    if (Slider1->value() < lastpage)
        Slider1->setValue(Slider1->value() + 1);
}

// Runs for every change of the slider's value, the step buttons' too. The
// changes it makes itself are part of this run.
void cuestrip::Slider1_ValueChanged()
{
    if (paging)
        return;
    paging = true;
    const int32_t empty = firstemptyslot(cuearray);
    Slider1->setMaximum(pagemaximum(empty));
    Slider1->setValue(pagestart(Slider1->value(), empty));
    paging = false;
    offset = Slider1->value();
    placemarks();
    updstrip();
    setselected(-1);
}

// --- layout ------------------------------------------------------------------

void cuestrip::updshape()
{
    shape = config::getint0(shapekey);
    const std::vector<screeninfo> list = screens();
    const screeninfo mainscreen = list.empty() ? screeninfo{} : list.front();
    const marksize unit = unitsize(mainscreen);
    hide();
    if (shape == 0)
        return;
    if (const std::optional<screenrect> r = striprect(shape, mainscreen)) {
        setleft(r->left);
        settop(r->top);
        setwidth(r->width);
        setheight(r->height);
    }
    for (mark* m : marks) {
        m->resize(unit.width, unit.height);
        m->setsize();
    }
    const striparrangement a = arrange(height() < width(), unit, prevo->width());
    prevo->move(a.prevo);
    nexto->move(a.nexto);
    Slider1->setGeometry(a.slider.x(), a.slider.y(), a.sliderwidth, Slider1->height());
    for (size_t k = 0; k < marks.size(); ++k)
        marks[k]->move(a.marks[k]);
    show();
}

// --- staged refresh ------------------------------------------------------------

void cuestrip::updstrip()
{
    neighbours().setwaitload(refreshticks);
}

void cuestrip::updstripi(int32_t ch)
{
    if (ch < 1 || ch > markcount)
        return;
    const size_t k = static_cast<size_t>(markcount - ch);
    marks[k]->setfrm(cueat(slotof(k)));
}

// The clicks on a mark act on its slot while its picture is still to come:
// a mark never stands for the slot of another page, nor of the movie before,
// and a click on its key never overwrites a cue it has not shown yet. A mark
// that changes slot shows whether its new one is selected.
void cuestrip::placemarks(int32_t changed)
{
    for (size_t k = 0; k < marks.size(); ++k) {
        const bool moved = marks[k]->tag != slotof(k);
        if (moved || slotof(k) >= changed)
            marks[k]->standfor(slotof(k));
        if (moved)
            marks[k]->setsel(selected);
    }
}

void cuestrip::updalldisp()
{
    for (mark* m : marks)
        m->upddisplay();
}

void cuestrip::clrstrip()
{
    offset = 0;
    for (mark* m : marks)
        m->setfrm(-1);
    placemarks(0);
}

void cuestrip::movieopened()
{
    ++movies;
}

// --- cues and selection ----------------------------------------------------------

bool cuestrip::storecue(int32_t slot, int32_t frame)
{
    if (frame == -1 || !holds(slot))
        return false;
    int32_t& cue = cuearray[static_cast<size_t>(slot)].frms;
    if (cue != -1)
        dkutil::todelete(cue);
    dkutil::toinsert(frame);
    cue = frame;
    neighbours().savetcfile();
    return true;
}

void cuestrip::setselected(int32_t i)
{
    selected = i;
    for (mark* m : marks)
        m->setsel(i);
}

// Stops short of the last two slots, as it always has.
void cuestrip::selectnext()
{
    if (selected + 1 < cueslots - 2)
        setselected(selected + 1);
}

void cuestrip::selectprev()
{
    if (selected - 1 >= 0)
        setselected(selected - 1);
}

void cuestrip::goselected()
{
    const int32_t frame = cueat(selected);
    cueplayer* p = player();
    if (frame != -1 && p)
        p->gofrms(frame);
}

void cuestrip::deleteselected()
{
    if (!holds(selected))
        return;
    const auto slot = cuearray.begin() + selected;
    dkutil::todelete(slot->frms);
    std::move(slot + 1, cuearray.end(), slot);
    cuearray.back() = dkpic{};
    placemarks(selected);
    updstrip();
}

}  // namespace vidrex
