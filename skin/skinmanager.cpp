// The skin's facade: state changes under the lock, then drawing from the
// snapshot outside it. See skinmanager.h.
#include "skin/skinmanager.h"

#include "display/graphics.h"
#include "skin/geometry.h"
#include "skin/hittest.h"
#include "skin/mainwindow.h"

// The visualization area is kept in screen coordinates: the chosen area's offset is added to the
// main window's origin, so a main window at (0, 116) moves an area at (24, 43) to (24, 159). Call
// this before load(), which reads the classic sheets only when this layout is classic.
void SkinManager::setLayout(const Layout& layout) {
    layout_ = layout;
    // The classic window keeps the classic place; ours has its own (skin/analyser.h).
    const VisArea area = layout.classic() ? kClassicVisArea : kPhoneVisArea;
    visArea_ = {layout.main.x + area.x, layout.main.y + area.y, area.width, area.height};
}

// Always returns 0. Sheets that fail fall back to the built-in skin inside SkinSheets. graphics_
// is stored here, so every draw and drawVis call dereferences it and needs load() to have run
// first.
int SkinManager::load(const char* name, Graphics* g) {
    sheets_.load(name);
    if (layout_.classic()) sheets_.loadClassic(name);
    graphics_ = g;
    return 0;
}

void SkinManager::setSongInfo(unsigned int length, const char* title, unsigned int frequency,
                              unsigned int bitrate, bool stereo) {
    // update hands the lambda the stored state to replace; the with* helpers build the new state
    // from the old one.
    update([&](MainState& s) { s = withSongInfo(s, length, title, frequency, bitrate, stereo); });
}

// Always reports true; the result carries no information.
bool SkinManager::setStatus(unsigned int status, bool shuffle, bool repeat) {
    update([&](MainState& s) { s = withStatus(s, static_cast<int>(status), shuffle, repeat); });
    return true;
}

void SkinManager::setVolume(unsigned short level) {
    update([&](MainState& s) { s = withVolumeLevel(s, level, at()); });
}

void SkinManager::calcVolX(int x) {
    update([&](MainState& s) { s = withVolumeX(s, x, at()); });
}

void SkinManager::calcPrX(int x) {
    update([&](MainState& s) { s = withProgressX(s, x, at()); });
}

MainState SkinManager::state() const {
    std::lock_guard<std::mutex> hold(lock);
    return state_;
}

void SkinManager::setState(const MainState& s) {
    update([&](MainState& current) { current = s; });
}

void SkinManager::drawMain() { mainwindow::drawMain(sheets_, *graphics_, at()); }

// The copy is taken before progressHold is set, so this frame is drawn from the state as it was.
// The stored state then carries progressDragging into progressHold for later calls. Whatever the
// lambda returns comes back from update as s.
void SkinManager::drawProgresBar(unsigned int seconds) {
    const MainState s = update([&](MainState& current) {
        current.playTime = seconds;
        current.timeShown = true;
        const MainState drawn = current;
        current.progressHold = drawn.progressDragging;
        return drawn;
    });
    mainwindow::drawProgressBar(sheets_, s, seconds, *graphics_, at());
}

void SkinManager::drawNoTime() {
    update([](MainState& s) { s.timeShown = false; });
    mainwindow::drawNoTime(sheets_, *graphics_, at());
}

void SkinManager::drawVolume() { mainwindow::drawVolume(sheets_, state(), *graphics_, at()); }

void SkinManager::drawControl() { mainwindow::drawControl(sheets_, state(), *graphics_, at()); }

void SkinManager::drawEqpl() { mainwindow::drawEqpl(sheets_, state(), *graphics_, at()); }

void SkinManager::drawTitle() {
    const MainState s = update(
        [this](MainState& current) { return current = scrollTitle(current, at().titleGlyphs); });
    mainwindow::drawTitle(sheets_, s, *graphics_, at());
}

// Scrolling the title and storing the time in one update keeps every part below drawn from one
// snapshot. The draw order is the same as in drawTouched, with drawNoTime following
// drawProgressBar.
void SkinManager::drawTick(bool title, unsigned int seconds, bool timeShown) {
    const MainState s = update([&](MainState& current) {
        if (title) current = scrollTitle(current, at().titleGlyphs);
        current.playTime = seconds;
        current.timeShown = timeShown;
        const MainState drawn = current;
        current.progressHold = drawn.progressDragging;
        return drawn;
    });
    if (title) mainwindow::drawTitle(sheets_, s, *graphics_, at());
    mainwindow::drawProgressBar(sheets_, s, seconds, *graphics_, at());
    if (!timeShown) mainwindow::drawNoTime(sheets_, *graphics_, at());
    mainwindow::drawVolume(sheets_, s, *graphics_, at());
    mainwindow::drawControl(sheets_, s, *graphics_, at());
    mainwindow::drawEqpl(sheets_, s, *graphics_, at());
}

// Redraws from the stored state alone: the title does not scroll, and the time is the playTime the
// last tick stored.
void SkinManager::drawTouched() {
    const MainState s = state();
    mainwindow::drawProgressBar(sheets_, s, s.playTime, *graphics_, at());
    if (!s.timeShown) mainwindow::drawNoTime(sheets_, *graphics_, at());
    mainwindow::drawVolume(sheets_, s, *graphics_, at());
    mainwindow::drawControl(sheets_, s, *graphics_, at());
    mainwindow::drawEqpl(sheets_, s, *graphics_, at());
}

TouchAction SkinManager::verifyTimePressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::timePressed(s, x, y, at()); }).action;
}

TouchAction SkinManager::verifyPlaylistButtonPressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::playlistButtonPressed(s, x, y, at()); })
        .action;
}

void SkinManager::setVisMode(VisMode mode) {
    update([&](MainState& s) { s.visMode = mode; });
}

// visArea_ is copied once so the lambda tests one fixed rectangle.
TouchAction SkinManager::verifyVisPressed(unsigned int x, unsigned int y) {
    const VisArea area = visArea_;
    return update([&](MainState& s) {
        // Unsigned like every touch: one at a negative place is far off.
        if (x > 0x7fffffffu || y > 0x7fffffffu ||
            !area.contains(static_cast<int>(x), static_cast<int>(y)))
            return TouchAction{};
        // Inside the area, each tap advances the mode one step and reports CycleVisualization.
        s.visMode = nextVisMode(s.visMode);
        return TouchAction{TouchAction::CycleVisualization};
    });
}

void SkinManager::drawVis(const std::vector<uint8_t>& pixels) {
    blitVis(pixels, sheets_.visColors, visArea_, *graphics_);
}

void SkinManager::drawVisOff() {
    const VisArea& a = visArea_;
    PngImage* main = layout_.classic() ? &sheets_.classic.mainImage : &sheets_.mainImage;
    // Restores the main sheet's pixels under the visualization. The source is the area's offset
    // within the main window, and the destination is its screen position. In the classic layout
    // the classic MAIN sheet is used. Every value is narrowed to unsigned short.
    graphics_->drawImage(main, static_cast<unsigned short>(a.x - layout_.main.x),
                         static_cast<unsigned short>(a.y - layout_.main.y),
                         static_cast<unsigned short>(a.width),
                         static_cast<unsigned short>(a.height), static_cast<unsigned short>(a.x),
                         static_cast<unsigned short>(a.y));
}

TouchAction SkinManager::verifyEqButtonPressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::eqButtonPressed(s, x, y, at()); }).action;
}

bool SkinManager::verifyVolPressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::volumePressed(s, x, y, at()); }).taken;
}

// Only x is passed on, so a drag counts wherever it moves vertically.
bool SkinManager::verifyVolMoved(unsigned int x) {
    return hit([&](const MainState& s) { return hittest::volumeMoved(s, x, at()); }).taken;
}

TouchAction SkinManager::verifyVolReleased(unsigned int x) {
    return hit([&](const MainState& s) { return hittest::volumeReleased(s, x, at()); }).action;
}

bool SkinManager::verifyProgressPressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::progressPressed(s, x, y, at()); }).taken;
}

void SkinManager::verifyProgressMoved(unsigned int x) {
    // hit's result is dropped here; unlike its neighbours, this returns nothing to the caller.
    hit([&](const MainState& s) { return hittest::progressMoved(s, x, at()); });
}

TouchAction SkinManager::verifyProgressReleased(unsigned int x) {
    return hit([&](const MainState& s) { return hittest::progressReleased(s, x, at()); }).action;
}

bool SkinManager::verifyControlPressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::controlPressed(s, x, y, at()); }).taken;
}

bool SkinManager::verifyControlMoved(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::controlMoved(s, x, y, at()); }).taken;
}

TouchAction SkinManager::verifyControlReleased(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::controlReleased(s, x, y, at()); }).action;
}

TouchAction SkinManager::verifyClosePressed(unsigned int x, unsigned int y) {
    return hit([&](const MainState& s) { return hittest::closePressed(s, x, y, at()); }).action;
}
