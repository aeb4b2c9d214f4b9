// A movie's worker threads: how they stand to the main thread, to the
// application object and to the end of the process.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

#include "movie/workerthreads.h"
#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace moviesupport;

std::set<pid_t> threadsnow()
{
    std::set<pid_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(std::stoi(entry.path().filename().string()));
    return ids;
}

// Every thread a movie starts to read, decode or scale pictures, and every
// codec thread FFmpeg starts from them, runs as a batch thread at the main
// thread's weight: one woken never preempts the main thread, so that on a
// busy machine a deck's answer does not wait for a worker's turn, while
// the workers keep a normal share of the processor for their cues.
TEST(Workers, EveryThreadOfAMovieMakingPicturesRunsAsABatchThread)
{
    const int mainnice = getpriority(PRIO_PROCESS, 0);
    const std::string path = theclips().path(h264());
    const std::set<pid_t> before = threadsnow();
    auto m = openmovienow(path).opened;
    ASSERT_TRUE(m);
    m->settime(30 * 512);
    ASSERT_TRUE(showsframe(*m, 30));
    bool answered = false;
    auto request = m->requestpicture(10 * 512, 80, 45, [&](const QImage&) { answered = true; });
    ASSERT_TRUE(waitfor([&] { return answered; }));
    int checked = 0;
    for (pid_t id : threadsnow()) {
        if (before.count(id))
            continue;
        const int policy = sched_getscheduler(id);
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(id));
        if (policy < 0 || errno != 0)
            continue;  // it ended meanwhile
        EXPECT_EQ(policy, SCHED_BATCH) << "thread " << id;
        EXPECT_EQ(nice, mainnice) << "thread " << id;
        ++checked;
    }
    EXPECT_GE(checked, 3) << "the decoder, the presenter and the thumbnailer at least";
}

std::string threadname(pid_t id)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(id) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The sound worker, and the device's thread SDL starts from it, run as
// ordinary threads whichever thread opened the movie, so that the device
// never runs dry: the program opens its movies on a batch thread, the
// tests mostly on the main thread. Every other thread of the movie stays a
// batch thread.
TEST(Workers, TheSoundThreadsRunAsOrdinaryThreadsWhicheverThreadOpenedTheMovie)
{
    const std::string path = theclips().path(withsound());
    for (bool onitsownthread : {true, false}) {
        SCOPED_TRACE(onitsownthread ? "opened on a thread of its own" : "opened on the main thread");
        const std::set<pid_t> before = threadsnow();
        std::shared_ptr<movie> m;
        std::unique_ptr<openrequest> request;
        if (onitsownthread) {
            request = openmovie(path, [&](openedfile f) { m = std::move(f.opened); });
            ASSERT_TRUE(waitfor([&] { return m != nullptr; }));
        } else {
            m = openmovienow(path).opened;
            ASSERT_TRUE(m);
        }
        // Every worker under way: the decoder and presenter by a picture,
        // the thumbnailer by a thumbnail, the sound worker by its device.
        m->settime(10 * 512);
        ASSERT_TRUE(showsframe(*m, 10));
        bool answered = false;
        auto thumbnail = m->requestpicture(20 * 512, 80, 45, [&](const QImage&) { answered = true; });
        ASSERT_TRUE(waitfor([&] { return answered; }));
        m->play();
        auto devicethread = [&] {
            for (pid_t id : threadsnow())
                if (!before.count(id) && threadname(id).rfind("SDLAudio", 0) == 0)
                    return true;
            return false;
        };
        ASSERT_TRUE(waitfor(devicethread)) << "the sound device's thread never started";
        int device = 0, ordinary = 0, batch = 0;
        std::string ordinarynames;
        for (pid_t id : threadsnow()) {
            if (before.count(id))
                continue;
            const int policy = sched_getscheduler(id);
            const std::string name = threadname(id);
            if (policy < 0)
                continue;  // it ended meanwhile
            if (name.rfind("SDLAudio", 0) == 0) {
                EXPECT_EQ(policy, SCHED_OTHER) << name;
                ++device;
            } else {
                if (policy == SCHED_OTHER) {
                    ++ordinary;
                    ordinarynames += " " + name;
                }
                batch += policy == SCHED_BATCH;
            }
        }
        EXPECT_EQ(device, 1);
        EXPECT_EQ(ordinary, 1) << "the sound worker alone, not:" << ordinarynames;
        EXPECT_GE(batch, 3) << "the decoder, the presenter and the thumbnailer at least";
        // The movie's threads gone before the next is opened, so that none
        // of them counts as the next one's.
        thumbnail.reset();
        m.reset();
        waitfor(
            [&] {
                const std::set<pid_t> now = threadsnow();
                return std::includes(before.begin(), before.end(), now.begin(), now.end());
            },
            std::chrono::seconds(5));
    }
}

// The view repaints from the hook, so it must come on the main thread.
TEST(Workers, ThePictureHookRunsOnTheMainThread)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    int calls = 0;
    bool elsewhere = false;
    m->setpicturehook([&] {
        ++calls;
        elsewhere = elsewhere || QThread::currentThread() != QCoreApplication::instance()->thread();
    });
    m->settime(20 * 512);
    ASSERT_TRUE(showsframe(*m, 20));
    ASSERT_TRUE(waitfor([&] { return calls > 0; }));
    EXPECT_FALSE(elsewhere);
    m->setpicturehook({});
    const int seen = calls;
    m->settime(40 * 512);
    ASSERT_TRUE(showsframe(*m, 40));
    waitfor([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(calls, seen) << "no calls once the hook is taken away";
}

// Workers hand over through the movie's own wake-up, never by posting to
// the application object, which may be going away at that moment.
TEST(Workers, NeverReachTheApplicationObject)
{
    struct postcounter : QObject {
        int posted = 0;
        bool eventFilter(QObject* receiver, QEvent* e) override
        {
            posted += receiver == QCoreApplication::instance() && e->type() == QEvent::MetaCall;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    {
        std::optional<openedfile> answer;
        auto request = openmovie(theclips().path(h264()), [&](openedfile f) { answer = std::move(f); });
        ASSERT_TRUE(waitfor([&] { return answer.has_value(); }));
        ASSERT_TRUE(answer->opened);
        int answered = 0;
        std::vector<std::unique_ptr<picturerequest>> requests;
        for (int frame : {5, 25, 45})
            requests.push_back(answer->opened->requestpicture(frame * 512, 80, 45, [&](const QImage&) { ++answered; }));
        ASSERT_TRUE(waitfor([&] { return answered == 3; }));
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    EXPECT_EQ(counter.posted, 0);
}

long residentbytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Memory a movie's threads free is kept by the allocator for threads that
// will never ask again: once the last thread of a crew has ended, it goes
// back to the system, and so does a large block another thread frees
// afterwards (a picture its asker let go). Here the last of the crew is a
// thread a worker started, after the worker itself ended.
TEST(Workers, MemoryFreedByACrewGoesBackWhenItsLastThreadEnds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator holds freed memory back by design";
#endif
    struct blocks {
        const char* name;
        size_t size, count;
        size_t picturebefore;  // a picture's size, freed before the blocks are taken; 0 for none
        size_t handedout;      // the last taken, freed by the test once the crew has ended
        bool keptlast;         // the last taken stays taken, after the blocks freed
    };
    const blocks cases[] = {
        {"small, one after them kept", 64 << 10, 513, 0, 0, true},
        {"large, after a 4K picture, freed once the crew has ended", 8 << 20, 3, 16 << 20, 3, false},
        {"compressed pictures' size, all freed", 1 << 20, 32, 0, 0, false},
    };
    workerthreads::setallocator();
    constexpr long enough = 16L << 20;
    for (const blocks& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<pid_t> worker{0}, last{0};
        std::atomic<long> peak{0};
        std::atomic<bool> freed{false};
        std::vector<void*> handed;
        void* kept = nullptr;
        workerthreads::start(
            [&] {
                worker = gettid();
                workerthreads::start([&] {
                    last = gettid();
                    if (c.picturebefore)
                        std::free(std::memset(std::malloc(c.picturebefore), 1, c.picturebefore));
                    std::vector<void*> taken;
                    for (size_t i = 0; i < c.count; ++i)
                        taken.push_back(std::memset(std::malloc(c.size), 1, c.size));
                    if (c.keptlast) {
                        kept = taken.back();
                        taken.pop_back();
                    }
                    handed.assign(taken.end() - long(c.handedout), taken.end());
                    taken.resize(taken.size() - c.handedout);
                    peak = residentbytes();
                    for (void* p : taken)
                        std::free(p);
                    freed = true;
                });
            },
            std::make_shared<workerthreads::crew>());
        ASSERT_TRUE(waitfor([&] {
            const std::set<pid_t> now = threadsnow();
            return freed && !now.count(worker) && !now.count(last);
        }));
        for (void* p : handed)
            std::free(p);
        const long high = peak;
        EXPECT_TRUE(waitfor([&] { return residentbytes() < high - enough; }))
            << "resident " << (residentbytes() >> 20) << " MB, " << (high >> 20) << " MB while in use";
        std::free(kept);
    }
}

// Whether glibc's allocator mapped the block `p` for it alone: the chunk's
// size word, just before the block, says so in its second bit.
bool mappedofitsown(void* p)
{
    const auto sizeword = reinterpret_cast<const size_t*>(reinterpret_cast<uintptr_t>(p) - sizeof(size_t));
    return (*sizeword & 2) != 0;
}

// Once the engine has set the allocator, a block of a compressed picture's
// size, read and freed for every frame, is taken again from a thread's heap
// instead of being mapped and faulted in anew each time; a decoded picture
// is mapped memory of its own, which goes back to the system whenever and
// by whichever thread it is freed.
TEST(Workers, OnlyDecodedPicturesAreBlocksMappedOfTheirOwn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator maps blocks its own way";
#endif
    workerthreads::setallocator();
    const struct {
        const char* name;
        size_t size;
        bool mapped;
    } cases[] = {
        {"a 1080p ProRes picture", 325 << 10, false},
        {"a 1080p DNxHR picture", 900 << 10, false},
        {"a decoded 1080p picture", 1920 * 1080 * 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> mapped{false}, done{false};
        workerthreads::start(
            [&] {
                void* p = std::memset(std::malloc(c.size), 1, c.size);
                mapped = mappedofitsown(p);
                std::free(p);
                done = true;
            },
            std::make_shared<workerthreads::crew>());
        ASSERT_TRUE(waitfor([&] { return done.load(); }));
        EXPECT_EQ(mapped, c.mapped);
    }
}

// Runs this test binary again with only `test`, VIDREX_CHILD set, so that
// the test ends its own process; its exit code, or -1 when it did not end
// within `limit`.
int runchild(const QString& test, std::chrono::milliseconds limit)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VIDREX_CHILD", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + test});
    if (!child.waitForFinished(int(limit.count()))) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// A reading held in a system call by a stalled share may never return: the
// program still ends when asked to, without waiting for it.
TEST(Workers, TheProcessEndsThoughAWorkerIsHeldInASystemCall)
{
    if (std::getenv("VIDREX_CHILD")) {
        int never[2];
        ASSERT_EQ(pipe(never), 0);
        workerthreads::start([fd = never[0]] {
            char c;
            (void)!read(fd, &c, 1);  // nobody ever writes
        });
        std::exit(0);
    }
    EXPECT_EQ(runchild("Workers.TheProcessEndsThoughAWorkerIsHeldInASystemCall", std::chrono::seconds(30)), 0);
}

}  // namespace
}  // namespace vidrex
