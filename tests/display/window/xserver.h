// Test fixture: a private X server (Xvfb) on a free display, for tests of
// the desktop window; with the few things a user or a window manager does
// to a window: find it by title, read its pixels, ask it to close, and
// drive the mouse and keyboard with xdotool.
//
//   XServer x;
//   if (!x.ok()) GTEST_SKIP() << x.error();    // no Xvfb: not a failure
//   setenv("DISPLAY", x.display().c_str(), 1);
//   unsigned long window = x.waitForWindow("brelko");
//   x.xdotool("key Right");
//   x.capture(window, width, height, pixels);
//   x.close(window);
//
// The destructor stops the server. Use it from one thread.
#ifndef TESTS_DISPLAY_WINDOW_XSERVER_H
#define TESTS_DISPLAY_WINDOW_XSERVER_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // False when Xvfb could not start; error() then says why.
    bool ok() const { return failure.empty(); }
    const std::string& error() const { return failure; }
    // The display name, ":N".
    const std::string& display() const { return name; }

    // The top-level window titled `title`; waits (generously) for it to
    // appear. 0 when none does.
    unsigned long waitForWindow(const std::string& title);
    // The window's pixels as 0x00RRGGBB, row by row; false when unreadable.
    bool capture(unsigned long window, int& width, int& height, std::vector<std::uint32_t>& pixels);
    // Sends WM_DELETE_WINDOW, as a window manager does for its close button.
    bool close(unsigned long window);
    // Runs "xdotool ARGUMENTS" on this display; true when it succeeded.
    bool xdotool(const std::string& arguments);

private:
    pid_t pid = -1;
    std::string name;
    std::string failure;
    _XDisplay* connection = nullptr;
};

#endif
