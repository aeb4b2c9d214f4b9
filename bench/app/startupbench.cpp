// The program's start-up: from the process starting until its main window
// is shown (mapped on the X server), beside a minimal Qt Widgets program
// with one window (minimal_qt_window) started in turn with it in the same
// run, on a private X server (Xvfb) of this benchmark's own. Each program
// starts from a folder of its own, the program with the settings its first
// run left, as a person's program has them.
//
//   app_startup_bench [runs]     (20 by default, of each)
//
// Ends with its figures one per line as "name: value".
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/stats.h"
#include "tests/support/tempfolder.h"

namespace vidrex::bench {
namespace {

using wall = std::chrono::steady_clock;
using ms = std::chrono::duration<double, std::milli>;

constexpr int defaultruns = 20;
constexpr auto showorfail = std::chrono::seconds(30);

// A private X server for as long as this lives; its display name once it
// takes connections.
class xserver {
public:
    xserver()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~xserver()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    xserver(const xserver&) = delete;
    xserver& operator=(const xserver&) = delete;

    std::string display;

private:
    pid_t pid = -1;
};

// Watches the screen's top-level windows being mapped.
class mapwatcher {
public:
    explicit mapwatcher(const std::string& display)
    {
        connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~mapwatcher() { xcb_disconnect(connection); }
    mapwatcher(const mapwatcher&) = delete;
    mapwatcher& operator=(const mapwatcher&) = delete;

    bool ok() const { return !xcb_connection_has_error(connection); }

    // Waits for a window titled `title` to be mapped; when it was, or
    // nothing by the deadline.
    std::optional<wall::time_point> waitmapped(const std::string& title, wall::time_point deadline)
    {
        const int fd = xcb_get_file_descriptor(connection);
        while (wall::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const auto at = wall::now();
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
                const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                std::free(event);
                if (mapped && titleof(window) == title)
                    return at;
            }
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(fd, &readable);
            timeval wait{0, 100000};
            select(fd + 1, &readable, nullptr, nullptr, &wait);
        }
        return std::nullopt;
    }

private:
    std::string titleof(xcb_window_t window)
    {
        auto cookie = xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
        std::string title;
        if (reply) {
            title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return title;
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

// A file of a program in a folder of its own: a link to it (or a copy), so
// that what the program keeps beside itself stays there.
std::string placed(const std::string& file, const std::filesystem::path& folder)
{
    const std::filesystem::path to = folder / std::filesystem::path(file).filename();
    std::error_code ec;
    std::filesystem::create_hard_link(file, to, ec);
    if (ec)
        std::filesystem::copy_file(file, to, ec);
    return to.string();
}

// Starts the program and answers the milliseconds until its window titled
// `title` is mapped; -1 when it is not. The program is ended afterwards.
double startup(mapwatcher& watcher, const std::string& display, const std::string& program, const std::string& title)
{
    static const tempfolder runtimefolder;
    static const std::string runtime = [] {
        std::filesystem::permissions(runtimefolder.path(), std::filesystem::perms::owner_all);
        return runtimefolder.path().string();
    }();
    const auto start = wall::now();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::optional<wall::time_point> shown = watcher.waitmapped(title, start + showorfail);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return shown ? ms(*shown - start).count() : -1;
}

}  // namespace
}  // namespace vidrex::bench

int main(int argc, char** argv)
{
    using namespace vidrex;
    using namespace vidrex::bench;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultruns;
    xserver x;
    if (x.display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    mapwatcher watcher(x.display);
    if (!watcher.ok()) {
        std::fprintf(stderr, "no connection to %s\n", x.display.c_str());
        return 1;
    }
    tempfolder programfolder, minimalfolder;
    const std::string program = placed(VIDREX_PROGRAM, programfolder.path());
    placed(VIDREX_MOVIE_ENGINE, programfolder.path());
    const std::string minimal = placed(MINIMAL_QT_WINDOW, minimalfolder.path());

    // A first run of each, unmeasured: the libraries come into the page
    // cache and the program writes its first settings.
    startup(watcher, x.display, program, "Vidrex");
    startup(watcher, x.display, minimal, "minimal");
    std::vector<double> ours, baseline;
    for (int run = 0; run < runs; ++run) {
        const double a = startup(watcher, x.display, program, "Vidrex");
        const double b = startup(watcher, x.display, minimal, "minimal");
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a window was not shown\n");
            return 1;
        }
        ours.push_back(a);
        baseline.push_back(b);
    }
    const double m = median(ours), mb = median(baseline);
    std::printf("startup_runs: %d\n", runs);
    std::printf("startup_median_ms: %.1f\n", m);
    std::printf("minimal_qt_startup_median_ms: %.1f\n", mb);
    std::printf("startup_ratio_to_minimal_qt: %.2f\n", mb > 0 ? m / mb : 0);
    return 0;
}
