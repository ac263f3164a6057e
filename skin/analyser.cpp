// The visualization area's analyser and oscilloscope; see analyser.h.
#include "skin/analyser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/graphics.h"

namespace {

// Spectrum bins the daemon sends per chunk; bandLevels leaves every bar at 0 when it gets fewer.
constexpr int kBins = 256;
// A full-scale tone gives the daemon's bins about 8191 in all, a quarter of full scale.
constexpr float kFullScale = 32767.0f / 4;
// The level that maps to row 0; 0 dB of kFullScale maps to the full height, so 40 dB span the
// rows.
constexpr float kFloorDb = -40;

}  // namespace

// Cycles Analyser, Oscilloscope, Off, then back to Analyser; Off and any value outside the enum
// fall through to Analyser.
VisMode nextVisMode(VisMode mode) {
    switch (mode) {
        case VisMode::Analyser:
            return VisMode::Oscilloscope;
        case VisMode::Oscilloscope:
            return VisMode::Off;
        case VisMode::Off:
            break;
    }
    return VisMode::Analyser;
}

// Analyser and any value outside the enum get "analyser".
const char* visModeName(VisMode mode) {
    switch (mode) {
        case VisMode::Oscilloscope:
            return "oscilloscope";
        case VisMode::Off:
            return "off";
        case VisMode::Analyser:
            break;
    }
    return "analyser";
}

// Matches against visModeName, so the names stay in step with it; `mode` is untouched when nothing
// matches.
bool visModeFromName(const char* name, VisMode& mode) {
    for (VisMode m : {VisMode::Analyser, VisMode::Oscilloscope, VisMode::Off}) {
        if (std::strcmp(name, visModeName(m)) == 0) {
            mode = m;
            return true;
        }
    }
    return false;
}

Analyser makeAnalyser(const VisArea& area) {
    Analyser a;
    // Each bar takes 4 columns, 3 lit and 1 gap: the classic width 76 gives 19 bars, the phone's
    // 40 gives 10, never more than kMaxBars.
    a.bars = std::clamp(area.width / 4, 0, Analyser::kMaxBars);
    a.height = area.height;
    return a;
}

void bandLevels(const int16_t* bins, int count, int bars, int height, float* levels) {
    // Cleared first, so the early return below leaves every bar at 0.
    for (int i = 0; i < bars; ++i) levels[i] = 0;
    if (count < kBins || bars <= 0) return;
    // Edges in bins above DC: bin n + 1 covers [n, n + 1) of the scale.
    for (int i = 0; i < bars; ++i) {
        // For 10 bars, bar 0 spans 0.5 .. 1.24 of the scale: half of bin 1 and 0.24 of bin 2. The
        // last bar ends at 255.5.
        const double from = std::pow(256.0, static_cast<double>(i) / bars) - 0.5;
        const double to = std::pow(256.0, static_cast<double>(i + 1) / bars) - 0.5;
        double sum = 0;
        // n stops at 254 so that bin n + 1 stays inside the 256 bins.
        for (int n = static_cast<int>(from); n < kBins - 1 && n < to; ++n) {
            const double overlap = std::min<double>(n + 1, to) - std::max<double>(n, from);
            // Negative bins count as 0.
            if (overlap > 0) sum += overlap * std::max<int16_t>(bins[n + 1], 0);
        }
        // A silent band stays at 0, and log10 is never given zero.
        if (sum <= 0) continue;
        const double db = 20 * std::log10(sum / kFullScale * bars / 12);
        // With height 16, -20 dB gives 8 rows; anything below -40 dB clamps to 0 and above 0 dB to
        // 16.
        levels[i] = static_cast<float>(
            std::clamp((db - kFloorDb) / -kFloorDb * height, 0.0, static_cast<double>(height)));
    }
}

Analyser stepAnalyser(Analyser a, const float* levels) {
    for (int i = 0; i < a.bars; ++i) {
        // Example: a bar at 10 with new level 0 drops to 8.7, then 7.4, and so on.
        a.level[i] = std::max(levels[i], a.level[i] - Analyser::kBarFall);
        if (a.level[i] < 0) a.level[i] = 0;
        // A peak reached or pushed up restarts at the slow speed.
        if (a.level[i] >= a.peak[i]) {
            a.peak[i] = a.level[i];
            a.peakSpeed[i] = Analyser::kPeakStart;
        } else {
            // Speeds run 0.05, 0.0625, 0.078 rows and so on; the bar stops the fall.
            a.peak[i] = std::max(a.level[i], a.peak[i] - a.peakSpeed[i]);
            a.peakSpeed[i] *= Analyser::kPeakGrowth;
        }
    }
    return a;
}

bool atRest(const Analyser& a) {
    for (int i = 0; i < a.bars; ++i)
        if (a.level[i] > 0 || a.peak[i] > 0) return false;
    return true;
}

std::vector<uint8_t> paintBackground(const VisArea& area) {
    // Every pixel starts as the background index; width and height must not be negative.
    std::vector<uint8_t> pixels(static_cast<size_t>(area.width * area.height), kVisBackground);
    for (int y = 1; y < area.height; y += 2)
        for (int x = 0; x < area.width; x += 2) pixels[y * area.width + x] = kVisGrid;
    return pixels;
}

std::vector<uint8_t> paintAnalyser(const Analyser& a, const VisArea& area) {
    std::vector<uint8_t> pixels = paintBackground(area);
    const int h = area.height;
    for (int b = 0; b < a.bars; ++b) {
        // Rounded and clamped so that the row loops stay inside the area.
        const int lit = std::clamp(static_cast<int>(std::lround(a.level[b])), 0, h);
        const int peak = std::clamp(static_cast<int>(std::lround(a.peak[b])), 0, h);
        for (int x = 4 * b; x < 4 * b + 3 && x < area.width; ++x) {
            for (int y = h - lit; y < h; ++y)
                pixels[y * area.width + x] =
                    static_cast<uint8_t>(kVisAnalyserTop + y * 16 / std::max(h, 1));
            // peak > 0 keeps the row at h - 1 or above; a full peak marks row 0.
            if (peak > 0) pixels[(h - peak) * area.width + x] = kVisPeak;
        }
    }
    return pixels;
}

std::vector<uint8_t> paintScope(const int16_t* samples, int count, const VisArea& area) {
    std::vector<uint8_t> pixels = paintBackground(area);
    // The last column gets no dot.
    const int points = area.width - 1;
    const int h = area.height, middle = h / 2;
    if (count <= 0 || points <= 0) return pixels;
    for (int x = 0; x < points; ++x) {
        // Samples are spread evenly over the columns. With count 512 and width 76 (75 points),
        // column 74 reads sample 505. The long keeps the product from overflowing.
        const int16_t v = samples[static_cast<long>(x) * count / points];
        const int y =
            std::clamp(middle + static_cast<int>(std::lround(h * (v / 32768.0))), 0, h - 1);
        // The middle row, then two rows per colour outwards, on a 16-row scale.
        const int distance = std::abs(y - middle) * 16 / std::max(h, 1);
        pixels[y * area.width + x] =
            static_cast<uint8_t>(kVisScopeCentre + std::min((distance + 1) / 2, 4));
    }
    return pixels;
}

void blitVis(const std::vector<uint8_t>& pixels, const VisColors& colours, const VisArea& area,
             Graphics& g) {
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            // The modulo keeps any index inside the colour table.
            const VisColor& c = colours[pixels[y * area.width + x] % kVisColorCount];
            // One 1x1 fill per pixel, at the area's screen offset.
            g.fillRect(static_cast<unsigned short>(area.x + x),
                       static_cast<unsigned short>(area.y + y), 1, 1, c.red, c.green, c.blue);
        }
    }
}
