// The movie engine as a module of its own, which the program loads while it
// starts (app/engineloader.h): FFmpeg's libraries come with it.
#include "movie/movie.h"
#include "movie/workerthreads.h"

extern "C" __attribute__((visibility("default"))) decltype(&vidrex::openmovie) vidrexopenmovie()
{
    // Before the first movie opens, whose blocks it is for.
    vidrex::workerthreads::setallocator();
    return &vidrex::openmovie;
}
