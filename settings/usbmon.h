#pragma once
// usbmon: the "USB Monitor" window. It lists the deck-control traffic,
// received frames under "Cmd In" and replies under "Cmd Out", newest on top,
// as the protocol engine words them; it trims the open movie's play rate
// close to normal speed with a slider and three presets; it sets the
// player's shuttle-step reload, sets the out point to the first frame, and
// toggles the light of its "Sync" key. Its status boxes and labels only
// show their layout captions.
//
//   settingswindows::setneighbours(&shell);  // once, before the first touch
//   usbmon::touch()->setvisible(true);        // the view menu's "USB Monitor"
//   // the Transport window's traffic handlers:
//   if (usbmon::touch()->fvisible) usbmon::touch()->insertrow(list, line);
//
// The first touch makes the window hidden, with fvisible false, the lists
// empty and the sliders at normal speed and 5; making it sets no rate and
// no mshut. "Hide" hides it and keeps everything. The close box ends it;
// the next touch (a traffic line, say) makes a new one, hidden and empty.
//
// Each list keeps its newest `keptrows` lines; adding one costs the same
// however long the program has run.
//
// Everything runs on the main thread.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/dkkey.h"
#include "deck/transportneighbours.h"
#include "movie/movie.h"
#include "platform/bevelbutton.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "settings/trafficlist.h"

namespace vidrex {

class usbmon : public singlewindow<usbmon> {
public:
    // A few minutes of a controller polling once a frame.
    static constexpr int keptrows = 5000;
    // The rate presets, 16.16: "-1%" and "+1%" step by 250, about 0.38 %.
    static constexpr int32_t nominalrate = normalrate;
    static constexpr int32_t minus1rate = normalrate - 250;
    static constexpr int32_t plus1rate = normalrate + 250;

    // The last value given to setvisible: whether traffic lines are wanted.
    bool fvisible = true;

    // Shows or hides the window, and says so in fvisible.
    void setvisible(bool b);
    // The line becomes the top row of "Cmd In" (cmdin) or "Cmd Out"
    // (cmdout). The window itself never adds one.
    void insertrow(monitorlist list, const std::string& line);

    // --- the form, in its order of creation ---
    bevelbutton* Khide;
    dkkey xpoz;    // a click sets the out point to frame 0
    dkkey xtally;
    QLabel* poz90;
    QLabel* StaticText1;  // "Cmd Out"
    QLabel* StaticText2;  // "Cmd In"
    trafficlist* outMon;
    trafficlist* inMon;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    std::array<QCheckBox*, 16> status;
    QLabel* ErrO;
    QLabel* ErrD;
    bevelbutton* nominal;
    bevelbutton* kclear;
    QLabel* speed;  // the trimmed rate as a multiple of normal speed
    dkkey ksync;    // toggles its own light
    QLabel* phase;
    QSlider* Slider1;  // the open movie's play rate
    bevelbutton* km1;
    bevelbutton* kp1;
    QSlider* Slider2;  // the player's mshut

    canvas& xpozcanvas() { return *xpozplace; }
    canvas& xtallycanvas() { return *xtallyplace; }
    canvas& ksynccanvas() { return *ksyncplace; }

protected:
    void Event_Open() override;

private:
    friend class singlewindow<usbmon>;
    usbmon();

    bool xpoz_MouseDown(int x, int y);
    void kclear_Action();
    void Slider1_ValueChanged();
    bool ksync_MouseDown(int x, int y);
    void nominal_Action();
    void km1_Action();
    void kp1_Action();
    void Khide_Action();
    void Slider2_ValueChanged();
    // Sets Slider1 to a preset rate; the rate is applied also when the
    // slider stands there already, since the player may have set the
    // movie's rate anew since.
    void trimto(int32_t rate);

    // The canvases refer to the keys above: declared after them, they go
    // first.
    std::unique_ptr<canvas> xpozplace;
    std::unique_ptr<canvas> xtallyplace;
    std::unique_ptr<canvas> ksyncplace;
};

}  // namespace vidrex
