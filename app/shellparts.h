#pragma once
// What the shell reaches of the windows that stand beside it: the cue strip
// with the movies' cue files, the preferences window and the traffic
// monitor. Those windows reach the shell by name (main::touch(),
// Transport::touch()), so the shell cannot name them back; the program
// hands them over here when it starts the application. A part left empty
// does nothing, as though its window did not exist.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/menuhandlers.h"
#include "deck/transportneighbours.h"

namespace vidrex {

struct shellparts {
    // --- the cue strip ---
    // The main window's opening shows it (cuestrip.Show; the first touch
    // creates it) when "cuetrip_shape" asks for it.
    std::function<void()> showcuestrip;
    // The quit closes it when it exists.
    std::function<void()> closecuestrip;
    // One step of its staged refresh (cuestrip.updstripi), with the main
    // loop's countdown after each poll lowered it.
    std::function<void(int32_t)> updstripi;

    // --- the cue file of the open movie ---
    // Reads it (main.opentcfile), once a movie has opened.
    std::function<void()> opentcfile;
    // Rewrites it (main.savetcfile).
    std::function<void()> savetcfile;

    // --- the preferences window ---
    // The main window's opening opens the stored serial port through it
    // (preferences.enableport).
    std::function<void()> enableport;
    // The quit closes it when it exists.
    std::function<void()> closepreferences;

    // --- the traffic monitor ---
    // usbmon.fvisible.
    std::function<bool()> monitorshown;
    // A new top row of one of its lists.
    std::function<void(monitorlist, const std::string&)> insertmonitorrow;

    // Menu handlers of these windows, by the name of the item each serves
    // ("TimecodePresetValue", "scnext", "viewpreferences" ...).
    std::vector<std::pair<std::string, menuhandlers::handler>> handlers;
};

}  // namespace vidrex
