#pragma once
// A radio-button control array: members made one after
// the other, each with its index, that form one exclusive group of their
// own whatever widget holds them. Turning a member on, by a click or from
// code, raises Action with its index; a member that is on already raises
// nothing when clicked or turned on again, and members turned off raise
// nothing. So setting the array from code does what the same click does.
//
// Members get their layout values as they are made, before the owner binds
// Action: a window that is being made raises nothing.
#include <QButtonGroup>
#include <QRect>
#include <functional>
#include <string>

class QRadioButton;
class QWidget;

namespace vidrex {

class radioarray {
public:
    radioarray();

    // Makes the next member inside `parent`, at `place` in the parent's
    // coordinates, on or off.
    QRadioButton* add(QWidget* parent, const std::string& caption, const QRect& place, bool on = false);

    int count() const;
    // The member of that index; nullptr for an index the array lacks.
    QRadioButton* member(int index) const;
    // The index of the member that is on; -1 while none is.
    int value() const;

    // Turns that member on; an index the array lacks changes nothing.
    void turnon(int index);
    // Turns every member off.
    void turnoff();

    std::function<void(int index)> Action;

private:
    QButtonGroup group;
};

}  // namespace vidrex
