#pragma once
// A file's bytes as they are on the disk, read and written whole.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vidrex {

inline std::string readbytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writebytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace vidrex
