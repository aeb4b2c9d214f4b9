#pragma once
// The movie engine, loaded on a worker thread once the program's windows
// are up: FFmpeg's libraries, and the many they need, take longer to load
// than the rest of the program does to show its windows, and loading them
// beside Qt's own start would hold that start up. The engine is the module
// beside the program (VIDREX_MOVIE_ENGINE).
#include "player/dkmovieplayer.h"

namespace vidrex {

// The opener that opens movies with the engine. The engine starts loading
// at the event loop's first turn, or at the first open if that comes
// sooner; an open waits for it, which matters only in the program's first
// moments. Without the engine nothing opens: every file answers as no
// movie. Call it once the application object of Qt exists.
movieopener movieengine();

}  // namespace vidrex
