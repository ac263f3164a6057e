// The refresh thread: about ten times a second it asks the player for the
// play time (every 11th tick also the current track and the status), has the
// skin redraw its changing parts and copies the canvas to the framebuffer.
//
//   RefreshThread t;
//   t.init(&canvas, &g, &skin, xmmsC, &app);
//   t.start();   // from the event-loop thread; a second start does nothing
//   t.stop();    // returns once the current tick has finished
#ifndef APP_REFRESHTHREAD_H
#define APP_REFRESHTHREAD_H

#include <pthread.h>

#include <atomic>
#include <mutex>

class Canvas;
class Graphics;
class MyApplication;
class SkinManager;
class Xmms2Control;

// Held by a thread for the whole of a redraw and its copy to the screen, so no
// frame on the screen mixes two threads' half-drawn work.
extern std::mutex frameLock;

class RefreshThread {
public:
    RefreshThread() = default;
    RefreshThread(const RefreshThread&) = delete;
    RefreshThread& operator=(const RefreshThread&) = delete;

    void init(Canvas* canvas, Graphics* graphics, SkinManager* skin, Xmms2Control* control,
              MyApplication* app);
    bool isRunning() const { return running; }
    // 0, or the error of creating the thread.
    int start();
    // 0, or the error of joining the thread.
    int stop();

    static void* entryPoint(void* arg);
    int run();
    static void delay(unsigned int milliseconds);

private:
    MyApplication* app = nullptr;
    Graphics* graphics = nullptr;
    Canvas* screen = nullptr;
    SkinManager* skinManager = nullptr;
    Xmms2Control* control = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> keepRunning{false};
    pthread_t threadId{};
    bool joinable = false;  // a started thread waits to be joined
};

#endif
