#pragma once
// The figures a benchmark takes, printed at its end one per line as
// "name: value", in the order they were taken.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace vidrex::bench {

inline std::vector<std::pair<std::string, double>> figures;

inline void figure(const std::string& name, double value)
{
    figures.emplace_back(name, value);
}

inline void printfigures()
{
    for (const auto& [name, value] : figures)
        std::printf("%s: %.3f\n", name.c_str(), value);
}

}  // namespace vidrex::bench
