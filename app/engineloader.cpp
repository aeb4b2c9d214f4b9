/*
 * Loads the movie engine module with dlopen on a background thread and returns an opener that
 * waits for it. engineloading makes the load run once, whether the first event-loop turn or the
 * first open starts it, and shares the resulting entry point with every caller.
 */
#include "app/engineloader.h"

#include <dlfcn.h>

#include <QTimer>
#include <cstdio>
#include <future>
#include <mutex>
#include <system_error>

#include "platform/appfolder.h"

namespace vidrex {

namespace {

using openerfunction = decltype(&vidrex::openmovie);

openerfunction load()
{
    const std::string path = (appfolder() / VIDREX_MOVIE_ENGINE).string();
    // Kept to the end of the program: movies and their workers live in it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The exported "vidrexopenmovie" returns the opener; a failed dlopen or a missing symbol
    // leaves nullptr, reported through dlerror.
    auto entry = module ? reinterpret_cast<openerfunction (*)()>(dlsym(module, "vidrexopenmovie")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "Vidrex: no movie engine: %s\n", dlerror());
        return nullptr;
    }
    return entry();
}

class engineloading {
public:
    void start()
    {
        // If std::async throws, call_once leaves the flag unset, so a later start tries the load
        // again.
        std::call_once(started, [this] { engine = std::async(std::launch::async, load).share(); });
    }
    openerfunction get()
    {
        start();
        // Blocks until the load finishes; every caller gets the same pointer, nullptr included.
        return engine.get();
    }

private:
    std::once_flag started;
    std::shared_future<openerfunction> engine;
};

}  // namespace

movieopener movieengine()
{
    auto loading = std::make_shared<engineloading>();
    QTimer::singleShot(0, [loading] {
        try {
            loading->start();
        } catch (const std::system_error&) {
            // No thread to load with now: the first open tries again.
        }
    });
    return [loading](const std::string& path, std::function<void(openedfile)> done) -> std::unique_ptr<openrequest> {
        if (openerfunction open = loading->get())
            return open(path, std::move(done));
        // With no engine the callback still runs, with an empty openedfile, so the caller learns
        // that nothing opened.
        done({});
        return std::make_unique<openrequest>();
    };
}

}  // namespace vidrex
