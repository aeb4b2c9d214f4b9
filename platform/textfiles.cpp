#include "platform/textfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

namespace vidrex {

namespace {

struct content {
    std::string text;
    bool cut = false;  // the file goes on past `mostbytes`
};

// The content up to `mostbytes` bytes and whether there is more, or nothing
// when the file is no plain file or cannot be read. Plain reads report a
// folder or a failing disk as an error code; a stream would throw from
// inside its buffer instead. A device is never opened (opening a serial
// line raises its control lines), and the opening never waits (a FIFO
// without a writer would hold the caller until one comes); what was
// opened is checked again, as the name may have changed meanwhile.
std::optional<content> readupto(const std::filesystem::path& file, size_t mostbytes)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    content c;
    char buffer[16384];
    for (;;) {
        // One byte past the bound tells whether the file goes on.
        const size_t wanted = std::min(sizeof buffer - 1, mostbytes - c.text.size()) + 1;
        const ssize_t n = ::read(fd, buffer, wanted);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        c.text.append(buffer, static_cast<size_t>(n));
        if (c.text.size() > mostbytes) {
            c.text.resize(mostbytes);
            c.cut = true;
            break;
        }
    }
    ::close(fd);
    return c;
}

bool writeall(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The folder a file lies in, "." for a bare name.
std::filesystem::path folderof(const std::filesystem::path& file)
{
    const std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Creates a new file of a short name of its own in `folder`, so that any
// file name the folder can hold can be written; `name` gets its path. The
// creation's mode 0666 is cut by the umask as for any new file. -1 when no
// file can be created.
int createtemporary(const std::filesystem::path& folder, std::string& name)
{
    static std::atomic<unsigned> serial{0};
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, ".vidrex-%08x", entropy() ^ serial.fetch_add(1));
        name = (folder / leaf).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A rename is lasting only once the folder that holds the name is on the
// disk too; without this a power cut can bring the old file back. Some file
// systems cannot sync a folder: the file is renamed all the same.
void syncfolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::optional<std::vector<std::string>> readlines(const std::filesystem::path& file, size_t mostbytes)
{
    const auto content = readupto(file, mostbytes);
    if (!content)
        return std::nullopt;
    const std::string& text = content->text;

    std::vector<std::string> lines;
    std::string line;
    bool open = false;  // a line has started but not ended
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    // A line the bound cuts would read as less than it holds.
    if (open && !content->cut)
        lines.push_back(std::move(line));
    return lines;
}

bool writelines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                const std::function<bool()>& beforerename)
{
    std::string data;
    for (const auto& line : lines) {
        data += line;
        data += '\n';
    }

    std::string temp;
    const int fd = createtemporary(folderof(file), temp);
    if (fd < 0)
        return false;
    // The file keeps the mode it has; a new file has the mode the creation
    // under the umask gave the temporary one.
    struct stat old {};
    bool ok = ::stat(file.c_str(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && writeall(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && beforerename)
        ok = beforerename();
    if (ok)
        ok = std::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncfolder(folderof(file));
    return true;
}

}  // namespace vidrex
