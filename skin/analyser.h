// The main window's visualization area: where it is, the spectrum analyser's
// bars and falling peaks as a plain value stepped once per frame, and the
// area's pixels as colour indices of the skin's VISCOLOR.TXT (skin/viscolor.h).
//
//   VisArea area = kPhoneVisArea;                       // or kClassicVisArea
//   Analyser a = makeAnalyser(area);
//   float levels[Analyser::kMaxBars];
//   bandLevels(chunk.values, chunk.size, a.bars, area.height, levels);
//   a = stepAnalyser(a, levels);                        // each frame, new data or not
//   std::vector<uint8_t> pixels = paintAnalyser(a, area);   // width x height indices
//   blitVis(pixels, colours, area, g);                  // under the frame lock
//
// Everything but blitVis is pure, for any thread and for tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "skin/viscolor.h"

class Graphics;

// A screen rectangle.
struct VisArea {
    int x, y, width, height;
    bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// The classic main window's place for it, and ours in the phone layout: the
// black panel left of the time display, below the play indicator, which no
// control uses.
inline constexpr VisArea kClassicVisArea{24, 43, 76, 16};
inline constexpr VisArea kPhoneVisArea{3, 39, 40, 16};

// What a tap on the area switches through, in this order; remembered in the
// settings by name ("analyser", "oscilloscope", "off").
enum class VisMode { Analyser = 0, Oscilloscope = 1, Off = 2 };
VisMode nextVisMode(VisMode mode);
const char* visModeName(VisMode mode);
// False for a name that is none of the three.
bool visModeFromName(const char* name, VisMode& mode);

struct Analyser {
    static constexpr int kMaxBars = 64;
    // How fast things fall, in rows per frame: a bar at once by kBarFall; a
    // peak slowly at first, kPeakStart, its speed growing by kPeakGrowth each
    // frame. At 30 frames a second a bar falls 16 rows in 0.4 s, a peak in 0.7 s.
    static constexpr float kBarFall = 1.3f;
    static constexpr float kPeakStart = 0.05f;
    static constexpr float kPeakGrowth = 1.25f;

    int bars = 0;  // 3 columns wide and 1 apart: bar b on columns 4b .. 4b + 2
    int height = 0;
    std::array<float, kMaxBars> level{};  // rows lit, 0 .. height
    std::array<float, kMaxBars> peak{};
    std::array<float, kMaxBars> peakSpeed{};
};

Analyser makeAnalyser(const VisArea& area);
// The bars' levels in rows (0 .. height) from the daemon's spectrum (256 linear
// bins of 86.13 Hz from DC): bar i sums the bins between 256^(i/bars) and
// 256^((i+1)/bars), equal parts of the octaves from 86 Hz to 22 kHz, and maps
// -40 .. 0 dB of full scale onto the rows. Fewer bins than 256 (none) give 0.
void bandLevels(const int16_t* bins, int count, int bars, int height, float* levels);
// One frame on: a bar rises to its level at once and falls kBarFall at most;
// a peak is pushed up by its bar, else falls ever faster, never below the bar.
Analyser stepAnalyser(Analyser a, const float* levels);
// Nothing lit and nothing falling: the next frame would be the same.
bool atRest(const Analyser& a);

// The area's pixels, row by row, as VISCOLOR indices. The background is
// colour 0 with dots of colour 1 on the even columns of the odd rows.
std::vector<uint8_t> paintBackground(const VisArea& area);
// Bars coloured by row (the top row colour 2, the bottom 17), peaks one row
// of colour 23; no peak at the bottom.
std::vector<uint8_t> paintAnalyser(const Analyser& a, const VisArea& area);
// One dot per column but the last, sample i * count / (width - 1) of `samples`
// (half scale reaching the edges), coloured by distance from the middle row.
std::vector<uint8_t> paintScope(const int16_t* samples, int count, const VisArea& area);

// Draws the pixels in the colours at the area's place.
void blitVis(const std::vector<uint8_t>& pixels, const VisColors& colours, const VisArea& area,
             Graphics& g);
