// The movie engine's loading when the system has no thread to give: the
// loading started at the event loop's first turn fails quietly, and the
// opens go on, answering as no movie until the engine can load.
#include "app/engineloader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <QCoreApplication>
#include <fstream>
#include <string>
#include <system_error>

namespace vidrex {
namespace {

// The process's address space capped a little above what it holds now: a
// thread's stack no longer fits, so no thread starts.
class nothreadsleft {
public:
    nothreadsleft()
    {
        getrlimit(RLIMIT_AS, &saved);
        rlimit capped = saved;
        capped.rlim_cur = usedbytes() + headroom;
        setrlimit(RLIMIT_AS, &capped);
    }
    ~nothreadsleft() { setrlimit(RLIMIT_AS, &saved); }
    nothreadsleft(const nothreadsleft&) = delete;
    nothreadsleft& operator=(const nothreadsleft&) = delete;

private:
    // Less than a thread's stack, enough for the small allocations made
    // meanwhile.
    static constexpr rlim_t headroom = 1 << 20;

    static rlim_t usedbytes()
    {
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    }

    rlimit saved{};
};

TEST(EngineLoader, ALoadingWithNoThreadLeftLeavesItToTheNextOpen)
{
    movieopener open = movieengine();
    {
        nothreadsleft capped;
        EXPECT_NO_THROW(QCoreApplication::sendPostedEvents());
        EXPECT_NO_THROW(QCoreApplication::processEvents());
        EXPECT_THROW(open("/movies/clip.mov", [](openedfile) {}), std::system_error)
            << "an open has no thread to load with either";
    }
    // No engine lies beside the tests: the open answers as no movie, at once.
    bool answered = false;
    auto request = open("/movies/clip.mov", [&](openedfile f) { answered = !f.opened; });
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace vidrex
