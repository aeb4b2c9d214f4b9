// The movie information texts of the details window: the track report of a
// file and the summary of the open movie.
#include <charconv>

#include "common/dkutil.h"
#include "common/textcase.h"
#include "player/dkmovieplayer.h"
#include "player/timecodetrackmodul.h"

namespace vidrex {

namespace {

// Ends every line of both reports, so each track line and each summary line stands on its own line
// in the details text.
constexpr const char* eol = "\n";

// A whole value shows no decimals (25), others up to 15 significant digits
// (23.976023976024), the same in every locale.
std::string numbertext(double v)
{
    char text[32];
    // The general format at precision 15 drops trailing zeros, so 25.0 gives "25"; 32 characters
    // hold a sign, 15 digits, the point and an exponent.
    auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15).ptr;
    return std::string(text, end);
}

std::string videolines(const trackinfo& t)
{
    // The codec shows only in hex here, while the sound lines also show it as text; the depth and
    // frame duration are whole numbers.
    return "Video Frame Rate: " + numbertext(t.framerate) + eol +
           "Video Compression Type: " + dkutil::str2hex(t.codec) + eol +
           "Video Compression Quality: " + numbertext(t.quality) + eol +
           "Video Compression Depth: " + std::to_string(t.depth) + eol +
           "Video Frame Duration: " + std::to_string(t.frameduration) + eol;
}

std::string soundlines(const trackinfo& t)
{
    // Stereo is true only for exactly 2 channels, so mono and any wider layout both report false.
    return "Sound Compressor: " + t.codec + " " + dkutil::str2hex(t.codec) + eol +
           "Sample Rate: " + std::to_string(t.samplerate) + eol +
           "Sample Size: " + std::to_string(t.samplesize) + eol +
           "Stereo: " + dkutil::bool2str(t.channels == 2) + eol;
}

}  // namespace

void dkmovieplayer::buildqtinfo(const std::optional<std::vector<trackinfo>>& tracks)
{
    std::string report;
    if (tracks) {
        // Tracks are numbered from 1 in the order given.
        int number = 0;
        for (const trackinfo& t : *tracks) {
            report += "Track " + std::to_string(++number) + ": " + t.mediatype + eol;
            // Other media types get only their "Track n:" line.
            if (sametext(t.mediatype, "vide"))
                report += videolines(t);
            else if (sametext(t.mediatype, "soun"))
                report += soundlines(t);
            report += eol;
        }
    }
    // With no track list the caption becomes empty, replacing the text of any earlier movie.
    host.setdetailscaption(report);
}

std::string dkmovieplayer::getqtinfo()
{
    if (!dkmovie_)
        return "No Movie Found";
    // The poll measures the current frame duration first, so the length below uses this movie's
    // frame rather than a stale one.
    qtpoll();
    // A zero frame duration means no frame was measured and also guards the division; a duration
    // of 60000 over a frame of 2500 gives 24 frames.
    const std::string length = frmdur_ == 0 ? unsettext : dkutil::frmo2str(static_cast<int32_t>(totalfrms_ / frmdur_));
    return "Frames per Second : " + numbertext(TimeCodeTrackModul::VideoFPS(*dkmovie_)) + eol +
           "frameDuration : " + std::to_string(frmdur_) + eol +
           "Length : " + length + eol +
           "Original Width : " + std::to_string(dkmovie_->width()) + " Hieght : " + std::to_string(dkmovie_->height());
}

void dkmovieplayer::showmoviedetails()
{
    // Replaces the track report that buildqtinfo left in the caption, and is set before the window
    // is shown.
    host.setdetailscaption(std::string("Vidrex movie Details") + eol + eol + getqtinfo());
    host.showdetails();
}

}  // namespace vidrex
