#pragma once
// The menu handlers of the application object, by the name of the menu item
// each serves. The application fills the table once at start-up; the menu
// bar runs the entry of a chosen item's name. An item array's handler takes
// the chosen item's index; every handler answers whether it handled the
// command.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vidrex {

class menuhandlers {
public:
    using handler = std::function<bool(int32_t index)>;

    // A later entry under a name already taken replaces the earlier one.
    void add(const std::string& name, std::function<bool()> h);
    void add(const std::string& name, handler h);

    // Runs the handler registered under `name`, with `index` for an item
    // array's; false when no handler is registered under it.
    bool run(const std::string& name, int32_t index) const;
    // The names in the order of their first registration.
    std::vector<std::string> names() const;

private:
    std::vector<std::pair<std::string, handler>> table;
};

}  // namespace vidrex
