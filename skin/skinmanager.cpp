// The skin's facade: state changes under the lock, then drawing from the
// snapshot outside it. See skinmanager.h.
#include "skin/skinmanager.h"

#include "display/graphics.h"
#include "skin/hittest.h"
#include "skin/mainwindow.h"

int SkinManager::load(const char* name, Graphics* g) {
    sheets_.load(name);
    graphics_ = g;
    return 0;
}

void SkinManager::setSongInfo(unsigned int length, const char* title, unsigned int frequency,
                              unsigned int bitrate, bool stereo) {
    update([&](MainState& s) { s = withSongInfo(s, length, title, frequency, bitrate, stereo); });
}

bool SkinManager::setStatus(unsigned int status, bool shuffle, bool repeat) {
    update([&](MainState& s) { s = withStatus(s, static_cast<int>(status), shuffle, repeat); });
    return true;
}

void SkinManager::setVolume(unsigned short level) {
    update([&](MainState& s) { s = withVolumeLevel(s, level); });
}

void SkinManager::calcVolX(int x) {
    update([&](MainState& s) { s = withVolumeX(s, x); });
}

void SkinManager::calcPrX(int x) {
    update([&](MainState& s) { s = withProgressX(s, x); });
}

MainState SkinManager::state() const {
    std::lock_guard<std::mutex> hold(lock);
    return state_;
}

void SkinManager::setState(const MainState& s) {
    update([&](MainState& current) { current = s; });
}

void SkinManager::drawMain() { mainwindow::drawMain(sheets_, *graphics_); }

void SkinManager::drawProgresBar(unsigned int seconds) {
    const MainState s = update([&](MainState& current) {
        current.playTime = seconds;
        current.timeShown = true;
        const MainState drawn = current;
        current.progressHold = drawn.progressDragging;
        return drawn;
    });
    mainwindow::drawProgressBar(sheets_, s, seconds, *graphics_);
}

void SkinManager::drawNoTime() {
    update([](MainState& s) { s.timeShown = false; });
    mainwindow::drawNoTime(sheets_, *graphics_);
}

void SkinManager::drawVolume() { mainwindow::drawVolume(sheets_, state(), *graphics_); }

void SkinManager::drawControl() { mainwindow::drawControl(sheets_, state(), *graphics_); }

void SkinManager::drawEqpl() { mainwindow::drawEqpl(sheets_, state(), *graphics_); }

void SkinManager::drawTitle() {
    const MainState s = update([](MainState& current) { return current = scrollTitle(current); });
    mainwindow::drawTitle(sheets_, s, *graphics_);
}

void SkinManager::drawTick(bool title, unsigned int seconds, bool timeShown) {
    const MainState s = update([&](MainState& current) {
        if (title) current = scrollTitle(current);
        current.playTime = seconds;
        current.timeShown = timeShown;
        const MainState drawn = current;
        current.progressHold = drawn.progressDragging;
        return drawn;
    });
    if (title) mainwindow::drawTitle(sheets_, s, *graphics_);
    mainwindow::drawProgressBar(sheets_, s, seconds, *graphics_);
    if (!timeShown) mainwindow::drawNoTime(sheets_, *graphics_);
    mainwindow::drawVolume(sheets_, s, *graphics_);
    mainwindow::drawControl(sheets_, s, *graphics_);
    mainwindow::drawEqpl(sheets_, s, *graphics_);
}

void SkinManager::drawTouched() {
    const MainState s = state();
    mainwindow::drawProgressBar(sheets_, s, s.playTime, *graphics_);
    if (!s.timeShown) mainwindow::drawNoTime(sheets_, *graphics_);
    mainwindow::drawVolume(sheets_, s, *graphics_);
    mainwindow::drawControl(sheets_, s, *graphics_);
    mainwindow::drawEqpl(sheets_, s, *graphics_);
}

TouchAction SkinManager::verifyTimePressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::timePressed(s, x, y); }).action;
}

TouchAction SkinManager::verifyPlaylistButtonPressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::playlistButtonPressed(s, x, y); }).action;
}

TouchAction SkinManager::verifyEqButtonPressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::eqButtonPressed(s, x, y); }).action;
}

bool SkinManager::verifyVolPressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::volumePressed(s, x, y); }).taken;
}

bool SkinManager::verifyVolMoved(unsigned int x) {
    return hit([&](const MainState& s) { return hittest::volumeMoved(s, x); }).taken;
}

TouchAction SkinManager::verifyVolReleased(unsigned int x) {
    return hit([&](const MainState& s) { return hittest::volumeReleased(s, x); }).action;
}

bool SkinManager::verifyProgressPressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::progressPressed(s, x, y); }).taken;
}

void SkinManager::verifyProgressMoved(unsigned int x) {
    hit([&](const MainState& s) { return hittest::progressMoved(s, x); });
}

TouchAction SkinManager::verifyProgressReleased(unsigned int x) {
    return hit([&](const MainState& s) { return hittest::progressReleased(s, x); }).action;
}

bool SkinManager::verifyControlPressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::controlPressed(s, x, y); }).taken;
}

bool SkinManager::verifyControlMoved(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::controlMoved(s, x, y); }).taken;
}

TouchAction SkinManager::verifyControlReleased(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::controlReleased(s, x, y); }).action;
}

TouchAction SkinManager::verifyClosePressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::closePressed(s, x, y); }).action;
}
