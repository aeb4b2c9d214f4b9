/*
 * Forks worker processes that each stop themselves with SIGSTOP before spinning, so construction
 * returns with all of them paused; start() releases them with SIGCONT, and the destructor kills
 * and reaps them.
 */
#include "bench/support/busycores.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <thread>

namespace vidrex::bench {

busycores::busycores(int count)
{
    if (count <= 0)
        count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // However this process ends, they end with it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the parent was already gone before prctl took effect, no death signal would ever
            // come, so the child quits at once.
            if (getppid() == 1)
                _exit(0);
            setsid();
            raise(SIGSTOP);
            volatile uint64_t sink = 0;
            for (uint64_t n = 0;; ++n)
                sink = sink + n * n;
        }
        int status = 0;
        // WUNTRACED makes this return once the child has stopped itself; a failed fork records
        // nothing, so count() can fall short of the number asked.
        if (pid > 0 && waitpid(pid, &status, WUNTRACED) == pid)
            workers_.push_back(pid);
    }
}

busycores::~busycores()
{
    for (pid_t pid : workers_)
        kill(pid, SIGKILL);
    for (pid_t pid : workers_)
        waitpid(pid, nullptr, 0);
}

void busycores::start()
{
    for (pid_t pid : workers_)
        kill(pid, SIGCONT);
}

}  // namespace vidrex::bench
