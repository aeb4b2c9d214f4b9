/*
 * Builds a Qt push button at a fixed place and size and forwards each of its clicks to the Action
 * callback its owner sets.
 */
#include "platform/bevelbutton.h"

#include "platform/fonts.h"

namespace vidrex {

bevelbutton::bevelbutton(QWidget* parent, const std::string& caption, int left, int top, int width,
                         int height, int textsize, bool bold)
    : QPushButton(QString::fromStdString(caption), parent)
{
    setGeometry(left, top, width, height);
    setFont(uifont("System", textsize > 0 ? textsize : systemtextsize, bold));
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setDefault(false);
    // Action is read at the moment of the click, so it may be set or replaced after construction;
    // while it is empty a click does nothing.
    connect(this, &QPushButton::clicked, this, [this] {
        if (Action)
            Action();
    });
}

std::string bevelbutton::caption() const
{
    return text().toStdString();
}

void bevelbutton::setcaption(const std::string& c)
{
    setText(QString::fromStdString(c));
}

}  // namespace vidrex
