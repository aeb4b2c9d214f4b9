#include "platform/textfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "tests/support/tempfolder.h"
#include "tests/support/filebytes.h"

namespace vidrex {
namespace {

TEST(TextFiles, ReadAcceptsEveryLineEnd)
{
    tempfolder dir;
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\nb\r", {"a", "", "b"}},
        {"\n", {""}},
        {"", {}},
        {"caf\xc3\xa9 \xe2\x82\xac\n", {"caf\xc3\xa9 \xe2\x82\xac"}},
    };
    for (const auto& c : cases) {
        writebytes(dir.path() / "f.txt", c.bytes);
        auto lines = readlines(dir.path() / "f.txt");
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, c.lines) << "input: " << testing::PrintToString(std::string(c.bytes));
    }
}

// Whatever stands in the way, the reader answers nothing and never throws.
// Permission bits do not stop root, so the read errors are real ones: a
// folder opens but cannot be read, and reading a process's own memory from
// address 0 fails with an I/O error.
TEST(TextFiles, UnreadableFilesReadAsNothing)
{
    tempfolder dir;
    std::filesystem::create_directory(dir.path() / "folder.txt");
    std::filesystem::create_symlink("/proc/self/mem", dir.path() / "failing.txt");
    for (const char* name : {"absent.txt", "folder.txt", "failing.txt"}) {
        SCOPED_TRACE(name);
        std::optional<std::vector<std::string>> lines;
        EXPECT_NO_THROW(lines = readlines(dir.path() / name));
        EXPECT_FALSE(lines.has_value());
    }
}

// A bound in bytes stops the reading there: a line it cuts would read as
// less than it holds and is left out; a file within the bound reads whole.
TEST(TextFiles, ReadStopsAtTheBoundAndLeavesOutTheLineItCuts)
{
    tempfolder dir;
    const auto file = dir.path() / "f.txt";
    writebytes(file, "one\r\ntwo\nthree");  // 14 bytes
    struct Case {
        size_t mostbytes;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {}},
        {2, {}},
        {4, {"one"}},
        {5, {"one"}},
        {8, {"one"}},
        {9, {"one", "two"}},
        {13, {"one", "two"}},
        {14, {"one", "two", "three"}},
        {1000, {"one", "two", "three"}},
    };
    for (const auto& c : cases) {
        auto lines = readlines(file, c.mostbytes);
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, c.lines) << "bound " << c.mostbytes;
    }
}

// A rewrite keeps the file's mode, whatever the umask; a new file gets the
// mode the umask gives any new file.
TEST(TextFiles, WriteKeepsTheModeOrTakesTheUmasks)
{
    tempfolder dir;
    const auto file = dir.path() / "f.txt";
    struct Case {
        const char* what;
        std::optional<mode_t> before;  // nothing: no file yet
        mode_t umask;
        mode_t after;
    } cases[] = {
        {"private file", 0600, 022, 0600},
        {"group-readable file", 0640, 077, 0640},
        {"shared file", 0666, 022, 0666},
        {"executable file", 0755, 022, 0755},
        {"new file, umask 022", std::nullopt, 022, 0644},
        {"new file, umask 077", std::nullopt, 077, 0600},
        {"new file, umask 002", std::nullopt, 002, 0664},
    };
    const mode_t usual = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        if (c.before) {
            writebytes(file, "old\n");
            ASSERT_EQ(::chmod(file.c_str(), *c.before), 0);
        }
        ::umask(c.umask);
        EXPECT_TRUE(writelines(file, {"new"}));
        ::umask(022);
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after) << std::oct << (info.st_mode & 07777);
        EXPECT_EQ(readbytes(file), "new\n");
    }
    ::umask(usual);
}

// The temporary file has a short name of its own: a file of the longest
// name a folder holds can be written, and nothing is left beside it.
TEST(TextFiles, WritesAFileOfTheLongestName)
{
    tempfolder dir;
    const auto file = dir.path() / std::string(255, 'n');
    ASSERT_TRUE(writelines(file, {"x"}));
    ASSERT_TRUE(writelines(file, {"y"}));
    EXPECT_EQ(readbytes(file), "y\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(TextFiles, WriteEndsEveryLineWithLf)
{
    tempfolder dir;
    ASSERT_TRUE(writelines(dir.path() / "f.txt", {"one", "", "three"}));
    EXPECT_EQ(readbytes(dir.path() / "f.txt"), "one\n\nthree\n");
}

TEST(TextFiles, AbandonedSaveKeepsTheOldFileWholeAndLeavesNoTemporary)
{
    tempfolder dir;
    auto file = dir.path() / "f.txt";
    ASSERT_TRUE(writelines(file, {"old"}));

    bool reached = false;
    EXPECT_FALSE(writelines(file, {"new", "content"}, [&] {
        // The new content is on the disk beside the old file by now.
        reached = true;
        return false;
    }));
    EXPECT_TRUE(reached);
    EXPECT_EQ(readbytes(file), "old\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(TextFiles, WriteIntoMissingFolderFails)
{
    tempfolder dir;
    EXPECT_FALSE(writelines(dir.path() / "no" / "such" / "f.txt", {"x"}));
}

}  // namespace
}  // namespace vidrex
