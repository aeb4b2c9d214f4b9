#pragma once
// Whole text files saved on a worker thread, so that the caller never waits
// for the disk. A burst of saves of one file ends in few writes: a save
// waits a moment for the ones that follow, and a save asked for while an
// older one of the same file is still pending replaces it. Saves are made
// one at a time in the order asked for, so a file never goes back to older
// content; a failed save leaves the file as it was (writelines).
//
//   filesaver saver{std::chrono::milliseconds(100)};
//   saver.save(path, lines);   // returns at once
//   saver.wait();              // before the program ends, or a test reads the file
//
// Destroying the saver makes every save asked for first.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vidrex {

class filesaver {
public:
    // Writes one file whole; answers whether the file now holds the lines.
    using writer = std::function<bool(const std::filesystem::path& file, const std::vector<std::string>& lines)>;

    // `settle`: how long a save waits for more saves before it is written.
    // Without a writer, files are written by writelines.
    explicit filesaver(std::chrono::milliseconds settle, writer write = {});
    ~filesaver();
    filesaver(const filesaver&) = delete;
    filesaver& operator=(const filesaver&) = delete;

    // Asks for `lines` to become the content of `file`; returns at once.
    void save(std::filesystem::path file, std::vector<std::string> lines);
    // Writes what is pending without waiting for more, and returns once
    // every save asked for so far has been made or has failed; answers
    // whether the last one made succeeded (true when none was made).
    bool wait();
    // Replaces the writer (none restores writelines) once the saves asked
    // for so far have been made.
    void setwriter(writer write);

private:
    struct pending {
        std::filesystem::path file;
        std::vector<std::string> lines;
    };

    void run();

    const std::chrono::milliseconds settle;

    // Guarded by `lock`.
    std::mutex lock;
    std::condition_variable changed;  // a save asked for, a wait begun, or the end
    std::condition_variable done;     // a save made
    writer write;
    std::deque<pending> queue;
    std::chrono::steady_clock::time_point firstpending;  // when the queue last stopped being empty
    bool writing = false;
    int waiters = 0;
    bool ending = false;
    bool lastok = true;

    std::thread worker;  // last: it starts once everything above exists
};

}  // namespace vidrex
