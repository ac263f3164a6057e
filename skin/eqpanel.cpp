// The equalizer panel's layout, mapping and drawing; see eqpanel.h.
#include "skin/eqpanel.h"

#include <algorithm>
#include <cmath>

#include "display/graphics.h"
#include "display/pngimage.h"

namespace eqpanel {

namespace {

// Sprites of EQMAIN.
constexpr int kOnX = 10, kOnPressedX = 128, kOnLitOffset = 59, kButtonRow = 119;
constexpr int kAutoX = 35;
constexpr int kOnWidth = 25, kAutoWidth = 33, kButtonHeight = 12;
constexpr int kPresetsX = 224, kPresetsY = 164, kPresetsPressedY = 176, kPresetsWidth = 44;
constexpr int kThumbY = 164, kThumbPressedY = 176;
// The slider background frames are laid out in rows of 14, as the source positions in drawAll
// show.
constexpr int kFrames = 28;
constexpr int kGraphY = 294, kLineColoursX = 115, kPreampLineY = 314;
// Classic positions in the window.
constexpr int kClassicBandLeft = 78, kClassicBandPitch = 18;
constexpr int kTitleHeight = 14;
// The phone fit.
constexpr int kPhoneWidth = 240;
// Band strips are 16 pixels apart on the phone and 18 in the classic window. Band 2 starts at 78 +
// 32 = 110 on the phone and at 78 + 36 = 114 in the classic window.
constexpr int kPhoneBandPitch = 16;

// `band` counts the equalizer bands from 0 and excludes the preamp.
int bandLeft(const Place& p, int band) {
    return kClassicBandLeft + band * (p.phone ? kPhoneBandPitch : kClassicBandPitch);
}

}  // namespace

Rect onButton(const Place& p) { return {p.x + 14, p.y + 18, kOnWidth, kButtonHeight}; }
// The hit rectangle is one pixel narrower than kAutoWidth, matching the sprite drawAll puts from
// kAutoX + 1.
Rect autoButton(const Place& p) { return {p.x + 40, p.y + 18, kAutoWidth - 1, kButtonHeight}; }
Rect presetsButton(const Place& p) {
    return {p.x + (p.phone ? 196 : 217), p.y + 18, kPresetsWidth, kButtonHeight};
}
Rect graph(const Place& p) {
    return {p.x + (p.phone ? 78 : 86), p.y + 17, kGraphWidth, kGraphHeight};
}
// Index 0 is the preamp slider at x 21; index i from 1 upwards is band i - 1.
Rect slider(const Place& p, int index) {
    const int left = index <= 0 ? 21 : bandLeft(p, index - 1);
    return {p.x + left, p.y + 38, kSliderWidth, kSliderHeight};
}
Rect area(const Place& p) { return {p.x, p.y, p.phone ? kPhoneWidth : kWidthClassic, kHeight}; }

// Entries fill columns of kMenuRows rows, each 81 by 11 pixels. Entry kMenuRows starts the second
// column, 81 pixels to the right of entry 0.
Rect menuRow(const Place& p, int entry) {
    const int left = p.phone ? 78 : 86;
    return {p.x + left + 81 * (entry / kMenuRows), p.y + 37 + 11 * (entry % kMenuRows), 81, 11};
}

// +kLimit maps to offset 0 (the top), -kLimit to kThumbTravel, and 0 dB to the middle. A
// non-finite gain is drawn as 0.
int thumbTop(double gain) {
    const double g = std::clamp(std::isfinite(gain) ? gain : 0.0, -kLimit, kLimit);
    return static_cast<int>(std::lround((kLimit - g) * kThumbTravel / (2 * kLimit)));
}

// `y` is the touch row. Subtracting half the thumb puts the thumb's centre under the finger, and
// the clamp pins touches beyond either end to the limits. Offset 0 gives +kLimit.
double gainAt(int top, int y) {
    const int offset = std::clamp(y - top - kThumbSize / 2, 0, kThumbTravel);
    // One division, so that each position is the nearest double to its decimal.
    return (kThumbTravel / 2 - offset) * 2 * kLimit / kThumbTravel;
}

// -kLimit maps to frame 0 and +kLimit to frame kFrames - 1 = 27. A gain of 0 gives lround(13.5) =
// 14, since lround rounds halves away from zero.
int frameOf(double gain) {
    const double g = std::clamp(std::isfinite(gain) ? gain : 0.0, -kLimit, kLimit);
    return static_cast<int>(std::lround((g + kLimit) * (kFrames - 1) / (2 * kLimit)));
}

// A gain of 0 gives row 9, +kLimit gives row 0 and -kLimit gives row 18. The result is clamped
// inside the graph.
int curveRow(double gain) {
    const long row = std::lround(9 - gain * 9 / kLimit);
    return static_cast<int>(std::clamp(row, 0L, static_cast<long>(kGraphHeight - 1)));
}

// The sign is flipped, so a positive preamp gain moves the preamp line down the graph.
int preampRow(double gain) { return curveRow(-gain); }

// The knots are the bands only: knot i at x = 2 + 12i carries gains[i + 1], and the preamp at
// gains[0] is left out.
std::array<int, kGraphWidth> curve(const std::array<double, kSliders>& gains) {
    // A natural cubic spline through (2 + 12i, row of band i): second derivatives
    // from the tridiagonal system (equal spacing), zero at both ends.
    constexpr int n = kSliders - 1;
    constexpr double h = 12;
    double y[n], m[n] = {}, c[n] = {}, d[n] = {};
    for (int i = 0; i < n; ++i) y[i] = 9 - std::clamp(gains[i + 1], -kLimit, kLimit) * 9 / kLimit;
    // This is the forward sweep of the Thomas algorithm over the interior knots, for m[i-1] + 4
    // m[i] + m[i+1] = 6 (y[i+1] - 2 y[i] + y[i-1]) / h². The end terms drop out because m[0] and
    // m[n-1] are zero.
    for (int i = 1; i < n - 1; ++i) {
        const double rhs = 6 * (y[i + 1] - 2 * y[i] + y[i - 1]) / (h * h);
        const double denom = 4 - (i > 1 ? c[i - 1] : 0);
        c[i] = 1 / denom;
        d[i] = (rhs - (i > 1 ? d[i - 1] : 0)) / denom;
    }
    // Back substitution fills m[1] to m[n-2]. m[0] and m[n-1] stay at the zero they were
    // initialised with, which makes the spline natural.
    for (int i = n - 2; i >= 1; --i) m[i] = d[i] - c[i] * m[i + 1];
    std::array<int, kGraphWidth> rows{};
    for (int x = 0; x < kGraphWidth; ++x) {
        // Columns left of x = 2 or right of the last knot are clamped to the end knots, so the
        // curve runs flat there. At x = 26, at = 2 and t = 0, so the column takes y[2] exactly.
        const double at = std::clamp((x - 2) / h, 0.0, n - 1.0);
        // The segment index is capped at n - 2, so the last knot is reached as t = h of the final
        // segment rather than starting a segment of its own.
        const int i = std::min(static_cast<int>(at), n - 2);
        const double t = (at - i) * h, u = h - t;
        // At a band the curve is the band's own row, free of rounding on the way.
        const double v = t == 0   ? y[i]
                         : t == h ? y[i + 1]
                                  : (m[i] * u * u * u + m[i + 1] * t * t * t) / (6 * h) +
                                        (y[i] / h - m[i] * h / 6) * u +
                                        (y[i + 1] / h - m[i + 1] * h / 6) * t;
        rows[x] =
            static_cast<int>(std::clamp(std::lround(v), 0L, static_cast<long>(kGraphHeight - 1)));
    }
    return rows;
}

}  // namespace eqpanel

using namespace eqpanel;

// Each setter changes state under the lock and sets `dirty`; draw repaints only while `dirty` is
// set.
void EqPanel::setPlace(const Place& where) {
    std::lock_guard<std::mutex> hold(lock);
    place = where;
    dirty = true;
}

Place EqPanel::where() const {
    std::lock_guard<std::mutex> hold(lock);
    return place;
}

void EqPanel::useSheet(PngImage* image) {
    std::lock_guard<std::mutex> hold(lock);
    sheet = image;
    dirty = true;
}

void EqPanel::setShown(bool show) {
    std::lock_guard<std::mutex> hold(lock);
    // Only a hidden-to-shown change forces a repaint, and hiding also closes the menu.
    if (show && !shown_) dirty = true;
    if (!show) menu.clear();
    shown_ = show;
}

bool EqPanel::shown() const {
    std::lock_guard<std::mutex> hold(lock);
    return shown_;
}

void EqPanel::setValues(bool enabled, const std::array<double, kSliders>& values) {
    std::lock_guard<std::mutex> hold(lock);
    std::array<double, kSliders> next = values;
    // While a finger holds a slider, that slider keeps the panel's own gain, so outside updates
    // cannot make the thumb jump under the finger.
    if (held >= 0) next[held] = gains[held];
    // Identical values leave `dirty` untouched, so repeated updates cost no redraw.
    if (enabled == on && next == gains) return;
    on = enabled;
    gains = next;
    dirty = true;
}

bool EqPanel::takes(int x, int y) const {
    std::lock_guard<std::mutex> hold(lock);
    return shown_ && area(place).contains(x, y);
}

void EqPanel::openMenu(std::vector<std::string> entries) {
    std::lock_guard<std::mutex> hold(lock);
    // Entries beyond kMenuEntries are dropped, because drawMenu sizes its box for kMenuEntries
    // rows.
    if (entries.size() > static_cast<size_t>(kMenuEntries)) entries.resize(kMenuEntries);
    menu = std::move(entries);
    dirty = true;
}

bool EqPanel::menuOpen() const {
    std::lock_guard<std::mutex> hold(lock);
    return !menu.empty();
}

// A hidden panel or a touch outside it yields an empty EqTouch. With the menu open, the touch is
// only recorded here and resolved on release.
EqTouch EqPanel::press(int x, int y) {
    std::lock_guard<std::mutex> hold(lock);
    if (!shown_ || !area(place).contains(x, y)) return {};
    EqTouch touch{EqTouch::Taken};
    if (!menu.empty()) {
        menuTouched = true;  // the menu takes the whole touch
        return touch;
    }
    if (onButton(place).contains(x, y)) {
        onHeld = true;
    } else if (presetsButton(place).contains(x, y)) {
        presetsHeld = true;
    } else {
        // A press on a slider takes hold of it and sets and reports its gain at once, without
        // waiting for a move.
        for (int i = 0; i < kSliders; ++i) {
            const Rect r = slider(place, i);
            if (!r.contains(x, y)) continue;
            held = i;
            gains[i] = gainAt(r.y, y);
            touch = {EqTouch::Gain, i, gains[i]};
        }
    }
    dirty = true;
    return touch;
}

// Only the vertical position matters. An unchanged gain returns Taken, so callers are not sent
// repeated Gain events.
EqTouch EqPanel::move(int, int y) {
    std::lock_guard<std::mutex> hold(lock);
    if (menuTouched) return {EqTouch::Taken};
    if (held < 0) return {(onHeld || presetsHeld) ? EqTouch::Taken : EqTouch::None};
    const double gain = gainAt(slider(place, held).y, y);
    if (gain == gains[held]) return {EqTouch::Taken};
    gains[held] = gain;
    dirty = true;
    return {EqTouch::Gain, held, gain};
}

EqTouch EqPanel::release(int x, int y) {
    std::lock_guard<std::mutex> hold(lock);
    EqTouch touch{EqTouch::Taken};
    // The menu closes on any release. A Choose event results only when the release lands on an
    // entry row.
    if (menuTouched) {
        for (int entry = 0; entry < static_cast<int>(menu.size()); ++entry)
            if (menuRow(place, entry).contains(x, y))
                touch = {EqTouch::Choose, -1, 0, false, entry};
        menu.clear();
        menuTouched = false;
        dirty = true;
        return touch;
    }
    // A slider release reports the final gain again. A button acts only if the finger is still on
    // it when lifted; otherwise the touch is just Taken. A touch that started on nothing reports
    // an empty EqTouch.
    if (held >= 0) {
        touch = {EqTouch::Gain, held, gains[held]};
    } else if (onHeld && onButton(place).contains(x, y)) {
        on = !on;
        touch = {EqTouch::Switch, -1, 0, on};
    } else if (presetsHeld && presetsButton(place).contains(x, y)) {
        touch = {EqTouch::Presets};
    } else if (!onHeld && !presetsHeld) {
        touch = {};
    }
    held = -1;
    onHeld = presetsHeld = false;
    dirty = true;
    return touch;
}

// Returns whether anything was painted. Nothing is drawn until both a sheet and graphics are
// present.
bool EqPanel::draw() {
    std::lock_guard<std::mutex> hold(lock);
    if (!shown_ || !dirty || !sheet || !graphics) return false;
    drawAll();
    dirty = false;
    return true;
}

void EqPanel::drawMenu() {
    Graphics& g = *graphics;
    // The box spans all kMenuEntries rows however many entries are open, so the box keeps the same
    // size.
    const Rect first = menuRow(place, 0), last = menuRow(place, kMenuEntries - 1);
    const Rect box{first.x - 1, first.y - 1, last.x + last.w - first.x + 1,
                   last.y + last.h - first.y + 2};
    g.fillRect(box.x, box.y, box.w, box.h, 6, 12, 14);
    g.drawRect(box.x, box.y, box.w - 1, box.h - 1, 48, 124, 108);
    for (int entry = 0; entry < static_cast<int>(menu.size()); ++entry) {
        const Rect r = menuRow(place, entry);
        g.drawString(menu[entry].c_str(), r.x + 2, r.y + 1, 104, 240, 204, 6, 12, 14);
    }
}

void EqPanel::drawAll() {
    Graphics& g = *graphics;
    auto put = [&](int sx, int sy, int w, int h, int dx, int dy) {
        g.drawImage(sheet, static_cast<unsigned short>(sx), static_cast<unsigned short>(sy),
                    static_cast<unsigned short>(w), static_cast<unsigned short>(h),
                    static_cast<unsigned short>(dx), static_cast<unsigned short>(dy));
    };
    const int px = place.x, py = place.y;
    if (place.phone) {
        // The classic background refitted: the title bar without 35 columns of its
        // middle, the left part whole, each band's strip moved with its slider.
        put(0, 0, 205, kTitleHeight, px, py);
        put(kWidthClassic - 35, 0, 35, kTitleHeight, px + 205, py);
        put(0, kTitleHeight, kClassicBandLeft, kHeight - kTitleHeight, px, py + kTitleHeight);
        // Each band's strip is the first 16 columns of its 18-column classic strip, moved to the
        // phone pitch.
        for (int band = 0; band < kSliders - 1; ++band)
            put(kClassicBandLeft + band * kClassicBandPitch, kTitleHeight, kPhoneBandPitch,
                kHeight - kTitleHeight, px + bandLeft(place, band), py + kTitleHeight);
        // The area right of the last band is filled from classic column 258 up to the phone width.
        const int right = bandLeft(place, kSliders - 1);
        put(258, kTitleHeight, kPhoneWidth - right, kHeight - kTitleHeight, px + right,
            py + kTitleHeight);
    } else {
        put(0, 0, kWidthClassic, kHeight, px, py);
    }

    const Rect onRect = onButton(place);
    // The source x is 10, or 128 while pressed, plus 59 when the equalizer is on. Pressed and on
    // gives 187.
    put((onHeld ? kOnPressedX : kOnX) + (on ? kOnLitOffset : 0), kButtonRow, kOnWidth,
        kButtonHeight, onRect.x, onRect.y);
    // AUTO does nothing here: always off.
    put(kAutoX + 1, kButtonRow, kAutoWidth - 1, kButtonHeight, px + 40, py + 18);
    const Rect presets = presetsButton(place);
    put(kPresetsX, presetsHeld ? kPresetsPressedY : kPresetsY, kPresetsWidth, kButtonHeight,
        presets.x, presets.y);

    const Rect graphRect = graph(place);
    put(0, kGraphY, kGraphWidth, kGraphHeight, graphRect.x, graphRect.y);
    // The preamp line sprite and the curve colour column lie below the graph. A sheet too short to
    // hold them skips that drawing rather than reading past its bottom.
    const int sheetHeight = static_cast<int>(sheet->getHeight());
    if (sheetHeight > kPreampLineY)
        put(0, kPreampLineY, kGraphWidth, 1, graphRect.x, graphRect.y + preampRow(gains[0]));
    if (sheetHeight >= kGraphY + kGraphHeight) {
        const std::array<int, kGraphWidth> rows = curve(gains);
        // Columns 2 to 110 cover the band knots. When the previous column's row is more than one
        // row away, the gap is filled. A previous row of 8 and a current row of 5 paint rows 5 to
        // 7.
        for (int x = 2; x <= 110; ++x) {
            // The rows between neighbours filled, so that the line has no gaps.
            int from = rows[x], to = rows[x];
            if (x > 2 && rows[x - 1] > to + 1) to = rows[x - 1] - 1;
            if (x > 2 && rows[x - 1] < from - 1) from = rows[x - 1] + 1;
            for (int row = from; row <= to; ++row)
                put(kLineColoursX, kGraphY + row, 1, 1, graphRect.x + x, graphRect.y + row);
        }
    }

    for (int i = 0; i < kSliders; ++i) {
        const Rect r = slider(place, i);
        const int frame = frameOf(gains[i]);
        // Frames sit 15 pixels apart from x 13, with rows 65 apart from y 164. Frame 14 comes from
        // (13, 229) and frame 27 from (208, 229).
        put(13 + 15 * (frame % 14), 164 + 65 * (frame / 14), kSliderWidth, kSliderHeight, r.x, r.y);
        // The thumb is drawn one pixel in from the slider's left edge, using the pressed sprite
        // only for the slider being held.
        put(0, i == held ? kThumbPressedY : kThumbY, kThumbSize, kThumbSize, r.x + 1,
            r.y + thumbTop(gains[i]));
    }
    if (!menu.empty()) drawMenu();
}
