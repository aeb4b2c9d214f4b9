#pragma once
// preferences: the program's settings on three tabs. "Layout" chooses the
// main window's screen, the picture's size and place, the cue strip's shape
// and the Transport window's size, applied by "Apply" or "Close"; "Film
// Speed" hands pull-down, wind speed and the position-request option to the
// player and the protocol engine at once and shows the video offset;
// "Setup" chooses, opens, closes and flushes the serial port and switches
// the deck protocol at once. The Layout tab's "Default" applies its choices
// at once too, and then puts the Transport window in the main screen's
// bottom-left corner.
//
//   settingswindows::setneighbours(&shell); // once, before the first touch
//   preferences::touch()->enableport();     // start-up: made hidden, port opened (twice)
//   auto p = preferences::touch();          // the menu command:
//   p->showpref();                          //   controls filled from the settings
//   p->ShowModal();                         //   until "Close" hides it
//
// The first touch makes the window hidden; its opening restores its place
// (kept under "pref") and opens the configured port. Making it raises no
// control's handler: nothing is handed on or stored before the operator or
// showpref sets a control. From then on, setting a radio button or check
// box from code raises its handler exactly as the same click does. The
// close box ends the window; the next touch makes a new one, which opens
// the port again.
//
// A layout group that shows no selection (a stored value without a radio
// button, say "Tportsize" 3) is not written by "Apply" or "Close": what is
// saved is always what the window shows.
//
// Everything runs on the main thread.
#include <QRect>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/bevelbutton.h"
#include "platform/window.h"
#include "settings/radioarray.h"
#include "settings/tabpanel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace vidrex {

class preferences : public singlewindow<preferences> {
public:
    // The tabs of `tabpan`.
    static constexpr int layouttab = 0;
    static constexpr int filmspeedtab = 1;
    static constexpr int setuptab = 2;

    // The Layout tab's pending choices: the index of the radio button shown
    // in each group, -1 while the group shows none. Saved by savelayout.
    int32_t pozindex = -1;
    int32_t qstripindex = -1;
    int32_t scrnindex = -1;
    int32_t sizeindex = -1;
    int32_t tportindex = -1;

    // --- the form, in its order of creation ---
    tabpanel* tabpan;
    bevelbutton* kclose;
    bevelbutton* Kapply;
    // Layout
    QGroupBox* scrnb;
    radioarray scrn;
    QGroupBox* sizebox;
    radioarray layoutsize;
    QGroupBox* pozbox;
    radioarray poz;
    QGroupBox* GroupBox13;
    radioarray qstrip;
    QGroupBox* GroupBox14;
    radioarray tport;
    bevelbutton* kdefalt;
    // Film Speed
    QGroupBox* GroupBox1;
    radioarray pull4;
    QGroupBox* GroupBox2;
    radioarray pull1;
    QGroupBox* windspeed;
    radioarray wind;
    QGroupBox* GroupBox15;
    QComboBox* pvoffset;
    QCheckBox* pozrq;
    // Setup
    QGroupBox* portbox;
    QComboBox* serialpopup;
    bevelbutton* portrefresh;
    bevelbutton* portok;
    radioarray serialprotocol;
    bevelbutton* BevelButton1;  // "Close": closes the port
    bevelbutton* BevelButton2;  // "Flush"
    bevelbutton* BevelButton3;  // "open"
    QCheckBox* Check;           // whether "open" left the port open

    // Fills the controls for showing: the port list with the configured
    // port selected, then getlayout.
    void showpref();
    // Sets every tab's controls from the settings and the protocol engine.
    void getlayout();
    // Applies the selected tab: Layout saves its choices and lays the
    // windows out; the other tabs have nothing to apply.
    void apply1();
    // Writes the Layout tab's choices into the settings.
    void savelayout();

    // --- the serial port and protocol (Setup) ---
    // Rebuilds the port list from the machine's serial devices, "none"
    // first, and selects "none".
    void refreshportlist();
    // The list index of the device named by "port02name" (letter case
    // ignored, the last match winning), its row selected; -1, "none"
    // selected, when no device has that name.
    int32_t serialname2num();
    // Opens the configured device on the Transport window's port and
    // stores its name; touches nothing when no device has that name.
    void enableport();
    // Stores the device chosen in the list (if any), then enableport.
    void saveport();
    // Hands the protocol to the engine (0 Sony 9-pin, 1 VDCP) and shows it
    // on the radio buttons.
    void displayprotocol(int32_t protocol);

    // The video offset list's rows: "+9 frms" down to "+1 frms", "0",
    // "-1 frms" down to "-9 frms". The row of a stored "voffset" of
    // `frames`, the offset the player adds to the frame it reports; -1 (no
    // row shown) for an offset beyond the list.
    static constexpr int32_t maxoffset = 9;
    static int offsetrow(int32_t frames);

protected:
    void Event_Open() override;
    void Event_Moved() override;

private:
    friend class singlewindow<preferences>;
    preferences();

    // The form gives every place in window coordinates (below the menu
    // bar); each control is made inside its container at that place.
    struct radioplace {
        const char* caption;
        QRect onwindow;
        bool on = false;
    };
    void makelayouttab(QWidget* page);
    void makefilmspeedtab(QWidget* page);
    void makesetuptab(QWidget* page);
    void bindhandlers();
    QRect at(QWidget* container, const QRect& onwindow);
    QGroupBox* groupbox(QWidget* container, const char* caption, const QRect& onwindow);
    QCheckBox* checkbox(QWidget* container, const char* caption, const QRect& onwindow);
    bevelbutton* button(QWidget* container, const char* caption, const QRect& onwindow);
    void radios(radioarray& a, QWidget* container, std::initializer_list<radioplace> members);
    // Selects a row of the port list; a row it lacks changes nothing.
    void selectportrow(int row);
    // The row chosen in the port list; -1 when the text typed into it is
    // no row's.
    int chosenportrow() const;

    void pull4_Action(int index);
    void pull1_Action(int index);
    void scrn_Action(int index);
    void layoutsize_Action(int index);
    void poz_Action(int index);
    void qstrip_Action(int index);
    void tport_Action(int index);
    void kdefalt_Action();
    void portrefresh_Action();
    void portok_Action();
    void serialprotocol_Action(int index);
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void wind_Action(int index);
    void pozrq_Action();
    void kclose_Action();
    void Kapply_Action();
};

}  // namespace vidrex
