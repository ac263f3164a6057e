// A desktop window that shows the program's screen (the layout's canvas,
// 240 x 320 for the phone layout), scaled up
// without blurring, and takes the mouse and keyboard as the phone's touch
// screen and keys (see windowinput.h), so the program runs on a desktop
// with X11 or Wayland instead of a phone's framebuffer. A drag that leaves
// the focused window goes on until the button comes up.
//
//   WindowSettings settings;                       // scale 2, title "brelko"
//   std::string error;
//   std::unique_ptr<DesktopWindow> window = DesktopWindow::open(settings, error);
//   if (!window) ...                                            // no display: error says why
//   std::unique_ptr<DisplayOutput> output = window->output();  // for the canvas
//   app.addSource(std::move(window));                          // for the event loop
//
// The window owns SDL (one window at a time in a process) and its SDL
// window, renderer and texture. SDL wants them used on one thread, so open
// the window on the thread that runs the event loop: read() pumps SDL's
// events there, queues their commands and draws the newest frame, only when
// it differs from the one shown. present() of the output works from any
// thread: it copies the frame for the next read(). The output may outlive
// the window; its frames then go nowhere.
#ifndef DISPLAY_WINDOW_DESKTOPWINDOW_H
#define DISPLAY_WINDOW_DESKTOPWINDOW_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/damage.h"
#include "display/output.h"
#include "display/window/windowinput.h"
#include "platform/inputsource.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
class FrameMailbox;

const int MAX_WINDOW_SCALE = 8;

struct WindowSettings {
    int scale = 2;  // window pixels per screen pixel, 1 to MAX_WINDOW_SCALE
    // The screen shown: the layout's canvas size.
    int width = 240, height = 320;
    std::string title = "brelko";
};

class DesktopWindow : public InputSource {
public:
    // Opens and shows the window; null with the reason in `error` when there
    // is no display or SDL fails.
    static std::unique_ptr<DesktopWindow> open(const WindowSettings& settings, std::string& error);
    ~DesktopWindow() override;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // An output whose frames this window shows.
    std::unique_ptr<DisplayOutput> output() const;

    // SDL gives no descriptor for its events: the loop calls read() every
    // few milliseconds instead.
    void pollDescriptors(std::vector<pollfd>&) override {}
    int timeoutMs() const override;
    void read(const std::vector<pollfd>& ready, EventQueue& queue) override;

    // How many changed frames the window has drawn.
    unsigned long framesShown() const { return shownCount; }

private:
    explicit DesktopWindow(const WindowSettings& settings);
    // Converts what changed in `frame` into the texture; false when nothing
    // changed or the upload failed.
    bool upload();
    bool render();

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width, height;  // the screen's size in screen pixels
    WindowInput input;
    std::shared_ptr<FrameMailbox> mailbox;
    std::vector<unsigned char> frame;   // the newest frame taken from the mailbox
    std::vector<std::uint32_t> pixels;  // the texture's content: 0x00RRGGBB
    FrameDamage damage;
    bool frameWaiting = false;   // `frame` is not yet in the texture
    bool renderWaiting = false;  // the texture is not yet on the screen
    unsigned long shownCount = 0;
};

#endif
