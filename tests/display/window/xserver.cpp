// The private X server of the window tests; see xserver.h.
#include "tests/display/window/xserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

const int PATIENCE_MS = 60000;

// A window that vanishes while a test looks at it makes a request fail;
// Xlib's default handler would end the test program.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// The window below `parent` (itself included) named `title`, or 0.
Window findNamed(Display* display, Window parent, const std::string& title) {
    // The name in whatever encoding the client's locale gave it: an ASCII
    // title has the same bytes in all of them.
    XTextProperty name = {};
    bool found = XGetWMName(display, parent, &name) && name.value &&
                 title == std::string(reinterpret_cast<char*>(name.value), name.nitems);
    if (name.value) XFree(name.value);
    if (found) return parent;
    Window root, above, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &above, &children, &count)) return 0;
    Window match = 0;
    for (unsigned int i = 0; i < count && !match; i++)
        match = findNamed(display, children[i], title);
    if (children) XFree(children);
    return match;
}

}  // namespace

XServer::XServer() {
    XSetErrorHandler(ignoreError);
    char logName[] = "/tmp/brelko-xvfb-XXXXXX";
    int log = mkstemp(logName);
    int ready[2];
    if (log < 0 || pipe2(ready, O_CLOEXEC) != 0) {
        failure = "Xvfb could not start: no temporary file or pipe";
        if (log >= 0) {
            ::close(log);
            unlink(logName);
        }
        return;
    }
    // -displayfd: the server takes the first free display and writes its
    // number to that descriptor once it accepts clients.
    std::string fd = std::to_string(ready[1]);
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          "1600x1200x24", "-nolisten",  "tcp",      nullptr};
    pid = fork();
    if (pid == 0) {
        fcntl(ready[1], F_SETFD, 0);
        dup2(log, 1);
        dup2(log, 2);
        execvp(argv[0], const_cast<char**>(argv));
        const char missing[] = "no Xvfb program to run (scripts/setup installs it)";
        ssize_t written = write(2, missing, sizeof missing - 1);
        (void)written;
        _exit(127);
    }
    ::close(ready[1]);
    ::close(log);
    std::string number;
    pollfd wait = {ready[0], POLLIN, 0};
    char c;
    while (pid > 0 && poll(&wait, 1, PATIENCE_MS) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    std::stringstream said;
    said << std::ifstream(logName).rdbuf();
    unlink(logName);
    if (number.empty()) {
        failure = "Xvfb could not start: " + (said.str().empty() ? "no output" : said.str());
        return;
    }
    name = ":" + number;
    connection = XOpenDisplay(name.c_str());
    if (!connection) failure = "Xvfb started on " + name + " but refuses connections";
}

XServer::~XServer() {
    if (connection) XCloseDisplay(connection);
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

unsigned long XServer::waitForWindow(const std::string& title) {
    for (int waited = 0; connection && waited < PATIENCE_MS; waited += 20) {
        if (Window window = findNamed(connection, DefaultRootWindow(connection), title))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

bool XServer::capture(unsigned long window, int& width, int& height,
                      std::vector<std::uint32_t>& pixels) {
    XWindowAttributes attributes;
    if (!connection || !XGetWindowAttributes(connection, window, &attributes)) return false;
    XImage* image = XGetImage(connection, window, 0, 0, attributes.width, attributes.height,
                              AllPlanes, ZPixmap);
    if (!image) return false;
    width = attributes.width;
    height = attributes.height;
    pixels.resize(static_cast<std::size_t>(width) * height);
    // The server's visual is 24-bit TrueColor: a pixel value is 0xRRGGBB.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) pixels[y * width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return true;
}

bool XServer::close(unsigned long window) {
    if (!connection) return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
    XSync(connection, False);
    return sent;
}

bool XServer::xdotool(const std::string& arguments) {
    std::string command = "DISPLAY=" + name + " xdotool " + arguments + " >/dev/null";
    return std::system(command.c_str()) == 0;
}
