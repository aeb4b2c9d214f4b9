#pragma once
// What the engine's three source files share and nobody else needs.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

namespace vidrex::engine {

// A byte string from byte values.
inline std::string bytes(std::initializer_list<uint8_t> b)
{
    return std::string(b.begin(), b.end());
}

// Calls an event's handler when the owner bound one; an unbound event does
// nothing.
template <class Signature, class... Args>
void raise(const std::function<Signature>& event, Args&&... args)
{
    if (event)
        event(std::forward<Args>(args)...);
}

// A dispatch table row: a command byte and what the engine does for it.
template <class Action>
struct row {
    uint8_t cmd2;
    Action action;
};

// The action of a command byte, or null when the table has no row for it.
template <class Action>
Action find(std::span<const row<Action>> table, uint8_t cmd2)
{
    for (const row<Action>& r : table)
        if (r.cmd2 == cmd2)
            return r.action;
    return nullptr;
}

}  // namespace vidrex::engine
