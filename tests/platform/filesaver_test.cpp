#include "platform/filesaver.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/textfiles.h"
#include "tests/support/tempfolder.h"

namespace vidrex {
namespace {

using namespace std::chrono_literals;

// What a writer was given, in order: the file's name and the first line.
using writelog = std::vector<std::pair<std::string, std::string>>;

// Saves come faster than a slow disk takes them, some of them while a write
// is under way: whatever was gathered or replaced, each file's writes only
// ever move forward, and the last one is the newest content.
TEST(FileSaver, WritesNeverGoBackAndEndWithTheNewest)
{
    writelog log;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause(0, 300);
    {
        filesaver saver(0ms, [&](const std::filesystem::path& f, const std::vector<std::string>& lines) {
            std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
            log.emplace_back(f.string(), lines.at(0));
            return true;
        });
        for (int n = 1; n <= 2000; ++n) {
            saver.save(n % 3 ? "a" : "b", {std::to_string(n)});
            if (n % 50 == 0)
                std::this_thread::sleep_for(200us);
        }
        EXPECT_TRUE(saver.wait());
    }
    std::map<std::string, int> last;
    for (const auto& [file, value] : log) {
        EXPECT_GT(std::stoi(value), last[file]) << file << " went back";
        last[file] = std::stoi(value);
    }
    EXPECT_EQ(last["a"], 2000);
    EXPECT_EQ(last["b"], 1998);
}

// The program's end, or anyone who waits, gets every pending save written
// at once, not after the gathering moment.
TEST(FileSaver, WaitingOrEndingWritesWhatIsPendingAtOnce)
{
    tempfolder dir;
    const auto file = dir.path() / "settings.ini";
    constexpr auto gathering = 60s;
    const auto start = std::chrono::steady_clock::now();
    {
        filesaver saver(gathering);
        saver.save(file, {"first"});
        EXPECT_TRUE(saver.wait());
        EXPECT_EQ(readlines(file), std::vector<std::string>{"first"});
        saver.save(file, {"last"});
    }
    EXPECT_EQ(readlines(file), std::vector<std::string>{"last"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, gathering / 2);
}

}  // namespace
}  // namespace vidrex
