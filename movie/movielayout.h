#pragma once
// What opening a file learns of it as a movie: its streams, the movie time
// scale and the frame index. Made once on the opening thread, then only read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "movie/ffutil.h"
#include "movie/frameindex.h"
#include "movie/movie.h"

namespace vidrex {

struct movielayout {
    std::string path;
    int videostream = -1;    // -1 without video
    int audiostream = -1;    // -1 without sound
    AVRational base{1, 1};   // time base of the stream the movie's time follows
    int32_t timescale = 1000;
    int64_t startpts = 0;    // the stream timestamp of movie time 0
    int64_t duration = 0;    // movie time units
    int width = 0;
    int height = 0;
    frameindex frames;       // empty without video
    // The container lists every sample, keyframes marked, so a seek lands on
    // the keyframe at or before a time; otherwise (program streams) a seek
    // lands on any packet and the decoder must start from the next keyframe.
    bool sampletable = false;
    bool intraonly = false;  // every picture a keyframe (ProRes, DNxHD, Motion JPEG)
    std::vector<trackinfo> tracks;

    // The latest time the movie stands at: the start of its last frame, so
    // that the time never names a frame that does not exist; the end of a
    // movie without video.
    int64_t lasttime() const { return frames.empty() ? duration : frames.start(frames.count() - 1); }

    // Between the stream's timestamps and movie time, rounding to the nearest unit.
    int64_t tomovie(int64_t pts) const;
    int64_t tostream(int64_t t) const;
};

// Reads the structure of `file`, the file at `path` opened by ff::openfile;
// nothing when it is not a movie this program can play (no decodable video
// or sound). Cheap: the head of the file, no decoding.
std::optional<movielayout> readlayout(AVFormatContext* file, const std::string& path);

// The tracks of an open file as the movie information texts describe them.
std::vector<trackinfo> describetracks(const AVFormatContext* file);

// The movie time scale for a video stream: its time base where every frame
// lasts a whole number of units, otherwise the frame rate's numerator.
// `frameduration` receives one frame's length in that scale.
int32_t choosetimescale(AVRational streambase, AVRational framerate, int64_t& frameduration);

}  // namespace vidrex
