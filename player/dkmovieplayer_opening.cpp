// Opening a movie: it becomes the player's movie, and its frame rate sets
// the timecode rate of the whole program.
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/dkutil.h"
#include "player/dkmovieplayer.h"
#include "player/timecodetrackmodul.h"

namespace vidrex {

namespace {

struct rateclass {
    int32_t tcstd;
    int32_t ffps;
    const char* suffix;  // of the window titles; it names the timecode rate
};

rateclass classify(int32_t vfps)
{
    if (vfps == 24)
        return {2, 24, " 24fps"};
    // 30-frame video is taken as film transferred to video (a guess at the
    // reason); only the ratio of playfps to ffps is used, and it is 1.
    if (vfps == 30)
        return {1, 24, " 30fps"};
    return {0, vfps, " 25fps"};
}

}  // namespace

void dkmovieplayer::openmovie(const std::string& path, std::function<void(bool opened)> done)
{
    opening_.reset();
    const uint64_t attempt = ++openings_;
    auto answer = [this, path, done = std::move(done)](openedfile file) {
        const bool opened = takeopened(path, std::move(file));
        if (done)
            done(opened);
    };
    std::unique_ptr<openrequest> request;
    try {
        request = opener(path, answer);
    } catch (const std::system_error&) {
        // No descriptor or thread left to open with: the file does not
        // open, as one that cannot be read.
        answer({});
    }
    // An opener may answer inside the call, and that answer may start the
    // next open: the newer one is kept, not this finished one.
    if (attempt == openings_)
        opening_ = std::move(request);
}

bool dkmovieplayer::takeopened(const std::string& path, openedfile file)
{
    buildqtinfo(file.tracks);
    if (!file.opened)
        return false;

    // A movie that replaces another starts stopped: left as it was, the
    // state would go on reporting the old movie's play or locate to the
    // controller while the new one stands still.
    if (dkmovie_) {
        qtstop();
        clrgotof();
        delaycmd_ = cmd::none;
    }
    playlist.fill(0);
    filmname_ = std::filesystem::path(path).filename().string();
    dkmovie_ = std::move(file.opened);
    movieheld_ = std::make_shared<char>();
    loopflag_ = loopmode::off;
    inpoint_ = -1;
    outpoint_ = -1;
    // Nothing of the previous movie's measure carries over.
    frmdur_ = 0;
    frmcount_ = 0;
    dkutil::toclear();
    totalfrms_ = dkmovie_->duration();
    vfps_ = static_cast<int32_t>(std::llround(TimeCodeTrackModul::VideoFPS(*dkmovie_)));

    const rateclass rates = classify(vfps_);
    dkutil::tcstd = rates.tcstd;
    ffps_ = rates.ffps;
    const std::string title = filmname_ + rates.suffix;
    host.setmaintitle(title);
    host.setdetailstitle(title);
    playfps_ = ffps_;
    updsize();
    resetplayer();
    // The new movie's frame duration, so that a locate arriving before the
    // first poll already lands on its frame.
    updfrmcount();
    return true;
}

void dkmovieplayer::resetplayer()
{
    if (!dkmovie_)
        return;
    view.setmovie(dkmovie_);
    dkmovie_->setvolume(volume_);
}

}  // namespace vidrex
