#pragma once
// tcfile: the cue file beside every movie, the only store of its cues from
// one run to the next. A short text file, one value or a TAB-separated pair
// per line, every line ended by LF:
//   tczero TAB frmoffset     the timecode preset
//   inpoint TAB outpoint     the player's points, -1 = unset
//   frms                     one line per slot of the cue array, -1 = empty
// Stored files are read by every later run, so the format and the path rule
// stay exactly as they are.
//
// The main window's two cue-file steps are thin calls:
//   tcfile::write(moviefile, {tczero, frmoffset, in, out}, strip.cuearray);
//   if (auto s = tcfile::read(moviefile, strip.cuearray)) { preset and points from s }
//
// Everything but the writing runs on the main thread. The writing runs on a
// worker, since a write ends with a flush to the disk that can take many
// milliseconds (far more on a network share), and the main thread answers
// the serial line meanwhile.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cuestrip/dkpic.h"
#include "platform/filesaver.h"

namespace vidrex::tcfile {

// What the file keeps besides the cues.
struct setup {
    int32_t tczero = 0;     // timecode frames shown at movie frame frmoffset
    int32_t frmoffset = 0;
    int32_t inpoint = -1;   // movie frames, -1 = unset
    int32_t outpoint = -1;
};

// What the operator is told, once per movie, when its cues cannot be saved.
inline constexpr const char* notsavedtext = "The cues could not be saved beside the movie.";

// The cue file of a movie file: in the movie's folder, named after the
// movie's name with an extension of one to three characters replaced by
// ".tc", or with its last four characters replaced by ".tc" (a longer
// extension, or none). A name of fewer than four characters that has no
// such short extension keeps all of them and gets ".tc" appended.
// Characters are counted as UTF-8 code points.
std::filesystem::path cuepath(const std::filesystem::path& movie);

// The lines of the file.
std::vector<std::string> format(const setup& s, std::span<const dkpic> cues);
// What lines read as. Every slot of `cues` is set: from its line, or -1
// when the lines end first. A line missing from the first two reads as
// empty; a value that is empty or begins with no number reads as 0, so a
// blank cue line is a cue at frame 0.
setup parse(const std::vector<std::string>& lines, std::span<dkpic> cues);

// Rewrites the movie's cue file; returns at once. The file is replaced
// whole or not at all. When it cannot be written, or its path would be the
// movie's own (a movie named "x.tc"), the file stays as it was and the
// operator is told, once for the movie last read.
void write(const std::filesystem::path& movie, const setup& s, std::span<const dkpic> cues);
// Empties every slot of `cues` and fills them from the movie's cue file,
// of which it reads no more than the lines it uses can hold at their
// longest. Without a cue file (missing, unreadable, no plain file, or the
// movie itself) every cue is empty and nothing is answered: the preset and
// points stay as they are. Waits for the writes asked for first.
std::optional<setup> read(const std::filesystem::path& movie, std::span<dkpic> cues);

// Returns once every write asked for is made; answers whether the last
// one succeeded.
bool waitwritten();
// How a file is written: writelines unless a test replaces it (none
// restores it).
void setwriter(filesaver::writer write);

}  // namespace vidrex::tcfile
