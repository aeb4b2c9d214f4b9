#pragma once
// tcdisp: the editable timecode display. It shows a timecode text in a
// rounded box, marks the digit under its cursor, and edits the text one
// character at a time by key codes: a digit overwrites the digit under the
// cursor and moves on, the arrow codes move the cursor or step the timecode
// by a frame, and every other code goes to the owner through `keyout`. It
// converts, validates and stores nothing: any text is shown and edited.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/color.h"
#include "platform/drawsurface.h"

namespace vidrex {

class tcdisp : public drawncontrol {
public:
    // The text shown and edited; owners read and write it directly, and a
    // direct write shows at the next paint.
    std::string tcstr = "00:00:00:00";
    std::string Textfont = "tahoma";
    int32_t textsize = 12;  // changed only through settextsize
    bool Bold = true;
    // The cursor: a 0-based index into tcstr, kept on a digit position
    // (0, 1, 3, 4, 6, 7, 9, 10) by the editing operations.
    int32_t kursor = 0;
    // Draws the cursor box and lets a click place the cursor.
    bool highlight = false;
    int32_t centerY = 0;  // baseline of the text, set by settextsize
    int32_t rad = 6;      // corner arcs of the box, the cursor box and the frame
    color litcolor = 0x00FF40;     // the cursor box
    color offcolor = 0xD0D0D0;     // the box behind the text
    color textoffcolor = 0x000000;  // the text

    // Every key code the display does not edit.
    std::function<void(uint8_t code)> keyout;

    void Event_Paint() override;
    bool Event_MouseDown(int x, int y) override;
    void Event_Open() override;
    void redraw();
    void settc(const std::string& s);
    void setkursor(int32_t n);
    void setheight(int32_t h);
    void inckursor();
    void deckursor();
    void dectc();
    void inctc();
    void addkey(const std::string& key);
    void settextsize(int32_t v);
};

}  // namespace vidrex
