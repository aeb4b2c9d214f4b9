/*
 * Builds the movie-details window: a fixed 600 by 400 floating frame, the shared menu bar when one
 * has been set, a word-wrapped plain-text label for the report and a "Hide" button. Its opening
 * restores the left and top stored under "dkmsg", and each move stores them again.
 */
#include "app/dkmsg.h"

#include "common/config.h"
#include "platform/fonts.h"

namespace vidrex {

namespace {

constexpr const char* placekey = "dkmsg";  // base name of the stored place

}  // namespace

dkmsg::dkmsg()
{
    setframe(windowframe::globalfloating, {.close = true, .minimise = true, .zoom = false});
    // A window made before usemenus, or after the application's end has set the menus to none,
    // gets no bar at all.
    if (!menubar.empty())
        setmenubar(menubar);
    setwidth(600);
    setheight(400);
    setresizable(false);
    settitle("Untitled");
    setvisibleoncreate(true);

    msg = new QLabel("Untitled", controlarea());
    msg->setGeometry(39, 58, 522, 284);
    msg->setTextFormat(Qt::PlainText);
    msg->setWordWrap(true);
    msg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    msg->setFont(uifont("System", systemtextsize));
    QPalette ink = msg->palette();
    ink.setColor(QPalette::WindowText, Qt::black);
    msg->setPalette(ink);

    BevelButton1 = new bevelbutton(controlarea(), "Hide", 479, 362, 60, 22);
    BevelButton1->Action = [this] { BevelButton1_Action(); };
}

void dkmsg::BevelButton1_Action()
{
    touch()->hide();
}

void dkmsg::Event_Open()
{
    config::getwindowpoz(*this, placekey);
}

void dkmsg::Event_Moved()
{
    config::putwindowpoz(*this, placekey);
}

}  // namespace vidrex
