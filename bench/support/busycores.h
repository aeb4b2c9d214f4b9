#pragma once
// Other work at normal priority on every core, as a busy machine has it:
// one process per core, spinning. They are other programs, so they run in a
// session of their own, as the scheduler sees programs started elsewhere;
// make them before this process changes anything of its own scheduling,
// which they would inherit.
#include <sys/types.h>

#include <vector>

namespace vidrex::bench {

class busycores {
public:
    // One per core when `count` is 0. The workers wait, stopped, until start().
    explicit busycores(int count = 0);
    ~busycores();
    busycores(const busycores&) = delete;
    busycores& operator=(const busycores&) = delete;

    void start();
    int count() const { return static_cast<int>(workers_.size()); }

private:
    std::vector<pid_t> workers_;
};

}  // namespace vidrex::bench
