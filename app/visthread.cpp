// The visualization thread; see visthread.h.
#include "app/visthread.h"

#include <utility>

#include "config/log.h"
#include "config/settings.h"

namespace {

// A trace with no new chunk for this many frames is wiped to the background.
constexpr int kScopeHold = 5;

}  // namespace

VisThread::VisThread(Screen& screen, SkinManager& skin, Config config)
    : screen(screen),
      skin(skin),
      config(std::move(config)),
      rememberedMode(this->config.remembered),
      analyser(makeAnalyser(skin.visArea())) {}

VisThread::~VisThread() { stop(); }

int VisThread::start() {
    if (running) return 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        stopRequested = false;
    }
    // Whatever was drawn over the area while stopped is redrawn at the first chance.
    drawnAtRest = scopeShown = offShown = false;
    try {
        worker = std::thread(&VisThread::run, this);
    } catch (const std::system_error& e) {
        return e.code().value();
    }
    running = true;
    return 0;
}

void VisThread::stop() {
    if (!worker.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(lock);
        stopRequested = true;
    }
    wake.notify_one();
    worker.join();
    running = false;
    // Hidden, the daemon is to make nothing for us: the id goes.
    channel.close();
}

void VisThread::run() {
    std::unique_lock<std::mutex> hold(lock);
    auto next = std::chrono::steady_clock::now();
    while (!stopRequested) {
        hold.unlock();
        frame();
        hold.lock();
        next += kPeriod;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;  // late frames are not made up for
        wake.wait_until(hold, next, [this] { return stopRequested; });
    }
}

void VisThread::remember(VisMode mode) {
    if (mode == rememberedMode) return;
    rememberedMode = mode;
    if (config.settingsFile.empty()) return;
    const std::string why = storeSetting(config.settingsFile, "visualization", visModeName(mode));
    if (!why.empty()) logErr("brelko: cannot remember the visualization mode: %s\n", why.c_str());
}

void VisThread::frame() {
    const MainState state = skin.state();
    const VisMode mode = state.visMode;
    remember(mode);

    if (mode == VisMode::Off) {
        channel.close();
        if (!offShown) screen.drawAndPresent([this] { skin.drawVisOff(); });
        offShown = true;
        drawnAtRest = scopeShown = false;
        return;
    }
    if (offShown) {  // back on: the area is ours again
        offShown = false;
        analyser = makeAnalyser(skin.visArea());
    }

    const VisType wanted = mode == VisMode::Analyser ? VisType::Spectrum : VisType::Pcm;
    if (channel.isOpen() && channelType != wanted) channel.close();
    bool fresh = false;
    // Paused, stopped or without the daemon: nothing is read.
    if (state.status == 1) {
        const auto now = std::chrono::steady_clock::now();
        if (!channel.isOpen() && now >= nextAttempt) {
            channelType = wanted;
            if (!channel.open(config.daemonAddress, wanted, config.timeoutMs).error.empty())
                nextAttempt = now + kRetry;
        }
        if (channel.isOpen()) {
            const VisRead got = channel.readLatest(chunk);
            if (got == VisRead::Gone) {
                channel.close();
                nextAttempt = now + kRetry;
            }
            fresh = got == VisRead::Chunk;
        }
    }

    const VisArea area = skin.visArea();
    if (mode == VisMode::Analyser) {
        float levels[Analyser::kMaxBars];
        // A frame without a new chunk has nothing to hold the bars up: they fall.
        bandLevels(chunk.values, fresh ? chunk.size : 0, analyser.bars, analyser.height, levels);
        analyser = stepAnalyser(analyser, levels);
        const bool rest = atRest(analyser);
        if (rest && drawnAtRest) return;
        const std::vector<uint8_t> pixels = paintAnalyser(analyser, area);
        screen.drawAndPresent([&] { skin.drawVis(pixels); });
        drawnAtRest = rest;
        return;
    }

    // The oscilloscope: the left channel, the first half of a stereo chunk.
    if (fresh && chunk.size > 0) {
        const std::vector<uint8_t> pixels = paintScope(chunk.values, chunk.size / 2, area);
        screen.drawAndPresent([&] { skin.drawVis(pixels); });
        scopeShown = true;
        framesWithoutData = 0;
        return;
    }
    if (++framesWithoutData < kScopeHold || (!scopeShown && drawnAtRest)) return;
    const std::vector<uint8_t> pixels = paintBackground(area);
    screen.drawAndPresent([&] { skin.drawVis(pixels); });
    scopeShown = false;
    drawnAtRest = true;
}
