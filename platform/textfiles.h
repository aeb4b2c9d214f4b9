#pragma once
// Text files read and written whole, line by line, in UTF-8.
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vidrex {

// The lines of a file without their line ends; LF, CRLF and CR all end a
// line. Reads no more than `mostbytes` bytes of it: a line that would go on
// past them is left out, with every later one. Nothing when the file is
// missing, is no plain file (a folder, a FIFO, a device) or cannot be read
// (no permission, a read error): it never throws and never waits for a
// writer.
std::optional<std::vector<std::string>> readlines(const std::filesystem::path& file,
                                                  size_t mostbytes = std::numeric_limits<size_t>::max());

// Writes every line followed by LF into a temporary file of a short name in
// the same folder, flushes it to the disk, renames it over `file` and
// flushes the folder, so the file is always either the old one or the new
// one, whole, and stays the new one after a power cut. The file keeps its
// mode; a new one gets 0666 less the umask. False when any step up to the
// rename fails; the old file is then untouched and no temporary file is
// left behind.
// `beforerename`, when given, runs between the write and the rename and can
// abandon the save by answering false (a crash or a full disk, in tests).
bool writelines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                const std::function<bool()>& beforerename = {});

}  // namespace vidrex
