#pragma once
// A flat bevelled push button: a centred caption, no
// menu, no icon. Its Action runs on a click. It never takes the keyboard
// focus and is never a default button, so every typed key reaches its window.
#include <QPushButton>
#include <functional>
#include <string>

namespace vidrex {

class bevelbutton : public QPushButton {
public:
    // The font is the system font at `textsize` pixels (its default size
    // when 0).
    bevelbutton(QWidget* parent, const std::string& caption, int left, int top, int width, int height,
                int textsize = 0, bool bold = false);

    std::string caption() const;
    void setcaption(const std::string& c);

    std::function<void()> Action;
};

}  // namespace vidrex
