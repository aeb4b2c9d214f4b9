// Pictures of frames asked for together: several readings of the file make
// them side by side, each picture of its own frame, and readings left idle
// go again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace moviesupport;

// How many of the process's descriptors read the file.
int readingsof(const std::string& path)
{
    int n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code gone;
        n += std::filesystem::read_symlink(entry.path(), gone) == path;
    }
    return n;
}

TEST(Thumbnails, PicturesAskedTogetherAreMadeSideBySideAndTheirReadingsGoWhenIdle)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: one reader";
    const std::string path = std::filesystem::canonical(theclips().path(h264())).string();
    auto m = openmovienow(path).opened;
    ASSERT_TRUE(m);
    ASSERT_TRUE(showsframe(*m, 0));
    const int playing = readingsof(path);

    std::vector<int> frames = {3, 58, 14, 27, 41, 7, 33, 50, 19, 45, 1, 36};
    std::map<int, int> got;
    std::vector<std::unique_ptr<picturerequest>> requests;
    for (int frame : frames)
        requests.push_back(m->requestpicture(frame * 512, 64, 36, [&got, frame](const QImage& image) {
            got[frame] = testclips::framenumber(image);
        }));
    ASSERT_TRUE(waitfor([&] { return got.size() == frames.size(); }));
    for (int frame : frames)
        EXPECT_EQ(got[frame], frame);
    EXPECT_GE(readingsof(path) - playing, 2) << "more than one reader took part";

    ASSERT_TRUE(waitfor([&] { return readingsof(path) == playing; }))
        << "idle readers keep " << readingsof(path) - playing << " readings";
}

}  // namespace
}  // namespace vidrex
