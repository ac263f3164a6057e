// The equalizer panel: the skin's EQMAIN art with the ON and AUTO buttons, the
// preamp and ten band sliders, the response graph and the presets button; pure hit
// tests and value mapping, and a small view that draws it and takes its touches.
//
// Everything is placed relative to the panel's top left (a Place). The classic fit
// keeps every position of the classic 275-wide equalizer window. The phone fit
// (240 wide, rows 116..231 under the main window) keeps ON (14,18), AUTO (40,18) and
// the preamp (21,38), squeezes the band pitch from 18 to 16 pixels (bands at
// 78 + 16i), and moves the graph to (78,17) and the presets button to (196,18); the
// background is rebuilt for it from the classic art, each band's column strip moved
// along with its slider.
//
// Gains are in the daemon's units, -20 (bottom) to 20 (top): the 11-pixel thumb
// travels 50 rows, so a slider has 51 positions 0.8 apart.
//
//   EqPanel panel(&graphics);
//   panel.useSheet(&sheets.eqMainImage);
//   panel.setValues(on, gains);               // from the daemon; redraws when changed
//   EqTouch t = panel.press(x, y);            // screen coordinates
//   panel.draw();                             // under the screen's frame lock
//
// Threads: EqPanel takes its own lock in every operation.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

class Graphics;
class PngImage;

namespace eqpanel {

constexpr int kSliders = 11;  // the preamp, then ten bands
constexpr double kLimit = 20.0;
constexpr int kWidthClassic = 275;
constexpr int kHeight = 116;
constexpr int kSliderWidth = 14, kSliderHeight = 63;
constexpr int kThumbSize = 11, kThumbTravel = 50;
constexpr int kGraphWidth = 113, kGraphHeight = 19;

// Where the panel stands and which fit it uses.
struct Place {
    int x, y;
    bool phone;
};
// The phone layout's panel: the top 116 rows of the lower panel.
constexpr Place kPhonePlace{0, 116, true};

struct Rect {
    int x, y, w, h;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Screen rectangles of the controls.
Rect onButton(const Place& p);
Rect autoButton(const Place& p);
Rect presetsButton(const Place& p);
Rect graph(const Place& p);
Rect slider(const Place& p, int index);  // 0 the preamp, 1..10 the bands
Rect area(const Place& p);

// The thumb's top row within its slider for a gain (0 at +20, 50 at -20), and the
// gain of a touch at screen row y on a slider whose top is `top` (the thumb centred
// under the finger, kept on the slider).
int thumbTop(double gain);
double gainAt(int top, int y);
// The presets menu over the bands: two columns of seven rows; the row of entry i.
constexpr int kMenuRows = 7, kMenuEntries = 2 * kMenuRows;
Rect menuRow(const Place& p, int entry);
// The slider background frame (0..27, 0 the bottom) that shows a gain.
int frameOf(double gain);
// The response graph's row (0 top .. 18) for a band gain, and for the preamp line
// (which moves opposite to the curve, as classic players draw it).
int curveRow(double gain);
int preampRow(double gain);
// The curve's row at each graph column 2..110: a natural cubic spline through the
// ten bands at columns 2 + 12i, clamped to the graph.
std::array<int, kGraphWidth> curve(const std::array<double, kSliders>& gains);

}  // namespace eqpanel

// What a touch on the panel means.
struct EqTouch {
    enum Kind {
        None,     // not on the panel, or nothing to do
        Taken,    // on the panel, nothing to send yet
        Gain,     // slider `slider` to `gain`
        Switch,   // ON toggled: the equalizer to `on`
        Presets,  // the presets button
        Choose,   // entry `choice` of the presets menu
    };
    Kind kind = None;
    int slider = -1;
    double gain = 0;
    bool on = false;
    int choice = -1;
};

class EqPanel {
public:
    explicit EqPanel(Graphics* graphics, eqpanel::Place place = eqpanel::kPhonePlace)
        : graphics(graphics), place(place) {}

    // Where the panel stands (a layout's choice); everything is drawn anew.
    void setPlace(const eqpanel::Place& where);
    eqpanel::Place where() const;
    // The skin's EQMAIN sheet; everything is drawn anew.
    void useSheet(PngImage* sheet);
    // Shown or not; hidden it draws nothing (whoever owns the rows repaints them).
    void setShown(bool shown);
    bool shown() const;
    // The daemon's values; a slider under the finger keeps the finger's value.
    void setValues(bool on, const std::array<double, eqpanel::kSliders>& gains);

    // Opens the presets menu with these entries (at most kMenuEntries shown); it
    // closes with the next touch, which chooses the entry under it if any.
    void openMenu(std::vector<std::string> entries);
    bool menuOpen() const;

    // Touches in screen coordinates: a press anywhere on a slider sets it there and
    // holds it, moves drag it, the release lets go (and acts for the buttons).
    bool takes(int x, int y) const;
    EqTouch press(int x, int y);
    EqTouch move(int x, int y);
    EqTouch release(int x, int y);

    // Draws what changed since the last draw (all of it after useSheet or showing);
    // true when it drew anything.
    bool draw();

private:
    void drawAll();
    void drawMenu();

    Graphics* graphics;
    eqpanel::Place place;
    PngImage* sheet = nullptr;

    mutable std::mutex lock;
    bool shown_ = false;
    bool dirty = true;
    bool on = false;
    std::array<double, eqpanel::kSliders> gains{};
    int held = -1;  // the slider under the finger
    bool onHeld = false, presetsHeld = false;
    std::vector<std::string> menu;  // open while not empty
    bool menuTouched = false;       // the touch that closes it began on it
};
