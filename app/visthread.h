// The visualization thread: from start() to stop() it draws the main window's
// visualization area 30 times a second, apart from the 10 Hz refresh, from
// the daemon's visualization channel (player/visualization.h), which it owns.
//
//   VisThread vis(screen, skin, {address, settingsFile, 5000});
//   vis.start();   // with the refresh thread: shown, the flip open
//   vis.stop();    // waits for the frame under way, then shuts the channel's id down
//
// Each frame it reads the skin's state: only while the daemon plays (status
// 1) and the mode is not off does it open the channel (once a second at most
// after a failure) and read its newest chunk. Otherwise no chunk is read, the
// analyser's bars and peaks fall to rest and, at rest, nothing is drawn at
// all. A frame draws only the area and presents it, under the frame lock.
// The mode a tap chose is written to the settings file once the thread sees it.
//
// Threads: start(), stop() and destruction belong to one controlling thread
// (the event loop); the frames run on the thread alone.
#ifndef APP_VISTHREAD_H
#define APP_VISTHREAD_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/screen.h"
#include "player/visualization.h"
#include "skin/analyser.h"
#include "skin/skinmanager.h"

class VisThread {
public:
    static constexpr std::chrono::milliseconds kPeriod{33};
    // Between attempts to open the channel while it cannot be had.
    static constexpr std::chrono::seconds kRetry{1};

    struct Config {
        std::optional<std::string> daemonAddress;  // none: the client library's default
        std::string settingsFile;                  // where the mode is remembered; empty: nowhere
        int timeoutMs = 5000;                      // for the channel's requests
        VisMode remembered = VisMode::Analyser;    // the mode the settings file holds now
    };

    VisThread(Screen& screen, SkinManager& skin, Config config);
    ~VisThread();  // stops the thread
    VisThread(const VisThread&) = delete;
    VisThread& operator=(const VisThread&) = delete;

    bool isRunning() const { return running; }
    // 0, or the error number of creating the thread. A second start does nothing.
    int start();
    void stop();

private:
    void run();
    void frame();
    void remember(VisMode mode);

    Screen& screen;
    SkinManager& skin;
    const Config config;

    std::atomic<bool> running{false};
    std::mutex lock;
    std::condition_variable wake;
    bool stopRequested = false;
    std::thread worker;

    // The thread's own, between frames.
    VisualizationChannel channel;
    VisType channelType = VisType::Spectrum;
    std::chrono::steady_clock::time_point nextAttempt{};
    VisMode rememberedMode;
    Analyser analyser;
    bool drawnAtRest = false;  // the analyser's resting frame is on the screen
    bool scopeShown = false;   // a trace is on the screen
    int framesWithoutData = 0;
    bool offShown = false;  // the main window's own pixels are back in the area
    VisChunk chunk;
};

#endif
