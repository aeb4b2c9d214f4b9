/*
 * Keeps the handlers as name and handler pairs in a vector, found by a linear search on the name,
 * so names() keeps the order of registration.
 */
#include "app/menuhandlers.h"

#include <algorithm>

namespace vidrex {

void menuhandlers::add(const std::string& name, std::function<bool()> h)
{
    // The wrapped handler ignores the index it is run with.
    add(name, handler([h = std::move(h)](int32_t) { return h(); }));
}

void menuhandlers::add(const std::string& name, handler h)
{
    auto entry = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == name; });
    if (entry != table.end())
        entry->second = std::move(h);
    else
        table.emplace_back(name, std::move(h));
}

bool menuhandlers::run(const std::string& name, int32_t index) const
{
    auto entry = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == name; });
    // False both when no entry exists and when the handler itself answers false.
    return entry != table.end() && entry->second(index);
}

std::vector<std::string> menuhandlers::names() const
{
    std::vector<std::string> list;
    for (const auto& e : table)
        list.push_back(e.first);
    return list;
}

}  // namespace vidrex
