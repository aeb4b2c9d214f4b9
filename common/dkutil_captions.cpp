#include "common/dkutil.h"

namespace vidrex::dkutil {

std::string cmd2caption(int32_t code)
{
    switch (code) {
    case 1: return "[]";
    case 2: return "||";
    case 3: return ">";
    case 4: return "<";
    case 5: return ">>";
    case 6: return "<<";
    case 11: return "Goto";
    case 18: return "On";
    case 19: return "Off";
    case 20: return "Rhs";
    case 21: return "Auto";
    case 22: return "Man";
    case 23: return "Rvw";
    case 128: return "-";
    case 129: return "+";
    case 130: return "||<";
    case 131: return "|<";
    case 132: return ">|";
    case 133: return "M. In";
    case 134: return "M.Out";
    case 135: return ">||";
    case 136: return "Loop";
    case 137: return "10>";
    case 138: return "<10";
    case 142: return "^";
    case 143: return "v";
    case 150: return "Goto";
    default: return "???";
    }
}

}  // namespace vidrex::dkutil
