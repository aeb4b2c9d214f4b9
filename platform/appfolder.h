#pragma once
// The application's folder: the folder that holds the executable. Settings
// live there. Tests point it at a temporary folder.
#include <filesystem>

namespace vidrex {

std::filesystem::path appfolder();
// Replaces the folder for the rest of the run; an empty path restores the
// executable's folder.
void setappfolder(const std::filesystem::path& folder);

}  // namespace vidrex
