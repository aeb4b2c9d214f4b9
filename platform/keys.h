#pragma once
// Typed keys as the windows' KeyDown handlers receive them: the text the key
// types, with a character code of its own for each key that types none. The
// arrow keys are 28 (left), 29 (right), 30 (up) and 31 (down); Return and
// the numeric keypad's Enter are both 13; Escape is 27.
#include <QString>
#include <string>

namespace vidrex {

// The key text of a Qt key and the text it typed; empty for a key that
// types nothing (a modifier, a function key), which raises no KeyDown.
std::string keytext(int qtkey, const QString& typed);

}  // namespace vidrex
