#include "platform/textfiles.h"

#include <gtest/gtest.h>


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
