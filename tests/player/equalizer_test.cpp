// The equalizer's values as our client keeps them: the keys behind the sliders, the
// text sent for a gain (validated and clamped by us), what a value read back means,
// the throttle of a dragged slider (time given, never waited for), and the presets.
#include "player/equalizer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "player/eqpresets.h"

namespace {

TEST(Equalizer, SendsEveryGainAsAPlainDecimalWithinTheDaemonsRange) {
    const struct {
        const char* name;
        double gain;
        const char* text;
    } cases[] = {
        {"zero", 0.0, "0.0"},
        {"negative zero", -0.01, "0.0"},
        {"a tenth is kept", -12.5, "-12.5"},
        {"rounded to tenths", 7.96, "8.0"},
        {"the top", 20.0, "20.0"},
        {"above the top", 20.4, "20.0"},
        {"far below the bottom", -1e9, "-20.0"},
        {"not a number", std::nan(""), "0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(equalizer::gainText(c.gain), c.text) << c.name;
}

TEST(Equalizer, ReadsValuesAsTheDaemonWouldApplyThem) {
    const struct {
        const char* name;
        const char* text;
        double gain;
    } cases[] = {
        {"plain", "12.5", 12.5},      {"a unit after the number", "12.5dB", 12.5},
        {"exponent form", "1e1", 10}, {"a word", "abc", 0},
        {"clamped up", "-99", -20},   {"clamped down", "50", 20},
    };
    for (const auto& c : cases) EXPECT_EQ(equalizer::gainFromText(c.text), c.gain) << c.name;
}

TEST(Equalizer, KnowsTheKeysOfTheSlidersAndTheChain) {
    EXPECT_EQ(equalizer::sliderKey(0), "equalizer.preamp");
    EXPECT_EQ(equalizer::sliderKey(1), "equalizer.legacy0");
    EXPECT_EQ(equalizer::sliderKey(10), "equalizer.legacy9");
    EXPECT_EQ(equalizer::sliderOfKey("equalizer.legacy9"), 10);
    EXPECT_EQ(equalizer::sliderOfKey("equalizer.gain09"), -1);

    EqualizerValues eq;
    EXPECT_TRUE(applyEqualizerChange(eq, "equalizer.legacy4", "-3.2"));
    EXPECT_EQ(eq.gains[5], -3.2);
    EXPECT_TRUE(applyEqualizerChange(eq, "effect.order.1", "equalizer"));
    EXPECT_TRUE(applyEqualizerChange(eq, "effect.order.0", "visualization"));
    EXPECT_EQ(eq.chain, (std::vector<std::string>{"visualization", "equalizer"}));
    EXPECT_TRUE(eq.inChain());
    EXPECT_TRUE(applyEqualizerChange(eq, "effect.order.1", ""));
    EXPECT_FALSE(eq.inChain());
    EXPECT_FALSE(eq.hasSwitch);
    EXPECT_TRUE(applyEqualizerChange(eq, "equalizer.enabled", "1"));
    EXPECT_TRUE(eq.hasSwitch && eq.enabled);
    EXPECT_FALSE(applyEqualizerChange(eq, "playlist.repeat_all", "1"));
    EXPECT_FALSE(applyEqualizerChange(eq, "effect.order.x", "equalizer"));
}

TEST(Equalizer, ThrottlesADraggedSliderAndAlwaysSendsItsLastValue) {
    using std::chrono::milliseconds;
    const WriteThrottle::Clock::time_point t0{};
    WriteThrottle throttle;
    struct Offer {
        int ms, slider;
        double gain;
        bool now;  // sent at once
    };
    const Offer offers[] = {
        {0, 1, 1.0, true},    // the first value goes out at once
        {30, 1, 2.0, false},  // too early: waits
        {60, 1, 3.0, false},  // replaces the waiting value
        {60, 2, 5.0, true},   // another slider has its own gap
        {100, 1, 4.0, true},  // the gap has passed
        {150, 1, 6.0, false},
    };
    for (const Offer& o : offers)
        EXPECT_EQ(throttle.offer(o.slider, o.gain, t0 + milliseconds(o.ms)), o.now)
            << o.ms << " ms, slider " << o.slider;
    EXPECT_TRUE(throttle.waiting());
    EXPECT_TRUE(throttle.due(t0 + milliseconds(199)).empty());
    using Due = std::vector<std::pair<int, double>>;
    EXPECT_EQ(throttle.due(t0 + milliseconds(200)), (Due{{1, 6.0}}));
    EXPECT_FALSE(throttle.waiting());
    EXPECT_TRUE(throttle.due(t0 + milliseconds(900)).empty());
    // Sending a waiting value counts: the next offer keeps its gap from it.
    EXPECT_FALSE(throttle.offer(1, 7.0, t0 + milliseconds(250)));
}

}  // namespace

namespace {

TEST(EqualizerPresets, ReadsTheirFileSkippingWhatItCannotUse) {
    const std::string text =
        "# comment\n"
        "\n"
        "mine = 1 2 3 4 5 6 7 8 9 10 11\n"
        "loud = 99 0 0 0 0 0 0 0 0 0 -99\n"    // clamped to the range
        "short = 1 2 3\n"                      // too few values
        "long = 1 2 3 4 5 6 7 8 9 10 11 12\n"  // too many
        "words = a b c d e f g h i j k\n"      // not numbers
        "= 0 0 0 0 0 0 0 0 0 0 0\n"            // no name
        "mine = 0 0 0 0 0 0 0 0 0 0 0\n";      // a later line of the same name wins
    const std::vector<EqPreset> read = parsePresets(text);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "LOUD");
    EXPECT_EQ(read[0].gains[0], 20.0);
    EXPECT_EQ(read[0].gains[10], -20.0);
    EXPECT_EQ(read[1], (EqPreset{"MINE", {}}));
    // What is written reads back the same.
    EXPECT_EQ(parsePresets(formatPresets(builtinPresets())), builtinPresets());
}

TEST(EqualizerPresets, SaveAsTakesTheFirstFreeNameAndKeepsTheFile) {
    std::vector<EqPreset> mine = {{"SAVED 1", {}}, {"SAVED 3", {}}};
    std::array<double, equalizer::kSliders> gains{};
    gains[4] = -6.4;
    const EqPreset saved = newPreset(mine, gains);
    EXPECT_EQ(saved.name, "SAVED 2");
    mine.push_back(saved);

    char dir[] = "/tmp/eqpresets-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = presetsFilePath(std::string(dir) + "/brelko/brelko.conf");
    EXPECT_EQ(path, std::string(dir) + "/brelko/eqpresets");
    EXPECT_TRUE(loadPresets(path).empty());
    EXPECT_EQ(savePresets(path, mine), "");
    EXPECT_EQ(loadPresets(path), mine);
    std::filesystem::remove_all(dir);
}

TEST(EqualizerPresets, BuiltInOnesStayWithinTheRangeAndFitTheMenu) {
    for (const EqPreset& preset : builtinPresets()) {
        EXPECT_LE(preset.name.size(), 11u) << preset.name;
        for (double gain : preset.gains)
            EXPECT_LE(std::abs(gain), equalizer::kLimit) << preset.name;
    }
    EXPECT_EQ(builtinPresets().front(), (EqPreset{"FLAT", {}}));
}

}  // namespace
