/*
 * Answers the folder settings live in, from a process-wide override when one is set, otherwise
 * from the running executable's own path.
 */
#include "platform/appfolder.h"

#include <system_error>

namespace vidrex {

namespace {
std::filesystem::path& overridden()
{
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

std::filesystem::path appfolder()
{
    if (!overridden().empty())
        return overridden();
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If /proc/self/exe cannot be read, the current working directory is answered instead.
    if (ec)
        return std::filesystem::current_path();
    return exe.parent_path();
}

void setappfolder(const std::filesystem::path& folder)
{
    overridden() = folder;
}

}  // namespace vidrex
