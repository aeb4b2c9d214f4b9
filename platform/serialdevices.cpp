/*
 * Lists serial device paths in groups: by-id links, then ttyUSB, ttyACM and ttyAMA devices, then
 * ttyS devices with a nonzero UART type. Each group is sorted by `devicebefore`. A function given
 * to `setserialdevicelister` replaces the whole scan.
 */
#include "platform/serialdevices.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace vidrex {

namespace {

std::function<std::vector<std::string>()>& lister()
{
    static std::function<std::vector<std::string>()> f;
    return f;
}

// "ttyUSB10" after "ttyUSB9": compare the trailing numbers as numbers.
bool devicebefore(const std::string& a, const std::string& b)
{
    auto split = [](const std::string& s) {
        size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])))
            --i;
        // At most 9 digits go to `stol`, so the number fits a long. "ttyUSB10" splits to
        // ("ttyUSB", 10); a name without digits gets -1 and sorts before numbered names with the
        // same prefix.
        long n = i < s.size() ? std::stol(s.substr(i, 9)) : -1;
        return std::make_pair(s.substr(0, i), n);
    };
    auto [pa, na] = split(a);
    auto [pb, nb] = split(b);
    if (pa != pb)
        return pa < pb;
    if (na != nb)
        return na < nb;
    // "ttyS01" and "ttyS1" both give 1; the plain comparison keeps the order strict.
    return a < b;
}

std::vector<std::string> listdir(const fs::path& dir, const std::string& prefix)
{
    std::vector<std::string> found;
    std::error_code ec;
    // A missing folder or a read error ends the loop with what was found so far; nothing throws.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // A starts-with test; the empty prefix takes every entry.
        if (name.rfind(prefix, 0) == 0)
            found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end(), devicebefore);
    return found;
}

// The kernel keeps a ttyS device for every possible legacy port; only those
// whose UART type is known have hardware behind them.
bool hasuart(const std::string& device)
{
    std::ifstream type("/sys/class/tty/" + fs::path(device).filename().string() + "/type");
    int t = 0;
    // A missing file or an unreadable type counts as no UART.
    return type >> t && t != 0;
}

std::vector<std::string> machinedevices()
{
    std::vector<std::string> devices = listdir("/dev/serial/by-id", "");
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyAMA"}) {
        auto group = listdir("/dev", prefix);
        devices.insert(devices.end(), group.begin(), group.end());
    }
    for (const auto& d : listdir("/dev", "ttyS"))
        if (hasuart(d))
            devices.push_back(d);
    return devices;
}

}  // namespace

std::vector<std::string> serialdevices()
{
    return lister() ? lister()() : machinedevices();
}

void setserialdevicelister(std::function<std::vector<std::string>()> f)
{
    lister() = std::move(f);
}

}  // namespace vidrex
