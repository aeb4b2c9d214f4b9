#pragma once
// The windows of the program. Each window class exists at most once: the
// first touch by name creates it, lays it out, opens its controls and then
// the window itself, before the caller gets it. Closing a window destroys
// it as far as the program is concerned: the next touch creates a fresh one.
// Callers hold windows through shared handles, so a caller that still holds
// a closed window reads a valid object, never a destroyed one.
//
//   auto pad = keybd::touch();
//   pad->ShowModal();            // returns when the window hides or closes
//
// A window may carry the program's menu bar (setmenubar). Its controls then
// lie in the area below the bar, controlarea(), at their designed places,
// and its geometry, in screen coordinates, means:
//   left, top      where the window begins: the top-left corner of the bar
//   width, height  the area the controls are laid out in, below the bar
// so such a window stands menubarheight() + height() high on the screen.
// Width and height leave the bar out, as they did where the menu bar sat at
// the top of the screen: a stored size restores the same control area, and
// a window placed at the top of a screen's available area shows its whole
// bar there. A layout that puts a window's bottom edge somewhere counts the
// bar in. Frames and title bars of the window system lie outside all four.
//
// Once the window has opened, moves and resizes, by the user or by code,
// raise Event_Moved and Event_Resized; every typed key reaches
// Event_KeyDown as the key text of platform/keys.h.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/windowgeometry.h"

class QEventLoop;
class QMenu;
class QMenuBar;

namespace vidrex {

// A control with an Open event of its own, which runs when its window opens,
// before the window's Open.
class windowcontrol {
public:
    virtual ~windowcontrol() = default;
    virtual void opencontrol() = 0;
};

// The frame kinds that the windows use, numbered as the layouts store them.
enum class windowframe {
    document = 0,
    movablemodal = 1,
    floating = 3,
    globalfloating = 7,
};

struct frameboxes {
    bool close = true;
    bool minimise = true;
    bool zoom = true;
};

class window : public QWidget, public windowgeometry, public std::enable_shared_from_this<window> {
public:
    window();
    ~window() override;

    int left() const override;
    int top() const override;
    int width() const override;
    int height() const override;
    void setleft(int x) override;
    void settop(int y) override;
    void setwidth(int w) override;
    void setheight(int h) override;
    std::vector<screenrect> screenareas() const override;

    std::string title() const;
    void settitle(const std::string& t);

    // Gives the window a menu bar of its own with a menu for each of
    // `menus`: the same title, holding the same actions. A menu bar shown
    // by several windows is one set of actions, so a text or check mark
    // set on an action shows in every window, and its shortcut fires once,
    // in whichever of them is in front. Call it while laying the window
    // out, before its controls exist; the window keeps the height of its
    // control area.
    void setmenubar(const std::vector<QMenu*>& menus);
    // The parent of the window's controls: the area below the bar, or the
    // window itself when it carries none.
    QWidget* controlarea() { return area ? area : this; }
    // The bar's height (one row at any width: titles that do not fit move
    // into its extension menu); 0 without a bar.
    int menubarheight() const;

    // Shows the window modal to the application and returns when it hides
    // or closes. The event loop runs meanwhile: timers, serial input and the
    // main loop go on. A closed window, or one already shown modally,
    // returns at once.
    void ShowModal();
    bool isclosed() const { return closed; }

    // Layout settings. A new frame kind on a shown window shows it again.
    void setframe(windowframe frame, frameboxes boxes);
    // Another frame kind, with the boxes the window has.
    void setframe(windowframe frame) { setframe(frame, boxes); }
    // A window that is not resizable keeps its size against the user; code
    // still sets it.
    void setresizable(bool r);
    void setvisibleoncreate(bool v) { visibleoncreate = v; }

protected:
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    virtual void Event_Moved() {}
    virtual void Event_Resized() {}
    // Returns true when the key was handled.
    virtual bool Event_KeyDown(const std::string& key)
    {
        (void)key;
        return false;
    }

    bool event(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

    // Opens the controls, then the window; shows it when laid out visible.
    void openwindow();
    // Drops the single-instance registry's hold on this window.
    virtual void forget() = 0;

private:
    void notemoved();
    void notesized();
    void applysize(int w, int h);
    // Lays the bar and the control area out in the window's present size.
    void placebar();

    QMenuBar* bar = nullptr;
    QWidget* area = nullptr;
    QPoint reportedpos;
    QSize reportedsize;  // of the control area
    QEventLoop* modalloop = nullptr;
    bool opened = false;  // moves and resizes count once it is
    bool closed = false;
    bool resizable = true;
    frameboxes boxes;
    bool visibleoncreate = true;
};

// Keeps a closed window alive until the event loop next runs, so that it is
// never destroyed inside one of its own handlers.
void releaselater(std::shared_ptr<window> w);
// Runs when the application object goes, while windows can still be
// destroyed cleanly.
void atapplicationend(void (*cleanup)());

// The single instance of the window class W.
template <class W>
class singlewindow : public window {
public:
    // The one instance, created and opened by the first touch.
    static std::shared_ptr<W> touch()
    {
        if (instance)
            return instance;
        static const bool registered = (atapplicationend([] { instance.reset(); }), true);
        (void)registered;
        auto w = std::shared_ptr<W>(new W);
        instance = w;
        w->openwindow();
        return w;
    }
    // Whether the window exists now, without creating it.
    static bool exists() { return instance != nullptr; }

private:
    void forget() override
    {
        if (instance.get() == this)
            releaselater(std::move(instance));
    }

    static inline std::shared_ptr<W> instance;
};

}  // namespace vidrex
