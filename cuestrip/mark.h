#pragma once
// mark: one cue on the cue strip. Four drawn keys and a thumbnail on a
// coloured border:
//   tcval   the cue's timecode; a click types the cue's time on the keypad
//   ftval   the cue's feet (empty: the feet display is off)
//   kmark   "Mark" while unlocked (a click stores the player's frame as the
//           cue), "Locate" while locked (a click sends the player to the cue)
//   klock   "Lock", lit while locked
//   Canvas1 the thumbnail; a click acts as a click on kmark
//   border  blue when the mark's cue is the selected cue, cyan otherwise.
//
// The strip decides which cue a mark stands for (`tag`, an index into the
// cue array) and later hands it the cue's frame through setfrm; the clicks
// act on the cue of `tag` even while the mark still shows another, and the
// lock follows that cue from the start (standfor). The thumbnail is made
// off the main thread at the size it is drawn and arrives later; a mark
// that moves on drops the picture it still waits for.
//
// A mark whose index lies outside the cue array shows empty; its mark,
// locate and timecode clicks do nothing.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "controls/dkkey.h"
#include "platform/canvas.h"
#include "platform/drawsurface.h"

namespace vidrex {

class cuestrip;
class picturerequest;

// Canvas1: the thumbnail, or the empty mark's green, in a black rounded
// outline.
class markthumbnail : public drawncontrol {
public:
    std::function<void()> Paint;
    std::function<bool(int x, int y)> MouseDown;

    void Event_Paint() override;
    void Event_Open() override {}
    bool Event_MouseDown(int x, int y) override;

    // The size a picture is drawn at: inside the outline.
    QSize picturesize() const;
    // `picture` is drawn as it is when it has the picture size, stretched
    // otherwise; a null one shows black, the picture still to come.
    void draw(bool empty, const QImage& picture);
};

class mark : public QWidget {
public:
    static constexpr const char* emptytimecode = "--:--:--:--";

    mark(cuestrip& strip, QWidget* parent);
    ~mark() override;

    // The movie frame the mark shows; -1 = empty.
    int32_t markfrm = -1;
    // The thumbnail last received for markfrm, at the size it is drawn.
    QImage kpic;
    // The index in the cue array of the cue the mark stands for; written
    // by the strip when it sets its page.
    int32_t tag = 0;

    dkkey tcval;
    dkkey ftval;
    dkkey kmark;
    dkkey klock;
    markthumbnail Canvas1;

    // Lays the children out, lights the timecode key and empties the mark.
    // Runs once the keys have opened.
    void Event_Open();
    // Empty and unlocked.
    void clearall();
    // The timecode and feet texts from markfrm.
    void upddisplay();
    void redraw();
    // Lays the children out for the mark's present size.
    void setsize();
    // Shows frame f, locked; -1 empties the mark. Nothing when f is the
    // frame shown.
    void setfrm(int32_t f);
    // Stores the player's current frame as the cue and selects it.
    void newmark();
    // Stores f as the mark's cue; nothing for -1.
    void newfrms(int32_t f);
    // Stands for the cue of a slot: locked when the slot holds one,
    // unlocked when it is empty. What it shows stays until setfrm.
    void standfor(int32_t slot);
    // Blue when i is the mark's cue.
    void setsel(int32_t i);
    // Locates the player to the cue of `tag` and selects it.
    void gomark();

    // Whether a thumbnail is on its way.
    bool picturepending() const { return pending != nullptr; }
    QWidget& border() { return *border_; }
    canvas& tcvalcanvas() { return *tcvalplace; }
    canvas& kmarkcanvas() { return *kmarkplace; }
    canvas& klockcanvas() { return *klockplace; }
    canvas& picturecanvas() { return *pictureplace; }

private:
    bool tcval_MouseDown(int x, int y);
    bool kmark_MouseDown(int x, int y);
    bool klock_MouseDown(int x, int y);
    bool Canvas1_MouseDown(int x, int y);
    void Canvas1_Paint();

    void setlocked(bool locked);
    void askpicture();
    void takepicture(const QImage& picture);

    cuestrip& strip;
    std::unique_ptr<picturerequest> pending;
    QSize askedsize;

    // The canvases refer to the controls above: declared after them, they
    // go first.
    QWidget* border_;
    std::unique_ptr<canvas> tcvalplace;
    std::unique_ptr<canvas> ftvalplace;
    std::unique_ptr<canvas> kmarkplace;
    std::unique_ptr<canvas> klockplace;
    std::unique_ptr<canvas> pictureplace;
};

}  // namespace vidrex
