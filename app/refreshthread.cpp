// The refresh loop and its start/stop handshake; see refreshthread.h.
#include "app/refreshthread.h"

#include <cerrno>
#include <ctime>

#include "display/canvas.h"
#include "player/xmms2control.h"
#include "skin/skinmanager.h"

std::mutex frameLock;

void RefreshThread::init(Canvas* canvas, Graphics* graphics, SkinManager* skin,
                         Xmms2Control* control, MyApplication* app) {
    this->screen = canvas;
    this->graphics = graphics;
    this->skinManager = skin;
    this->control = control;
    this->app = app;
}

int RefreshThread::start() {
    if (running) return 0;
    keepRunning = true;
    running = true;
    int result = pthread_create(&threadId, nullptr, entryPoint, this);
    if (result != 0) {
        keepRunning = false;
        running = false;
        return result;
    }
    joinable = true;
    return 0;
}

int RefreshThread::stop() {
    keepRunning = false;
    if (!joinable) return 0;
    joinable = false;
    return pthread_join(threadId, nullptr);
}

void* RefreshThread::entryPoint(void* arg) {
    static_cast<RefreshThread*>(arg)->run();
    return nullptr;
}

int RefreshThread::run() {
    int infoCountdown = 2;
    int statusCountdown = 2;
    int titleCountdown = 2;
    // Reused for every fetch, so a tick allocates nothing of its own.
    SongInfo songInfo;
    while (keepRunning) {
        delay(100);
        if (infoCountdown <= 0) {
            control->songInfo(control->currentId(), &songInfo);
            skinManager->setSongInfo(songInfo.duration, songInfo.display, songInfo.samplerate,
                                     songInfo.bitrate, true);
            infoCountdown = 10;
        } else {
            infoCountdown--;
        }
        if (statusCountdown <= 0) {
            skinManager->setStatus(control->playbackStatus(), false, false);
            statusCountdown = 10;
        } else {
            statusCountdown--;
        }
        unsigned int playTime = control->playTime();

        std::lock_guard<std::mutex> frame(frameLock);
        if (titleCountdown <= 0) {
            skinManager->drawTitle();
            titleCountdown = 5;
        } else {
            titleCountdown--;
        }
        skinManager->drawProgresBar(playTime);
        skinManager->drawVolume();
        skinManager->drawControl();
        skinManager->drawEqpl();
        screen->paint();
    }
    running = false;
    return 0;
}

void RefreshThread::delay(unsigned int milliseconds) {
    timespec remaining;
    remaining.tv_sec = milliseconds / 1000;
    remaining.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    for (;;) {
        timespec request = remaining;
        errno = 0;
        if (nanosleep(&request, &remaining) == 0 || errno != EINTR) return;
    }
}
