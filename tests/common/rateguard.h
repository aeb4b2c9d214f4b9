#pragma once
// Restores the timecode rate and preset after a test changes them.
#include "common/dkutil.h"

namespace vidrex {

struct rateguard {
    int32_t tcstd = dkutil::tcstd, tczero = dkutil::tczero, frmoffset = dkutil::frmoffset;
    ~rateguard()
    {
        dkutil::tcstd = tcstd;
        dkutil::tczero = tczero;
        dkutil::frmoffset = frmoffset;
    }
};

}  // namespace vidrex
