#include "platform/threadturns.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace vidrex {

namespace {

// The kernel's sched_attr; glibc offers no wrapper for sched_setattr.
struct schedattr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;  // for the normal policy: the length of a turn
    uint64_t deadline;
    uint64_t period;
    uint32_t utilmin;
    uint32_t utilmax;
};

// The shortest turn the kernel grants.
constexpr uint64_t turnns = 100'000;

}  // namespace

void askshortturns()
{
    if (sched_getscheduler(0) != SCHED_OTHER)
        return;  // the thread's own policy decides its turns
    schedattr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    // The thread keeps its niceness; only the turn changes.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0)
        return;
    attr.nice = nice;
    attr.runtime = turnns;
    syscall(SYS_sched_setattr, 0, &attr, 0);
}

}  // namespace vidrex
