#pragma once
// dkmsg: the movie-details window. It holds the text report on the movie
// that the player writes into `msg` (replacing it whole), under the title
// the player gives it; its "Hide" button hides it, keeping both. It carries
// the program's menu bar. Closing it destroys it: the next touch creates a
// fresh one titled "Untitled" with the text "Untitled".
//
// Its place is kept under "dkmsg": every move stores left and top, and a new
// window opens where the last one was moved to. Placing it there is no move,
// so a stored top is never overwritten by the default while the left is
// being restored.
//
//   dkmsg::usemenus(menubar.menus());   // once, before the first touch
//   auto w = dkmsg::touch();            // created, placed and shown
//   w->msg->setText(QString::fromStdString(report));
#include <QLabel>
#include <vector>

#include "platform/bevelbutton.h"
#include "platform/window.h"

class QMenu;

namespace vidrex {

class dkmsg : public singlewindow<dkmsg> {
public:
    // The menus that a window created from now on shows in its bar; none,
    // no bar. They must outlive the windows that show them.
    static void usemenus(std::vector<QMenu*> menus) { menubar = std::move(menus); }

    // The report, as plain text: nothing in it is read as markup.
    QLabel* msg;
    bevelbutton* BevelButton1;  // "Hide"

protected:
    void Event_Open() override;
    void Event_Moved() override;

private:
    friend class singlewindow<dkmsg>;
    dkmsg();

    void BevelButton1_Action();

    static inline std::vector<QMenu*> menubar;
};

}  // namespace vidrex
