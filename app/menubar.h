#pragma once
// MenuBar1: the program's one menu bar, the four menus File, view, TC and
// SC. One set of actions, built once: the main window and the Transport
// window each show it in a bar of their own (window::setmenubar(menus())),
// so a text or check mark set on an item shows in both, and a shortcut fires
// once, in whichever of them is in front.
//
// Choosing an item runs the handler registered under the item's name, with
// its index for the item arrays "lastfile" and "keysc"; an item whose name
// has no handler does nothing. Every item is always enabled. An item's
// check mark is its handler's to set: choosing an item changes none.
//
// Shortcuts: the stored notation's "Cmd+" is Ctrl. The SC menu's bare keys
// (space, the arrows, PageUp, PageDown and the letters z, a, s, g; a letter
// is the same shortcut whichever case the menu stores it in) act while a
// window carrying the bar is in front, except while a text field, a spin
// box or an editable combo box has the focus: the keys are typed there. A
// modal window, the timecode keypad among them, keeps every key to itself.
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/menuhandlers.h"

class QAction;
class QMenu;
class QObject;

namespace vidrex {

class MenuBar1 {
public:
    // The index of an item that belongs to no item array.
    static constexpr int32_t noindex = -1;

    // Builds the four menus; choosing an item runs its entry in `handlers`,
    // which the application may fill afterwards and must outlive the bar.
    explicit MenuBar1(const menuhandlers& handlers);
    ~MenuBar1();
    MenuBar1(const MenuBar1&) = delete;
    MenuBar1& operator=(const MenuBar1&) = delete;

    // The four menus in order, for window::setmenubar.
    std::vector<QMenu*> menus() const;
    // Every item of the four menus in order, separators included; a window
    // without a bar adds them to itself to take the shortcuts.
    QList<QAction*> items() const;

    // The item of that name and index anywhere in the bar (an item outside
    // the arrays has noindex); nullptr when there is none.
    QAction* item(const std::string& name, int32_t index = noindex) const;
    QAction* viewTrackArm() const { return item("viewTrackArm"); }
    QAction* lastfile(int32_t index) const { return item("lastfile", index); }

private:
    std::vector<std::unique_ptr<QMenu>> menulist;
    std::unique_ptr<QObject> keyguard;
};

// An item's name and index as the bar was built with them.
std::string itemname(const QAction* item);
int32_t itemindex(const QAction* item);

// The item text that shows `plain` as it stands: an "&" in a file's name is
// no mnemonic. (The built texts "&File" and "&Quit" keep theirs.)
QString plainmenutext(const std::string& plain);

}  // namespace vidrex
