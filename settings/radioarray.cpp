#include "settings/radioarray.h"

#include <QRadioButton>

namespace vidrex {

radioarray::radioarray()
{
    group.setExclusive(true);
    QObject::connect(&group, &QButtonGroup::idToggled, [this](int id, bool on) {
        if (on && Action)
            Action(id);
    });
}

QRadioButton* radioarray::add(QWidget* parent, const std::string& caption, const QRect& place, bool on)
{
    auto* r = new QRadioButton(QString::fromStdString(caption), parent);
    r->setGeometry(place);
    // In a button group a radio button leaves the radio buttons of other
    // arrays on the same widget alone.
    group.addButton(r, count());
    r->setChecked(on);
    return r;
}

int radioarray::count() const
{
    return static_cast<int>(group.buttons().size());
}

QRadioButton* radioarray::member(int index) const
{
    return static_cast<QRadioButton*>(group.button(index));
}

int radioarray::value() const
{
    return group.checkedId();
}

void radioarray::turnon(int index)
{
    if (QRadioButton* r = member(index))
        r->setChecked(true);
}

// An exclusive group keeps one member on against every unchecking.
void radioarray::turnoff()
{
    group.setExclusive(false);
    for (QAbstractButton* b : group.buttons())
        b->setChecked(false);
    group.setExclusive(true);
}

}  // namespace vidrex
