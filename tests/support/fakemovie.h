#pragma once
// A scripted movie for tests: a sample table instead of a file, a clock that
// moves only when the test moves it, and a record of every call that
// changes the movie, so that a test can check what the player did without
// decoding anything.
#include <QImage>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "movie/movie.h"

namespace vidrex {

class fakemovie : public movie {
public:
    // `frames` samples of `frameduration` units each, back to back from 0.
    static std::shared_ptr<fakemovie> uniform(int32_t timescale, int64_t frameduration, int frames,
                                              int width = 720, int height = 576)
    {
        auto m = std::make_shared<fakemovie>();
        m->scale = timescale;
        for (int i = 0; i < frames; ++i)
            m->samples.push_back({i * frameduration, frameduration});
        m->length = frames * frameduration;
        m->w = width;
        m->h = height;
        return m;
    }

    // --- the script; change freely between calls ---
    int32_t scale = 600;
    std::vector<videosample> samples;  // ascending start times
    int64_t length = 0;
    int w = 0, h = 0;
    std::vector<trackinfo> tracklist;
    int64_t now = 0;       // the clock; the test moves it, the player's settime sets it
    bool ready = true;     // whether the picture shows the frame at `now`
    int32_t speed = 0;     // the rate last set
    int volume = -1;
    int idles = 0;         // idle calls so far

    // --- the record: "settime 500", "setrate 65536", "setvolume 100", "picture 2000 80x45" ---
    std::vector<std::string> calls;
    struct pictureasked {
        std::function<void(const QImage&)> done;
        std::weak_ptr<picturerequest> request;  // expires when the asker drops it
    };
    std::vector<pictureasked> picturerequests;

    // Answers every picture request still held with `image`, oldest first.
    void deliverpictures(const QImage& image)
    {
        auto waiting = std::exchange(picturerequests, {});
        for (auto& asked : waiting)
            if (!asked.request.expired())
                asked.done(image);
    }

    // --- the movie ---
    int32_t timescale() const override { return scale; }
    int64_t duration() const override { return length; }
    bool nextvideosample(int64_t from, videosample& found) const override
    {
        auto it = std::find_if(samples.begin(), samples.end(), [&](const videosample& s) { return s.time >= from; });
        if (it == samples.end())
            return false;
        found = *it;
        return true;
    }
    int width() const override { return w; }
    int height() const override { return h; }
    std::vector<trackinfo> tracks() const override { return tracklist; }

    int64_t time() const override { return now; }
    void settime(int64_t t) override
    {
        now = t;
        calls.push_back("settime " + std::to_string(t));
    }
    bool pictureready() const override { return ready; }
    int32_t rate() const override { return speed; }
    void setrate(int32_t r) override
    {
        speed = std::clamp(r, -maxrate, maxrate);
        calls.push_back("setrate " + std::to_string(r));
    }
    void setvolume(int v) override
    {
        volume = v;
        calls.push_back("setvolume " + std::to_string(v));
    }
    void idle() override { ++idles; }
    std::unique_ptr<picturerequest> requestpicture(int64_t t, int width, int height,
                                                   std::function<void(const QImage&)> done) override
    {
        auto request = std::make_shared<picturerequest>();
        picturerequests.push_back({std::move(done), request});
        calls.push_back("picture " + std::to_string(t) + " " + std::to_string(width) + "x" + std::to_string(height));
        // The asker's request owns the one reference.
        struct held final : picturerequest {
            std::shared_ptr<picturerequest> token;
        };
        auto h = std::make_unique<held>();
        h->token = std::move(request);
        return h;
    }
};

}  // namespace vidrex
