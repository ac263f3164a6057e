// The visualization area's pure parts: the daemon's bins into bar levels, bars
// and peaks stepped frame by frame, and the area's pixels.
#include "skin/analyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "skin/layout.h"
#include "skin/skinmanager.h"

namespace {

// The daemon's spectrum of a 1 kHz tone of amplitude 16384 (bins 9 to 15).
std::array<int16_t, 256> toneBins() {
    std::array<int16_t, 256> bins{};
    const int16_t values[] = {80, 478, 3202, 3709, 946, 108, 34};
    std::copy(std::begin(values), std::end(values), bins.begin() + 9);
    return bins;
}

TEST(Spectrum, A1kHzToneLightsTheBarOver1kHzOnly) {
    struct Case {
        const char* name;
        VisArea area;
        int litBar;
    };
    // Bars of equal parts of the octaves from 86 Hz: 1 kHz is 3.5 octaves up.
    const Case cases[] = {{"phone, 10 bars", kPhoneVisArea, 4},
                          {"classic, 19 bars", kClassicVisArea, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Analyser a = makeAnalyser(c.area);
        float levels[Analyser::kMaxBars];
        bandLevels(toneBins().data(), 256, a.bars, a.height, levels);
        EXPECT_EQ(std::max_element(levels, levels + a.bars) - levels, c.litBar);
        EXPECT_GT(levels[c.litBar], 12);  // about -2 dB of full scale
        // Its neighbours may show the window's leakage; bars further off nothing.
        for (int bar = 0; bar < a.bars; ++bar) {
            if (std::abs(bar - c.litBar) > 1) {
                EXPECT_EQ(levels[bar], 0) << "bar " << bar;
            }
        }
    }
    // No spectrum (a mono track's chunks are empty) and silence light nothing.
    const Analyser a = makeAnalyser(kPhoneVisArea);
    float levels[Analyser::kMaxBars];
    const std::array<int16_t, 256> silence{};
    for (int count : {0, 256}) {
        bandLevels(count ? silence.data() : toneBins().data(), count, a.bars, a.height, levels);
        EXPECT_TRUE(std::all_of(levels, levels + a.bars, [](float l) { return l == 0; }));
    }
}

TEST(Spectrum, BarsFallAtOnceAndPeaksSlowlyThenFaster) {
    Analyser a = makeAnalyser(kPhoneVisArea);
    float levels[Analyser::kMaxBars] = {};
    levels[0] = 16;
    a = stepAnalyser(a, levels);
    levels[0] = 0;
    struct Step {
        const char* name;
        float level, peak;
    };
    const float fall = Analyser::kBarFall, start = Analyser::kPeakStart,
                growth = Analyser::kPeakGrowth;
    const Step steps[] = {
        {"first frame without data", 16 - fall, 16 - start},
        {"second", 16 - 2 * fall, 16 - start - start * growth},
        {"third", 16 - 3 * fall, 16 - start * (1 + growth + growth * growth)},
    };
    for (const Step& step : steps) {
        a = stepAnalyser(a, levels);
        EXPECT_FLOAT_EQ(a.level[0], step.level) << step.name;
        EXPECT_FLOAT_EQ(a.peak[0], step.peak) << step.name;
    }
    // A new level under the peak leaves it falling; one above pushes it up again.
    levels[0] = 10;
    a = stepAnalyser(a, levels);
    EXPECT_FLOAT_EQ(a.level[0], 16 - 4 * fall);  // the bar was still above it
    EXPECT_LT(a.peak[0], steps[2].peak);
    EXPECT_GT(a.peak[0], a.level[0]);
    levels[0] = 0;
    int frames = 0;
    while (!atRest(a) && frames < 100) {
        a = stepAnalyser(a, levels);
        EXPECT_GE(a.peak[0], a.level[0]);
        ++frames;
    }
    EXPECT_TRUE(atRest(a));
    EXPECT_LT(frames, 30);  // gone within a second at 30 frames a second
}

TEST(Spectrum, PaintsBarsByRowPeaksAndTheGrid) {
    const VisArea area{0, 0, 8, 16};
    Analyser a = makeAnalyser(area);
    ASSERT_EQ(a.bars, 2);
    a.level[0] = 3;
    a.peak[0] = 5;
    const std::vector<uint8_t> pixels = paintAnalyser(a, area);
    auto at = [&](int x, int y) { return pixels[y * area.width + x]; };
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(at(x, 15), kVisAnalyserTop + 15);  // the bottom row: colour 17
        EXPECT_EQ(at(x, 13), kVisAnalyserTop + 13);
        EXPECT_EQ(at(x, 11), kVisPeak);  // 5 rows up
        EXPECT_NE(at(x, 12), kVisPeak);
    }
    // The gap column and the empty bar show the background: dots on the even
    // columns of the odd rows.
    EXPECT_EQ(at(3, 15), kVisBackground);
    EXPECT_EQ(at(4, 15), kVisGrid);
    EXPECT_EQ(at(4, 14), kVisBackground);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kVisPeak), 3);

    // Silence draws the oscilloscope's middle row, all columns but the last.
    const int16_t silence[64] = {};
    const std::vector<uint8_t> scope = paintScope(silence, 64, area);
    for (int x = 0; x < area.width - 1; ++x) EXPECT_EQ(scope[8 * area.width + x], kVisScopeCentre);
    EXPECT_NE(scope[8 * area.width + area.width - 1], kVisScopeCentre);
    const int16_t loud[2] = {32767, -32768};  // beyond the area: its edges, the outer colour
    const std::vector<uint8_t> edges = paintScope(loud, 2, area);
    EXPECT_EQ(edges[15 * area.width + 0], kVisScopeCentre + 4);
}

TEST(Spectrum, ModesCycleAndHaveNames) {
    VisMode mode = VisMode::Analyser;
    const char* names[] = {"oscilloscope", "off", "analyser"};
    for (const char* name : names) {
        mode = nextVisMode(mode);
        EXPECT_STREQ(visModeName(mode), name);
        VisMode read = VisMode::Off;
        EXPECT_TRUE(visModeFromName(name, read));
        EXPECT_EQ(read, mode);
    }
    VisMode untouched = VisMode::Oscilloscope;
    EXPECT_FALSE(visModeFromName("spectrum", untouched));
    EXPECT_EQ(untouched, VisMode::Oscilloscope);
}

}  // namespace

namespace {

TEST(Spectrum, EachLayoutHasItsAreaAndATapThereSwitchesTheMode) {
    struct Case {
        const char* name;
        int width, height;
        VisArea area;
    };
    const Case cases[] = {{"phone", 240, 320, kPhoneVisArea},
                          {"classic", 275, 240, kClassicVisArea}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinManager skin;
        skin.setLayout(layoutForCanvas(c.width, c.height));
        const VisArea& area = skin.visArea();
        EXPECT_EQ(area.x, c.area.x);
        EXPECT_EQ(area.y, c.area.y);
        EXPECT_EQ(area.width, c.area.width);
        EXPECT_EQ(area.height, c.area.height);
        // Its corners take the tap, the pixel beyond does not.
        EXPECT_EQ(skin.verifyVisPressed(area.x, area.y).kind, TouchAction::CycleVisualization);
        EXPECT_EQ(skin.state().visMode, VisMode::Oscilloscope);
        EXPECT_EQ(skin.verifyVisPressed(area.x + area.width - 1, area.y + area.height - 1).kind,
                  TouchAction::CycleVisualization);
        EXPECT_EQ(skin.state().visMode, VisMode::Off);
        EXPECT_FALSE(skin.verifyVisPressed(area.x + area.width, area.y));
        EXPECT_FALSE(skin.verifyVisPressed(area.x, area.y + area.height));
        EXPECT_EQ(skin.state().visMode, VisMode::Off);
    }
}

}  // namespace
