// The equalizer panel's pure parts: where its controls stand in both fits, what a
// touch on it means (down to the configuration key and text our client sends), the
// slider and graph mapping, and the response curve.
#include "skin/eqpanel.h"

#include <gtest/gtest.h>

#include "player/equalizer.h"

namespace {

using eqpanel::kPhonePlace;

TEST(EqPanel, TouchesMeanTheKeyAndTextSent) {
    // A touch on the phone layout and what it should mean. key and text are compared only when the
    // kind is Gain.
    struct Case {
        const char* name;
        int x, y;
        EqTouch::Kind kind;
        const char* key;   // for a gain
        const char* text;  // for a gain
    };
    const int top = kPhonePlace.y + 38;  // the sliders' top row on screen
    // The expected gains drop 0.8 per row from the fifth row below top: top+31 is 26 rows below,
    // and 20 - 26 * 0.8 = -0.8. Rows above the fifth stay at 20, and top+62 stays at -20. Bands
    // sit 16 columns apart from x 78 and are 14 wide, so 78 + 14 falls in a gap and 78 + 16 * 9 +
    // 13 is the last column of the tenth band.
    const Case cases[] = {
        {"preamp, the thumb's top row", 26, top, EqTouch::Gain, "equalizer.preamp", "20.0"},
        {"preamp, its middle", 26, top + 30, EqTouch::Gain, "equalizer.preamp", "0.0"},
        {"preamp, one row lower", 26, top + 31, EqTouch::Gain, "equalizer.preamp", "-0.8"},
        {"first band, bottom row", 78, top + 62, EqTouch::Gain, "equalizer.legacy0", "-20.0"},
        {"band at 1 kHz", 78 + 16 * 4 + 13, top + 10, EqTouch::Gain, "equalizer.legacy4", "16.0"},
        {"last band fits the screen", 78 + 16 * 9 + 13, top + 40, EqTouch::Gain,
         "equalizer.legacy9", "-8.0"},
        {"the gap between bands", 78 + 14, top + 20, EqTouch::Taken, nullptr, nullptr},
        {"ON", 20, kPhonePlace.y + 22, EqTouch::Taken, nullptr, nullptr},
        {"the title row", 100, kPhonePlace.y + 3, EqTouch::Taken, nullptr, nullptr},
        {"below the panel", 100, kPhonePlace.y + eqpanel::kHeight, EqTouch::None, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel for each case, shown so that it takes touches.
        EqPanel panel(nullptr);
        panel.setShown(true);
        const EqTouch touch = panel.press(c.x, c.y);
        EXPECT_EQ(touch.kind, c.kind);
        if (c.kind != EqTouch::Gain) continue;
        EXPECT_EQ(equalizer::sliderKey(touch.slider), c.key);
        EXPECT_EQ(equalizer::gainText(touch.gain), c.text);
    }
}

TEST(EqPanel, ADragKeepsTheFingersValueAndReleasesTheButtons) {
    EqPanel panel(nullptr);
    EXPECT_EQ(panel.press(26, 160).kind, EqTouch::None) << "hidden, it takes nothing";
    panel.setShown(true);
    const eqpanel::Rect band = eqpanel::slider(kPhonePlace, 3);
    // Row 30 of a slider is its middle, gain 0, as in the preamp case above.
    EXPECT_EQ(panel.press(band.x + 2, band.y + 30).gain, 0.0);
    // The daemon's older value does not move the slider under the finger.
    panel.setValues(false, {0, 0, 0, -5});
    // The press tied the finger to slider 3. 50 rows above its top is past the thumb's travel, so
    // the gain clamps to 20.
    EqTouch moved = panel.move(band.x + 40, band.y - 50);  // far off: kept on the slider
    EXPECT_EQ(moved.kind, EqTouch::Gain);
    EXPECT_EQ(moved.slider, 3);
    EXPECT_EQ(moved.gain, 20.0);
    // The gain is already 20, so this move changes nothing.
    EXPECT_EQ(panel.move(band.x, band.y - 60).kind, EqTouch::Taken) << "no change, nothing to send";
    // The release reports the held slider's gain again, even though the last move did not.
    const EqTouch released = panel.release(band.x, band.y - 60);
    EXPECT_EQ(released.kind, EqTouch::Gain);
    EXPECT_EQ(released.gain, 20.0);

    const eqpanel::Rect on = eqpanel::onButton(kPhonePlace);
    panel.press(on.x + 1, on.y + 1);
    // Released inside the ON button it was pressed in, so it counts as a switch.
    const EqTouch switched = panel.release(on.x + 2, on.y + 2);
    EXPECT_EQ(switched.kind, EqTouch::Switch);
    EXPECT_TRUE(switched.on);
    panel.press(on.x + 1, on.y + 1);
    EXPECT_EQ(panel.release(on.x + 1, on.y + 40).kind, EqTouch::Taken) << "slid off ON";
    const eqpanel::Rect presets = eqpanel::presetsButton(kPhonePlace);
    panel.press(presets.x + 1, presets.y + 1);
    EXPECT_EQ(panel.release(presets.x + 1, presets.y + 1).kind, EqTouch::Presets);
}

TEST(EqPanel, KeepsTheClassicPositionsAndFitsThePhone) {
    // The classic fit at the origin, whose rectangles give the classic positions.
    const eqpanel::Place classic{0, 0, false};
    const struct {
        const char* name;
        eqpanel::Rect got, want;
    } cases[] = {
        {"ON", eqpanel::onButton(classic), {14, 18, 25, 12}},
        {"preamp", eqpanel::slider(classic, 0), {21, 38, 14, 63}},
        {"classic last band", eqpanel::slider(classic, 10), {240, 38, 14, 63}},
        {"classic graph", eqpanel::graph(classic), {86, 17, 113, 19}},
        {"classic presets", eqpanel::presetsButton(classic), {217, 18, 44, 12}},
        {"phone ON", eqpanel::onButton(kPhonePlace), {14, 134, 25, 12}},
        {"phone AUTO", eqpanel::autoButton(kPhonePlace), {40, 134, 32, 12}},
        {"phone preamp", eqpanel::slider(kPhonePlace, 0), {21, 154, 14, 63}},
        {"phone last band", eqpanel::slider(kPhonePlace, 10), {222, 154, 14, 63}},
        {"phone graph", eqpanel::graph(kPhonePlace), {78, 133, 113, 19}},
        {"phone presets", eqpanel::presetsButton(kPhonePlace), {196, 134, 44, 12}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got.x, c.want.x) << c.name;
        EXPECT_EQ(c.got.y, c.want.y) << c.name;
        EXPECT_EQ(c.got.w, c.want.w) << c.name;
        EXPECT_EQ(c.got.h, c.want.h) << c.name;
    }
    // The 44-wide presets button must end within 240 columns: 196 + 44 = 240.
    EXPECT_LE(eqpanel::presetsButton(kPhonePlace).x + 44, 240);
}

TEST(EqPanel, MapsGainsOntoThumbFramesAndGraphRows) {
    // Expected thumb top, frame and graph rows. Gains beyond -20..20 clamp, so -99 gives the same
    // as -20.
    const struct {
        double gain;
        int thumbTop, frame, curveRow, preampRow;
    } cases[] = {
        {20, 0, 27, 0, 18},  {10, 13, 20, 5, 14}, {0, 25, 14, 9, 9},
        {-20, 50, 0, 18, 0}, {-99, 50, 0, 18, 0},  // beyond the range: at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        // Gain 10 gives thumb top 13, between 0 for gain 20 and 25 for gain 0.
        EXPECT_EQ(eqpanel::thumbTop(c.gain), c.thumbTop);
        EXPECT_EQ(eqpanel::frameOf(c.gain), c.frame);
        EXPECT_EQ(eqpanel::curveRow(c.gain), c.curveRow);
        EXPECT_EQ(eqpanel::preampRow(c.gain), c.preampRow);
    }
    // Every thumb position maps back onto itself.
    for (int t = 0; t <= eqpanel::kThumbTravel; ++t)
        EXPECT_EQ(eqpanel::thumbTop(eqpanel::gainAt(0, t + 5)), t);
}

TEST(EqPanel, TheCurvePassesThroughEveryBandSmoothly) {
    // With all gains at zero, every column of the curve sits on row 9, the row curveRow gives for
    // 0.
    std::array<double, eqpanel::kSliders> gains{};
    for (int row : eqpanel::curve(gains)) EXPECT_EQ(row, 9);
    // Index 0 is not one of the ten band points; band k is gains[k + 1]. The bands run from -20 up
    // to 20 and back.
    gains = {0, -20, -10, 0, 10, 20, 10, 0, -10, -20, 5};
    const auto rows = eqpanel::curve(gains);
    // Band k's point is column 2 + 12 * k, and the curve must sit exactly on that band's row
    // there. The rising check that follows covers band 0 at column 2 to band 4 at column 50, where
    // a smaller row is higher.
    for (int band = 0; band < 10; ++band)
        EXPECT_EQ(rows[2 + 12 * band], eqpanel::curveRow(gains[band + 1])) << "band " << band;
    // Rising from band 0 to band 4, it never falls between them.
    for (int x = 3; x <= 50; ++x) EXPECT_LE(rows[x], rows[x - 1]) << "column " << x;
}

}  // namespace
