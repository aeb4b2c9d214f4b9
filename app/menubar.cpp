/*
 * Builds the menus from a fixed table: each item becomes a QAction named after its entry, with its
 * array index as data when it has one, a shortcut parsed from the stored notation, and a
 * connection that runs the handler table under that name. An event filter installed on the whole
 * application keeps bare keys typed into text inputs from reaching those shortcuts. Lookups by
 * name and index search the built actions in menu order.
 */
#include "app/menubar.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cctype>
#include <string_view>

namespace vidrex {

namespace {

// One item: `name` is what the handlers are run by and item() finds it by; `index` is none for a
// lone item, and 0 upward within an item array such as lastfile or keysc.
struct itemspec {
    const char* name;
    int32_t index;
    const char* text;
    const char* shortcut;  // stored notation ("Cmd+Q", "space", "A"); "" for none
};

struct menuspec {
    const char* name;
    const char* text;
    std::vector<itemspec> items;
};

constexpr int32_t none = MenuBar1::noindex;

// The menus and their items in the order they are built.
const std::vector<menuspec>& layout()
{
    // Built once, on the first call; every name and text points at a string literal, so each lasts
    // for the whole run.
    static const std::vector<menuspec> menus = {
        {"FileMenu",
         "&File",
         {
             {"FileQuit", none, "&Quit", "Cmd+Q"},
             {"Fileopen", none, "open", "Cmd+o"},
             {"UntitledSeparator", none, "-", ""},
             {"lastfile", 0, ".", ""},
             {"lastfile", 1, ".", ""},
             {"lastfile", 2, ".", ""},
             {"lastfile", 3, ".", ""},
             {"lastfile", 4, ".", ""},
         }},
        {"view",
         "view",
         {
             {"viewpreferences", none, "Preferences", "Cmd+F"},
             {"viewpicture", none, "picture", "Cmd+p"},
             {"viewTransportControl", none, "Transport Control", "Cmd+t"},
             {"viewTrackArm", none, "Track Arm", "Cmd+r"},
             {"viewfileinformation", none, "Movie information", ""},
             {"viewScreenInformation", none, "Screen Information", ""},
             {"viewUSBMonitor", none, "USB Monitor", ""},
             {"globalview", none, "globalview", ""},
         }},
        {"TimecodeMenu",
         "TC",
         {
             {"TimecodePresetValue", none, "Preset Value", ""},
             {"insfactory", none, "factory Preset", ""},
         }},
        {"Key1",
         "SC",
         {
             {"keysc", 0, "Play/Stop", "space"},
             {"keysc", 1, "Frame +", "Right"},
             {"keysc", 2, "Frame -", "left"},
             {"keysc", 3, "Second +", "up"},
             {"keysc", 4, "Second -", "down"},
             {"keysc", 5, "10 Sec +", "PageUp"},
             {"keysc", 6, "10 Sec -", "pagedown"},
             {"GotoLocalZero", none, "Goto Local Zero", "z"},
             {"scprev", none, "Prev Cue", "A"},
             {"scnext", none, "Next Cue", "s"},
             {"GoQ", none, "Goto Cue", "G"},
             {"deletesc", none, "Delete Cue", "Cmd+D"},
         }},
    };
    return menus;
}

// Each byte goes through unsigned char, because std::tolower on a negative char is undefined.
std::string lowercase(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The stored shortcut notation ("Cmd+Q", "space", "pagedown", "A") as Qt
// keys. Key names and letters are read in any case.
QKeySequence shortcutkeys(std::string_view notation)
{
    // An empty notation, like any notation that nothing below matches, gives an empty sequence:
    // the item has no shortcut.
    if (notation.empty())
        return {};
    Qt::KeyboardModifiers modifiers;
    constexpr std::string_view command = "Cmd+";
    // Only a leading "Cmd+" is read, and it is read as Ctrl; for example "Cmd+D" leaves "D" with
    // Ctrl set.
    if (notation.starts_with(command)) {
        modifiers = Qt::ControlModifier;
        notation.remove_prefix(command.size());
    }
    static const std::vector<std::pair<std::string_view, Qt::Key>> named = {
        {"space", Qt::Key_Space}, {"right", Qt::Key_Right},    {"left", Qt::Key_Left},
        {"up", Qt::Key_Up},       {"down", Qt::Key_Down},      {"pageup", Qt::Key_PageUp},
        {"pagedown", Qt::Key_PageDown},
    };
    const std::string name = lowercase(notation);
    for (const auto& [n, key] : named)
        if (n == name)
            return QKeySequence(QKeyCombination(modifiers, key));
    // A single letter maps by its offset from Key_A, since Qt's letter keys are consecutive: "A"
    // lowercases to "a" and gives Key_A; "d" gives Key_A + 3, which is Key_D.
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(Qt::Key_A + (name[0] - 'a'))));
    return {};
}

// Lets text inputs keep every key typed without Ctrl, Alt or Meta, so that
// the bare-key shortcuts never take a space, a letter or an arrow from
// someone typing. (Qt leaves Up, Down, PageUp and PageDown to shortcuts
// even in a text field.)
class textentryguard : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Accepting a ShortcutOverride makes Qt deliver the key to the focused widget as an
        // ordinary key press instead of firing a shortcut; returning true keeps it from other
        // filters.
        if (e->type() == QEvent::ShortcutOverride && takestext(watched)) {
            auto* key = static_cast<QKeyEvent*>(e);
            // Keys held with Ctrl, Alt or Meta pass on, so shortcuts such as Cmd+Q still act from
            // a text field.
            if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                key->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    static bool takestext(QObject* o)
    {
        // A combo box that is not editable takes no typing, so bare keys still reach the shortcuts
        // there.
        if (auto* combo = qobject_cast<QComboBox*>(o))
            return combo->isEditable();
        return qobject_cast<QLineEdit*>(o) || qobject_cast<QAbstractSpinBox*>(o) || qobject_cast<QTextEdit*>(o)
            || qobject_cast<QPlainTextEdit*>(o);
    }
};

}  // namespace

MenuBar1::MenuBar1(const menuhandlers& handlers) : keyguard(std::make_unique<textentryguard>())
{
    // On the application, the guard sees the events of every widget; the bar owns it through
    // keyguard.
    qApp->installEventFilter(keyguard.get());
    for (const menuspec& m : layout()) {
        auto menu = std::make_unique<QMenu>(QString::fromUtf8(m.text));
        menu->setObjectName(QString::fromUtf8(m.name));
        for (const itemspec& spec : m.items) {
            // A separator's line stands alone: a style draws the text of
            // a separator beside its line, as a section's caption.
            QAction* a = std::string_view(spec.text) == "-" ? menu->addSeparator()
                                                             : menu->addAction(QString::fromUtf8(spec.text));
            a->setObjectName(QString::fromUtf8(spec.name));
            // Only array items carry data, so itemindex reads noindex back for every other item,
            // separators included.
            if (spec.index != noindex)
                a->setData(spec.index);
            a->setShortcut(shortcutkeys(spec.shortcut));
            // Where a platform moves items by their role, only Quit moves.
            a->setMenuRole(std::string_view(spec.name) == "FileQuit" ? QAction::QuitRole : QAction::NoRole);
            if (std::string_view(spec.name) == "viewTrackArm")
                a->setCheckable(true);
            // The lambda keeps its own copies of the name and index; `handlers` is captured by
            // reference, so the table must outlive every action.
            const std::string name = spec.name;
            const int32_t index = spec.index;
            QObject::connect(a, &QAction::triggered, a, [a, &handlers, name, index] {
                // Qt has already toggled a checkable item: undo it.
                if (a->isCheckable())
                    a->setChecked(!a->isChecked());
                handlers.run(name, index);
            });
        }
        // The bar owns the menus; the pointers handed out by menus() and items() stay valid only
        // while the bar lives.
        menulist.push_back(std::move(menu));
    }
}

// Defined here, where the types held by the unique_ptr members are complete, so that their
// deleters can run.
MenuBar1::~MenuBar1() = default;

std::vector<QMenu*> MenuBar1::menus() const
{
    std::vector<QMenu*> list;
    for (const auto& m : menulist)
        list.push_back(m.get());
    return list;
}

QList<QAction*> MenuBar1::items() const
{
    QList<QAction*> list;
    for (const auto& m : menulist)
        list += m->actions();
    return list;
}

QAction* MenuBar1::item(const std::string& name, int32_t index) const
{
    // A linear search in menu order, where the first match wins; for example item("lastfile", 2)
    // passes lastfile 0 and 1 and returns the third.
    for (QAction* a : items())
        if (itemname(a) == name && itemindex(a) == index)
            return a;
    return nullptr;
}

std::string itemname(const QAction* item)
{
    return item->objectName().toStdString();
}

int32_t itemindex(const QAction* item)
{
    return item->data().isValid() ? item->data().toInt() : MenuBar1::noindex;
}

QString plainmenutext(const std::string& plain)
{
    // Each "&" is doubled so that Qt shows it literally: "A&B.mov" becomes "A&&B.mov" and shows as
    // A&B.mov.
    return QString::fromStdString(plain).replace('&', "&&");
}

}  // namespace vidrex
