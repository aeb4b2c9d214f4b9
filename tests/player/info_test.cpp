// The movie information texts: the track report of a file and the summary
// of the open movie.
#include "tests/player/playerfixture.h"

namespace vidrex {
namespace {

// Builds a 25 fps video track with fixed quality, depth and frame duration, so each line of the
// report can be checked exactly.
trackinfo videotrack()
{
    trackinfo t;
    t.mediatype = "vide";
    t.codec = "avc1";
    t.framerate = 25;
    t.quality = 0.75;
    t.depth = 24;
    t.frameduration = 1;
    return t;
}

// The channel count decides the Stereo line: 2 gives True and 1 gives False.
trackinfo soundtrack(int channels)
{
    trackinfo t;
    t.mediatype = "soun";
    t.codec = "twos";
    t.samplerate = 48000;
    t.samplesize = 16;
    t.channels = channels;
    return t;
}

// Tracks are numbered from 1, and each gets detail lines for its media type followed by a blank
// line; the tmcd track gets only its heading.
TEST_F(playertest, TrackReportListsVideoAndSoundDetails)
{
    trackinfo timecode;
    timecode.mediatype = "tmcd";
    trackinfo ntsc = videotrack();
    // The rate 30000/1001 is printed with its fraction, as 29.97002997003.
    ntsc.framerate = 30000.0 / 1001;
    ntsc.codec = "mp4v";
    filetracks = std::vector<trackinfo>{videotrack(), soundtrack(2), timecode, ntsc, soundtrack(1)};
    player.Event_Open();
    load(fakemovie::uniform(25, 1, 250));
    // The report reaches the host caption when the movie loads.
    EXPECT_EQ(host.caption,
              "Track 1: vide\n"
              "Video Frame Rate: 25\n"
              "Video Compression Type: 61 76 63 31 \n"
              "Video Compression Quality: 0.75\n"
              "Video Compression Depth: 24\n"
              "Video Frame Duration: 1\n"
              "\n"
              "Track 2: soun\n"
              "Sound Compressor: twos 74 77 6F 73 \n"
              "Sample Rate: 48000\n"
              "Sample Size: 16\n"
              "Stereo: True\n"
              "\n"
              "Track 3: tmcd\n"
              "\n"
              "Track 4: vide\n"
              "Video Frame Rate: 29.97002997003\n"
              "Video Compression Type: 6D 70 34 76 \n"
              "Video Compression Quality: 0.75\n"
              "Video Compression Depth: 24\n"
              "Video Frame Duration: 1\n"
              "\n"
              "Track 5: soun\n"
              "Sound Compressor: twos 74 77 6F 73 \n"
              "Sample Rate: 48000\n"
              "Sample Size: 16\n"
              "Stereo: False\n"
              "\n");
}

TEST_F(playertest, TrackReportOfAnUnreadableFileIsEmptyEvenWhenItOpensAsAMovie)
{
    host.caption = "the previous report";
    // When no track information can be read, the caption is emptied, replacing the previous
    // report, even though the movie itself loads.
    filetracks.reset();
    player.Event_Open();
    load(fakemovie::uniform(25, 1, 250));
    EXPECT_EQ(host.caption, "");
}

TEST_F(playertest, SummaryOfAMovie)
{
    player.Event_Open();
    // 250 frames at 25 units a second and 1 unit a frame gives a length of 10 seconds,
    // 00:00:10:00.
    auto m = load(fakemovie::uniform(25, 1, 250, 720, 576));
    EXPECT_EQ(player.getqtinfo(),
              "Frames per Second : 25\n"
              "frameDuration : 1\n"
              "Length : 00:00:10:00\n"
              "Original Width : 720 Hieght : 576");
    // getqtinfo polls once first, so exactly one position is pushed to the host.
    EXPECT_EQ(host.frames.size(), 1u) << "the summary runs a poll first";
}

TEST_F(playertest, SummaryShowsTheUnroundedRateAndTheLengthThroughThePreset)
{
    player.Event_Open();
    load(fakemovie::uniform(30000, 1001, 300, 640, 480));
    // vfps rounds the rate to 30, but the summary below keeps the exact rate and the frame
    // duration of 1001.
    ASSERT_EQ(player.vfps(), 30);
    dkutil::tczero = 90000;  // at 30 frames per second: 00:50:00:00
    player.showmoviedetails();
    // Here 300 frames at 30 fps is 10 seconds, shown on top of the one set through tczero.
    EXPECT_EQ(host.caption,
              "Vidrex movie Details\n\n"
              "Frames per Second : 29.97002997003\n"
              "frameDuration : 1001\n"
              "Length : 00:50:10:00\n"
              "Original Width : 640 Hieght : 480");
    EXPECT_EQ(host.detailsshown, 1);
}

TEST_F(playertest, SummaryOfAMovieWithoutVideoHasNoLength)
{
    player.Event_Open();
    auto m = std::make_shared<fakemovie>();
    // A movie with a length but no video track reports a rate and size of 0 and has no length to
    // show.
    m->length = 6000;
    load(m);
    EXPECT_EQ(player.getqtinfo(),
              "Frames per Second : 0\n"
              "frameDuration : 0\n"
              "Length : --:--:--:--\n"
              "Original Width : 0 Hieght : 0");
}

TEST_F(playertest, DetailsWithoutAMovieSayNoMovieFound)
{
    player.showmoviedetails();
    EXPECT_EQ(host.caption, "Vidrex movie Details\n\nNo Movie Found");
    EXPECT_EQ(host.detailsshown, 1);
    // Without a movie no poll runs, so no position is pushed.
    EXPECT_TRUE(host.frames.empty());
}

}  // namespace
}  // namespace vidrex
