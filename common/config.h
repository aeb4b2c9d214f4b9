#pragma once
// config: every setting of the program, as key/value texts in the file
// "Vidrex.ini" in the application's folder. The whole file is held in
// memory as 256 lines (128 pairs, key line then value line) and rewritten
// whole when a value changes. The lookups answer from memory; the writing
// runs on a worker thread, which gathers a burst of changes into one write
// and never writes older values over newer ones. The program's quit calls
// waitsaved, and its end waits for the saves in any case, so the file holds
// the last change when the program ends.
//
// A module of free functions and shared variables, used as config::getint.
#include <array>
#include <cstdint>
#include <string>

#include "platform/filesaver.h"
#include "platform/windowgeometry.h"

namespace vidrex::config {

constexpr int pairs = 128;
// Pair k has its key in entry 2k and its value in entry 2k + 1.
inline std::array<std::string, 2 * pairs> parray;
// True when the last lookup found its key.
inline bool cfound = false;
// base name + ".ini", set by initconfig.
inline std::string filename;

// Loads base + ".ini" from the application's folder, once the saves asked
// for are made; a missing or unreadable file leaves every key absent.
void initconfig(const std::string& base);
// The pair of a key (letter case ignored), or the first free pair when it is
// absent; -1 when it is absent and all pairs are taken. Sets cfound.
int32_t findconfig(const std::string& key);

// Getters answer a default for an absent key.
std::string getstring(const std::string& key);  // ""
int32_t getint(const std::string& key);         // -1
int32_t getint0(const std::string& key);        // 0
bool getbool(const std::string& key);           // false; true only for "true" in any case
std::string getfont(const std::string& key);    // "Tahoma", also for an empty value

// Stores a value and rewrites the file when it changed (letter case
// counts: "a.mov" is another value than "A.mov"). A key or value holding
// a line end is refused, as is a new key when all pairs are taken: nothing
// is stored, nothing written.
void putconfig(const std::string& key, const std::string& value);
void putconfig(const std::string& key, int32_t value);
void putconfig(const std::string& key, const char* value);
void putconfig(const std::string& key, bool value) = delete;  // use putbool
void putbool(const std::string& key, bool b);
// Saves the whole table as it is now, on the worker; on failure the file
// and the table stay as they were, and the next change or save tries again.
void saveconfig();
// Returns once every save asked for has been made or has failed; answers
// whether the last one succeeded.
bool waitsaved();
// How the file is written: by writelines unless a test replaces it (none
// restores it).
void setsavewriter(filesaver::writer write);

// Window places and sizes under base + "_left", "_top", "_width", "_height";
// an absent key leaves that coordinate as it is. A stored place is held to
// -windowlargest..windowlargest, a stored size to
// windowsmallest..windowlargest (platform/windowgeometry.h), and then both
// to the window's screens: a stored size no larger than they show together,
// and the window moved onto the nearest when too little of it would show.
// getwindowsize reads the stored place again with the size, so that a window
// restored by getwindowpoz and then getwindowsize ends where its stored
// place and size together belong.
void getwindowpoz(windowgeometry& w, const std::string& base);
void putwindowpoz(const windowgeometry& w, const std::string& base);
void getwindowsize(windowgeometry& w, const std::string& base);
void putwindowsize(const windowgeometry& w, const std::string& base);

}  // namespace vidrex::config
