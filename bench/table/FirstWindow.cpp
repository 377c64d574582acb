// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first frame on screen, the same for any program: starts the program, waits
// for the X server to map a top-level window of it and then for the window to show a picture
// (its pixels no longer all of one colour, looked at every 2 ms), prints the milliseconds
// from the start to each and leaves the program running. Usage: mivara-bench-first-window
// PROGRAM [ARGS...]; prints "ms=T mapped=M pid=P", or fails after 30 s without a picture.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {
double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
// The window shows something: its pixels, read back from the server, differ somewhere.
bool Drawn(Display* display, Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool differs = false;
    for (int y = 0; y < a.height && !differs; y += 3)
        for (int x = 0; x < a.width && !differs; x += 3) differs = XGetPixel(image, x, y) != first;
    XDestroyImage(image);
    return differs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first window: no display\n");
        return 1;
    }
    // Every window made or mapped on the root, the window manager's frames included.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        // Not our output: whoever reads ours must not wait for the program's end.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    const int fd = ConnectionNumber(display);
    Window mapped = 0;
    double mappedAt = 0;
    while (Now() - start < 30000) {
        if (mapped && Drawn(display, mapped)) {
            std::printf("ms=%.1f mapped=%.1f pid=%d\n", Now() - start, mappedAt, static_cast<int>(child));
            return 0;
        }
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapNotify && !e.xmap.override_redirect && !mapped) {
                mapped = e.xmap.window;
                mappedAt = Now() - start;
            }
        }
        fd_set in;
        FD_ZERO(&in);
        FD_SET(fd, &in);
        timeval wait{0, mapped ? 2000 : 100000};
        select(fd + 1, &in, nullptr, nullptr, &wait);
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "first window: %s ended without a window\n", argv[1]);
            return 1;
        }
    }
    kill(child, SIGTERM);
    std::fprintf(stderr, "first window: none after 30 s\n");
    return 1;
}
