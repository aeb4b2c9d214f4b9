#pragma once
// How the scheduler treats a thread that must answer at once.
namespace vidrex {

// Asks the scheduler to give the calling thread short turns: when it wakes,
// it takes a processor from longer-running work at once instead of waiting
// for that work's turn to end. Its share of the processor stays the fair
// one and no privilege is needed. A thread under another policy than the
// normal one, or on a kernel that knows no turn lengths, stays as it was.
void askshortturns();

}  // namespace vidrex
