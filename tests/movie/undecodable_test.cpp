// Movies that open but whose frames do not all decode: a copy still in
// progress, a file that only looks like a movie, a file changed on disk
// while it is open. Every locate arrives all the same, so that a
// controller waiting for it never waits for ever.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "movie/movie.h"
#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace moviesupport;

// The index at the head of the file, so that a part of it opens.
testclips::clip faststart()
{
    return {"faststart.mp4", 256, 144, "25", 60,
            {"-c:v", "libx264", "-g", "25", "-bf", "3", "-pix_fmt", "yuv420p", "-movflags", "+faststart"}};
}

// An AVI whose headers claim pictures 16000 pixels wide.
std::string widelie()
{
    testclips::clip c{"wide.avi", 256, 144, "25", 30, {"-c:v", "rawvideo", "-pix_fmt", "yuv420p"}};
    std::string bytes = readbytes(theclips().path(c));
    auto patch = [&](const char* chunk, size_t offset) {
        size_t at = bytes.find(chunk);
        if (at == std::string::npos)
            return;
        const uint32_t wide = 16000;
        std::memcpy(&bytes[at + 8 + offset], &wide, sizeof wide);  // little-endian, as AVI is
    };
    patch("avih", 32);  // the main header's width
    patch("strf", 4);   // the stream format's width
    return writeclip("wide.avi", bytes);
}

// Locates to each frame in turn: each must arrive, offering a picture no
// later than the frame (the last that decoded before it, or black).
void everylocatearrives(movie& m, std::initializer_list<int> frames, const std::string& what)
{
    for (int frame : frames) {
        const int64_t start = framestart(m, frame);
        if (start < 0)
            continue;  // the index holds fewer frames
        m.settime(start);
        EXPECT_TRUE(waitfor([&] { return m.pictureready(); })) << what << ": the locate to " << frame << " never arrived";
        EXPECT_LE(shownpicture(m).number, frame) << what;
    }
}

TEST(UndecodableMovies, EveryLocateArrives)
{
    const std::string whole = readbytes(theclips().path(faststart()));
    ASSERT_FALSE(whole.empty());
    std::string still = theclips().path({"still.jpg", 256, 144, "25", 1, {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}});
    const std::pair<std::string, std::string> cases[] = {
        {"a copy cut at 10 %", writeclip("cut10.mp4", whole.substr(0, whole.size() / 10))},
        {"a copy cut at 50 %", writeclip("cut50.mp4", whole.substr(0, whole.size() / 2))},
        {"a JPEG image", still},
        {"an AVI claiming 16000-pixel frames", widelie()},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        auto m = openmovienow(path).opened;
        if (!m)
            continue;  // nothing to locate
        everylocatearrives(*m, {0, 40, 10, 59, 30, 5, 20}, what);
    }

    // An image is a movie of one frame, and that frame decodes.
    auto m = openmovienow(still).opened;
    ASSERT_TRUE(m);
    m->settime(0);
    ASSERT_TRUE(waitfor([&] { return m->pictureready(); }));
    QImage image;
    int64_t frametime = -1;
    ASSERT_TRUE(m->picture(image, frametime));
    int brightest = 0;
    for (int x = 0; x < image.width(); x += 4)
        brightest = std::max(brightest, qGray(image.pixel(x, image.height() * 3 / 4)));
    EXPECT_GT(brightest, 100) << "black, not the image";
}

TEST(UndecodableMovies, ALocateArrivesAfterTheFileChangesOnDisk)
{
    const std::string whole = readbytes(theclips().path(faststart()));
    ASSERT_FALSE(whole.empty());
    std::mt19937 random(9);
    std::string noise(whole.size(), '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::pair<std::string, std::string> changes[] = {
        {"truncated", whole.substr(0, whole.size() / 3)},
        {"rewritten", noise},
        {"emptied", ""},
    };
    for (const auto& [what, bytes] : changes) {
        SCOPED_TRACE(what);
        const std::string path = writeclip("changing.mp4", whole);
        auto m = openmovienow(path).opened;
        ASSERT_TRUE(m);
        m->settime(0);
        ASSERT_TRUE(showsframe(*m, 0));
        // The file changes in place, as a copy over it or a cut does.
        writebytes(path, bytes);
        everylocatearrives(*m, {59, 30, 45, 2, 20}, what);
    }
}

}  // namespace
}  // namespace vidrex
