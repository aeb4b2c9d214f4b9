#pragma once
// What the two drawn keys share: a face lit or off, each state with its own
// face and caption colours, a centred caption, and the setters that redraw.
// dkkey and dkkeya differ in their corners, outline and baseline and in how
// a click reaches the owner.
#include <cstdint>
#include <string>

#include "platform/color.h"
#include "platform/drawsurface.h"

namespace vidrex {

class graphics;

class keyface : public drawncontrol {
public:
    color litcolor = 0x00FF40;
    color offcolor = 0xD0D0D0;
    bool lit = false;
    std::string caption;
    std::string Textfont = "tahoma";
    color TextLitcolor = 0x000000;
    color TextOffColor = 0x000000;
    int32_t textsize = 12;
    bool Bold = true;
    bool underline = false;
    bool Italic = false;

    void Event_Paint() override { redraw(); }
    // Repaints the whole key at once.
    virtual void redraw() = 0;
    // Takes a caption that differs other than in letter case, and redraws.
    void setcaption(const std::string& s);
    // "red" (any case) lights the key red with a white caption; any name
    // redraws.
    void setcolor(const std::string& name);

protected:
    // The caption's text size from the key's height, as the keys open.
    void sizetext();
    // The face colour of the present state.
    color facecolor() const { return lit ? litcolor : offcolor; }
    // The caption, when there is one: its left end at half the width less
    // half its measured width, its baseline at half the height plus half the
    // text size, moved by `shift` pixels; each truncated.
    void drawcaption(graphics& g, int shift) const;
};

}  // namespace vidrex
