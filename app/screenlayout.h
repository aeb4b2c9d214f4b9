#pragma once
// The screen layout that the preferences' Layout tab applies, from the
// settings its choices were just saved to: the cue strip's shape
// ("cuetrip_shape"), the main window's screen ("mainscreen"), the picture's
// size and place in the player ("moviesize", "moviepoz") and the Transport
// window's size ("Tportsize").
//
// "mainscreen" 0 puts the main window at the top of the main screen's
// available area beside the cue strip: above a strip along the bottom,
// which is moved under it, or left of a strip down the right edge. n = 1,
// 2 ... makes the main window cover screen n, while a strip along the
// bottom stays on the main screen. A screen the machine lacks is said so
// ("Screen Not Found") and nothing moves. The main window is placed only
// when the chosen screen differs from the one it was last put on
// (main.mainwindow), which "Default" forgets.
//
// The main and Transport windows carry the menu bar, which their height
// leaves out (platform/window.h): where the layout puts such a window's
// bottom edge on a screen's bottom edge, the bar is counted in, so that
// nothing runs off the screen.
//
// Every place counts from the left and top of the screen it lies on, so
// that a choice gives the same picture wherever that screen stands among
// the others.
//
// Everything runs on the main thread.
namespace vidrex {

// preferences.updlayout: the cue strip's shape, the main window's screen,
// the picture, the strip hidden for shape 0, the Transport window's size.
void updlayout();
// The rest of "Default" once its choices are saved: updlayout, placing the
// main window again even on the screen it is on, then the Transport window
// in the main screen's bottom-left corner.
void defaultlayout();

}  // namespace vidrex
