#include "platform/textfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vidrex {

namespace {

// The whole content, or nothing when the file cannot be opened or read to
// its end. Plain reads report a folder or a failing disk as an error code;
// a stream would throw from inside its buffer instead.
std::optional<std::string> readall(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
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

}  // namespace

std::optional<std::vector<std::string>> readlines(const std::filesystem::path& file)
{
    const auto content = readall(file);
    if (!content)
        return std::nullopt;
    const std::string& text = *content;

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
    if (open)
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

    std::string temp = file.string() + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = writeall(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && beforerename)
        ok = beforerename();
    if (ok)
        ok = std::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // mkstemp creates the file readable by its owner only; a settings file
    // is an ordinary file.
    ::chmod(file.c_str(), 0644);
    return true;
}

}  // namespace vidrex
