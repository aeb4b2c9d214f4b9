// The captions of the keys that stand for a command code.
#include "common/commandcodes.h"

#include "common/dkutil.h"

namespace vidrex::dkutil {

namespace {

// One row of the table: a command code and the key caption shown for it; gotolabel and gotokeypad
// share the caption "Goto".
struct caption {
    int32_t code;
    const char* text;
};

// Every other code, 0 included, shows "???".
constexpr caption captions[] = {
    {cmd::stop, "[]"},
    {cmd::pause, "||"},
    {cmd::play, ">"},
    {cmd::reverseplay, "<"},
    {cmd::fastforward, ">>"},
    {cmd::rewind, "<<"},
    {cmd::gotolabel, "Goto"},
    {cmd::on, "On"},
    {cmd::off, "Off"},
    {cmd::rehearse, "Rhs"},
    {cmd::autoedit, "Auto"},
    {cmd::manual, "Man"},
    {cmd::review, "Rvw"},
    {cmd::framebackward, "-"},
    {cmd::frameforward, "+"},
    {cmd::start, "||<"},
    {cmd::locatein, "|<"},
    {cmd::locateout, ">|"},
    {cmd::markin, "M. In"},
    {cmd::markout, "M.Out"},
    {cmd::end, ">||"},
    {cmd::loop, "Loop"},
    {cmd::tensecondson, "10>"},
    {cmd::tensecondsback, "<10"},
    {cmd::up, "^"},
    {cmd::down, "v"},
    {cmd::gotokeypad, "Goto"},
};

}  // namespace

std::string cmd2caption(int32_t code)
{
    for (const caption& c : captions)
        if (c.code == code)
            return c.text;
    // Also reached for none (0) and for any number outside the enum.
    return "???";
}

}  // namespace vidrex::dkutil
