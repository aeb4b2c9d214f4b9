#pragma once
// cuestrip: the window of the open movie's cues. It owns the cue array, 257
// slots of cue frames, and shows twelve of them on the marks mark1 to
// mark12; the step buttons "<" and ">" and the slider page the marks over
// the array. A mark stands for the slot of its place as soon as the page
// is set, and from then on its key locates the slot's cue, or marks an
// empty slot; its picture and timecode follow in stages, one mark per
// main-loop poll: updstrip arms the main window's countdown, and each poll
// hands the lowered count to updstripi.
//
//   cuestrip::setneighbours(&shell);    // once, before the first touch
//   auto strip = cuestrip::touch();     // creates it, laid out by "cuetrip_shape"
//   strip->updstripi(waitload);         // from every main poll with a countdown
//
// Every change of a cue reaches the cue array when it is made; the cue
// file follows through the main window's savetcfile. Closing the window
// ends the program. Everything runs on the main thread.
#include <QSlider>
#include <array>
#include <cstdint>

#include "cuestrip/cuestripneighbours.h"
#include "cuestrip/dkpic.h"
#include "cuestrip/mark.h"
#include "platform/bevelbutton.h"
#include "platform/window.h"

namespace vidrex {

class cuestrip : public singlewindow<cuestrip> {
public:
    static constexpr int markcount = 12;
    // A refresh of the marks, in main-loop polls: one idle, twelve marks,
    // one idle.
    static constexpr int32_t refreshticks = 14;

    // Installs what the window reaches outside itself; it must outlive every
    // use of the window. nullptr installs neighbours that do nothing.
    static void setneighbours(cuestripneighbours* n);

    // The cues, slot i holding cue i.
    cuearraytype cuearray;
    // The slot shown by mark1; mark K shows slot offset + K - 1.
    int32_t offset = 0;
    // The layout mode updshape read last.
    int32_t shape = 0;
    // The selected slot; -1 = none.
    int32_t selected = 0;

    std::array<mark*, markcount> marks{};  // mark1 to mark12
    bevelbutton* prevo = nullptr;
    bevelbutton* nexto = nullptr;
    QSlider* Slider1 = nullptr;

    // Starts a staged refresh of all twelve marks.
    void updstrip();
    // One step of the staged refresh: ch 12 down to 1 refresh mark1 to
    // mark12; other values do nothing.
    void updstripi(int32_t ch);
    // Every mark rewrites its texts (after a new timecode preset).
    void updalldisp();
    // Places the window and its marks by "cuetrip_shape" on the main screen.
    void updshape();
    // Back to the first page with every mark empty, until the next refresh.
    void clrstrip();
    // The main window's opening of a movie: a timecode being typed for a
    // cue of the movie before is dropped.
    void movieopened();

    void setselected(int32_t i);
    // One slot on, up to slot 254; from none, slot 0.
    void selectnext();
    void selectprev();
    // Locates the player to the selected cue; nothing for an empty one.
    void goselected();
    // Deletes the selected cue: the later cues move down a slot and the
    // last slot becomes empty. The cue file follows with its next write.
    void deleteselected();

    // --- for the marks ---
    static cueplayer* player();
    // Whether a slot index lies inside the cue array.
    static bool holds(int32_t slot) { return slot >= 0 && slot < cueslots; }
    // The frame of a slot's cue; -1 for an empty slot or one outside the
    // array.
    int32_t cueat(int32_t slot) const { return holds(slot) ? cuearray[static_cast<size_t>(slot)].frms : -1; }
    // Stores a frame as the cue of a slot and rewrites the cue file; false
    // (nothing stored) for frame -1 or a slot outside the array.
    bool storecue(int32_t slot, int32_t frame);
    // How many movies the main window has opened.
    uint64_t moviesopened() const { return movies; }

protected:
    void Event_Open() override;
    void Event_Close() override;
    void Event_Moved() override;
    void Event_Resized() override;

private:
    friend class singlewindow<cuestrip>;
    cuestrip();

    void prevo_Action();
    void nexto_Action();
    void Slider1_ValueChanged();
    void Slider1_Open();
    static cuestripneighbours& neighbours();
    // The slot of the mark at place k (0 to 11) on the page.
    int32_t slotof(size_t k) const { return offset + static_cast<int32_t>(k); }
    // Gives every mark the slot of its place on the page; the marks of
    // slots from `changed` on stand for their slots anew, the cues there
    // being new.
    void placemarks(int32_t changed = cueslots);

    bool paging = false;  // the paging sets the slider itself
    uint64_t movies = 0;
};

}  // namespace vidrex
