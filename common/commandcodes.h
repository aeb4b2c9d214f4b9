#pragma once
// The command codes: the one Int32 vocabulary of transport actions and
// states. A key's Tag, the captions of the keys, the protocol engine's
// command events, the player's state and the first argument of
// dkmovieplayer::qtcmdtc all speak it. The player gives each code its
// effect; this file names the codes, and commandcodes.cpp holds their
// captions (dkutil::cmd2caption).
//
// The numbers are the program's own and travel between its parts as plain
// Int32 values, so the names convert to int32_t freely.
#include <cstdint>

namespace vidrex::cmd {

enum code : int32_t {
    none = 0,  // a key that stands for nothing ("???")

    // --- motion; the player reports its state in these codes too ---
    stop = 1,          // "[]": stop; the stopped state
    pause = 2,         // "||": stops, as stop does
    play = 3,          // ">": play forward; the playing state
    reverseplay = 4,   // "<": play backwards; reported as varispeed
    fastforward = 5,   // ">>": forward at the wind speed; also its state
    rewind = 6,        // "<<": backwards at the wind speed; also its state
    hold = 7,          // a state of its own; the movie is left as it is
    jog = 8,           // at the speed of the argument; also its state
    shuttle = 9,       // at the speed of the argument; also its state
    varispeed = 10,    // at the speed of the argument; the state of reverse play too
    gotolabel = 11,    // "Goto" once more; the player gives it no effect

    // --- codes that leave a running loop alone and do nothing else ---
    on = 18,   // "On"
    off = 19,  // "Off"

    // --- edit modes: each cues up before the in point, its key lit meanwhile ---
    rehearse = 20,  // "Rhs"
    autoedit = 21,  // "Auto"
    manual = 22,    // "Man"
    review = 23,    // "Rvw"

    // --- positioning, points and loops ---
    framebackward = 128,  // "-": one frame back
    frameforward = 129,   // "+": one frame on
    start = 130,          // "||<": to the start of the movie
    locatein = 131,       // "|<": to the in point
    locateout = 132,      // ">|": to the out point
    markin = 133,         // "M. In": the in point at the current frame
    markout = 134,        // "M.Out": the out point at the current frame
    end = 135,            // ">||": to the end, held short of it
    loop = 136,           // "Loop": between the in and out points
    tensecondson = 137,   // "10>": ten seconds on, then play
    tensecondsback = 138, // "<10": ten seconds back, then play
    playintoout = 139,    // from the in point, playing to the out point
    playplaylist = 140,   // the play list's pairs of points in turn
    cueupbeforein = 141,  // to the preroll before the in point
    up = 142,             // "^": no effect
    down = 143,           // "v": no effect
    setin = 144,          // the in point to the argument, a movie frame (-1 unsets it)
    setout = 145,         // the out point to the argument, the same way
    playstop = 146,       // stop while playing, otherwise play
    secondon = 147,       // one second on
    secondback = 148,     // one second back
    localzero = 149,      // to local zero, the movie frame of the timecode preset
    gotokeypad = 150,     // "Goto": to a timecode typed on the keypad
};

}  // namespace vidrex::cmd
