#pragma once
// A scripted movie opener in place of the movie engine's worker: every open
// is recorded; it is answered at once, inside the call, with `next`, or, with
// `atonce` off, waits until the test answers it. An opening that its caller
// drops is never answered, as the engine promises.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "movie/movie.h"

namespace vidrex {

class scriptedopener {
public:
    // Whether an open is answered inside the call.
    bool atonce = true;
    // What the next open answered at once finds; taken by that answer.
    openedfile next;
    // Every path asked for, in order.
    std::vector<std::string> paths;

    // The opener to hand to the player.
    std::function<std::unique_ptr<openrequest>(const std::string&, std::function<void(openedfile)>)> opener()
    {
        return [this](const std::string& path, std::function<void(openedfile)> done) {
            paths.push_back(path);
            auto dropped = std::make_shared<bool>(false);
            auto request = std::make_unique<scriptedrequest>(dropped);
            if (atonce)
                done(std::exchange(next, {}));
            else
                waiting.push_back({std::move(done), std::move(dropped)});
            return request;
        };
    }

    // Opens still waiting for their answer, abandoned ones included.
    size_t waitingcount() const { return waiting.size(); }
    // Whether the oldest waiting open was dropped by its caller.
    bool oldestabandoned() const { return !waiting.empty() && *waiting.front().dropped; }

    // Answers the oldest waiting open with `file`, as the worker would on
    // the main thread; an abandoned one is only taken off the queue. True
    // when an answer went out.
    bool answer(openedfile file)
    {
        if (waiting.empty())
            return false;
        opening o = std::move(waiting.front());
        waiting.pop_front();
        if (*o.dropped)
            return false;
        o.done(std::move(file));
        return true;
    }

private:
    struct scriptedrequest final : openrequest {
        explicit scriptedrequest(std::shared_ptr<bool> d) : dropped(std::move(d)) {}
        ~scriptedrequest() override { *dropped = true; }
        std::shared_ptr<bool> dropped;
    };
    struct opening {
        std::function<void(openedfile)> done;
        std::shared_ptr<bool> dropped;
    };
    std::deque<opening> waiting;
};

}  // namespace vidrex
