// vorn-bench-window-shown TITLE PROGRAM [ARGUMENT...]: starts PROGRAM and prints, in seconds,
// how long it took until a top-level window whose title holds TITLE appeared on the display
// (its map event on the root window), then ends the program. Exits with 1 when no such
// window appeared within 60 seconds or the program ended first.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace {

bool TitleHolds(Display* display, Window window, const char* title) {
    char* name = nullptr;
    const bool holds = XFetchName(display, window, &name) != 0 && name != nullptr &&
                       std::strstr(name, title) != nullptr;
    if (name != nullptr) {
        XFree(name);
    }
    return holds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: vorn-bench-window-shown TITLE PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("no display\n", stderr);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror("spawn");
        return 1;
    }
    double seconds = -1;
    while (seconds < 0 && Clock::now() - start < std::chrono::seconds(60)) {
        if (XPending(display) == 0) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                child = 0;
                break;
            }
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && TitleHolds(display, event.xmap.window, argv[1])) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    if (child != 0) {
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
    }
    XCloseDisplay(display);
    if (seconds < 0) {
        std::fprintf(stderr, "no window \"%s\" appeared\n", argv[1]);
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}
