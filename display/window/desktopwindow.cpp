// The desktop window: SDL window, renderer and texture, the hand-over of
// frames from any thread, and the pump of SDL's events; see desktopwindow.h.
#include "display/window/desktopwindow.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "display/canvas.h"

// The newest frame presented and not yet taken by the window.
class FrameMailbox {
public:
    explicit FrameMailbox(size_t bytes) : waiting(bytes) {}
    void put(const unsigned char* frame) {
        std::lock_guard<std::mutex> hold(lock);
        std::memcpy(waiting.data(), frame, waiting.size());
        fresh = true;
    }
    // Swaps the waiting frame into `frame`; false when none came since.
    bool take(std::vector<unsigned char>& frame) {
        std::lock_guard<std::mutex> hold(lock);
        if (!fresh) return false;
        waiting.swap(frame);
        fresh = false;
        return true;
    }

private:
    std::mutex lock;
    std::vector<unsigned char> waiting;
    bool fresh = false;
};

namespace {

// Often enough that a click or key feels immediate, rarely enough to cost
// nothing while idle.
const int PUMP_MS = 10;

class WindowOutput : public DisplayOutput {
public:
    explicit WindowOutput(std::shared_ptr<FrameMailbox> mailbox) : mailbox(std::move(mailbox)) {}
    bool present(const unsigned char* frame) override {
        mailbox->put(frame);
        return true;
    }

private:
    std::shared_ptr<FrameMailbox> mailbox;
};

// A 6-bit component over 0..255, as fbshot shows it: 63 becomes 255.
std::uint32_t expand(unsigned int six) { return (six << 2) | (six >> 4); }

// The 0x00RRGGBB colour of a packed pixel (see Canvas::pack).
std::uint32_t rgbOf(const unsigned char* packed) {
    unsigned int pixel = packed[0] | packed[1] << 8 | (packed[2] & 0x03) << 16;
    return expand(pixel >> 12) << 16 | expand(pixel >> 6 & 0x3F) << 8 | expand(pixel & 0x3F);
}

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

DesktopWindow::DesktopWindow(const WindowSettings& settings)
    : width(settings.width),
      height(settings.height),
      input(settings.scale),
      mailbox(std::make_shared<FrameMailbox>(size_t(width) * height * Canvas::BYTES_PER_PIXEL)),
      frame(size_t(width) * height * Canvas::BYTES_PER_PIXEL),
      pixels(size_t(width) * height),
      damage(width, height) {}

std::unique_ptr<DesktopWindow> DesktopWindow::open(const WindowSettings& settings,
                                                   std::string& error) {
    if (settings.scale < 1 || settings.scale > MAX_WINDOW_SCALE) {
        error = "window scale " + std::to_string(settings.scale) + " is not from 1 to " +
                std::to_string(MAX_WINDOW_SCALE);
        return nullptr;
    }
    if (settings.width < 1 || settings.height < 1) {
        error = "a screen of " + std::to_string(settings.width) + " x " +
                std::to_string(settings.height) + " pixels cannot be shown";
        return nullptr;
    }
    // The event loop catches SIGINT and SIGTERM itself; a remote control
    // neither keeps the screen saver away nor needs the compositor bypassed.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A drag that leaves the window stays ours until the button comes up.
    // SDL captures the mouse as it reads the press; capturing when read()
    // sees the press would miss the motion SDL has read along with it.
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_AUTO_CAPTURE, "1", SDL_HINT_OVERRIDE);
    // The software renderer's picture goes to the window as a plain image;
    // otherwise SDL re-creates the window for OpenGL to carry it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = sdlError("cannot open a window");
        return nullptr;
    }
    // From here the destructor undoes what succeeded, SDL included.
    std::unique_ptr<DesktopWindow> shown(new DesktopWindow(settings));
    shown->window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         settings.width * settings.scale, settings.height * settings.scale, 0);
    if (!shown->window) {
        error = sdlError("cannot create the window");
        return nullptr;
    }
    // The software renderer: a small picture ten times a second needs no
    // graphics driver, and its nearest-neighbour scaling is exact.
    shown->renderer = SDL_CreateRenderer(shown->window, -1, SDL_RENDERER_SOFTWARE);
    if (!shown->renderer) {
        error = sdlError("cannot draw in the window");
        return nullptr;
    }
    shown->texture =
        SDL_CreateTexture(shown->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          settings.width, settings.height);
    if (!shown->texture || SDL_SetTextureScaleMode(shown->texture, SDL_ScaleModeNearest) != 0 ||
        SDL_UpdateTexture(shown->texture, nullptr, shown->pixels.data(),
                          settings.width * sizeof(std::uint32_t)) != 0) {
        error = sdlError("cannot make the window's picture");
        return nullptr;
    }
    // Keys are keys here, not text for an input method.
    SDL_StopTextInput();
    shown->renderWaiting = true;  // black until the first frame
    return shown;
}

DesktopWindow::~DesktopWindow() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

std::unique_ptr<DisplayOutput> DesktopWindow::output() const {
    return std::make_unique<WindowOutput>(mailbox);
}

int DesktopWindow::timeoutMs() const { return PUMP_MS; }

void DesktopWindow::read(const std::vector<pollfd>&, EventQueue& queue) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            renderWaiting = true;
        if (std::optional<Command> command = input.translate(event)) queue.push(*command);
    }
    if (mailbox->take(frame)) frameWaiting = true;
    if (frameWaiting && upload()) {
        shownCount++;
        renderWaiting = true;
    }
    if (renderWaiting) renderWaiting = !render();
}

bool DesktopWindow::upload() {
    const std::vector<FrameDamage::Span>& spans = damage.update(frame.data());
    frameWaiting = false;
    if (spans.empty()) return false;
    int left = width;
    int right = 0;
    for (const FrameDamage::Span& span : spans) {
        const unsigned char* from =
            frame.data() + size_t(span.row) * width * Canvas::BYTES_PER_PIXEL;
        std::uint32_t* to = pixels.data() + size_t(span.row) * width;
        for (int x = span.first; x < span.last; x++)
            to[x] = rgbOf(from + x * Canvas::BYTES_PER_PIXEL);
        if (span.first < left) left = span.first;
        if (span.last > right) right = span.last;
    }
    const int top = spans.front().row;
    const int bottom = spans.back().row + 1;
    const SDL_Rect area = {left, top, right - left, bottom - top};
    if (SDL_UpdateTexture(texture, &area, pixels.data() + top * width + left,
                          width * sizeof(std::uint32_t)) != 0) {
        // Send the whole frame again at the next read.
        damage.invalidate();
        frameWaiting = true;
        return false;
    }
    return true;
}

bool DesktopWindow::render() {
    if (SDL_RenderCopy(renderer, texture, nullptr, nullptr) != 0) return false;
    SDL_RenderPresent(renderer);
    return true;
}
