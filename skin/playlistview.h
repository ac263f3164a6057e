// The playlist view: the active playlist in the layout's lower panel (the
// phone's rows 116..319 unless setArea() says otherwise), framed with the skin's PLEDIT.PNG pieces
// and drawn in its PLEDIT.TXT colours, with outline-font text; and its touch handling (a tap plays
// a row's entry, a vertical drag scrolls).
//
// The view knows the playlist's length, the current position and which
// entries it shows; the rows' texts come from its caller at drawing time.
//
//   PlaylistView view(screen.graphics(), screen.canvas());
//   view.openFont(PlaylistView::kDefaultFontPath);
//   view.useSkin(skin.sheets());                         // after skin.load
//   ...each refresh (refresh thread):
//   view.setEntries(count, current, time(nullptr));      // follows the current entry
//   fetch(view.top(), view.rows());
//   screen.draw([&] { view.draw([&](int position) { return rowOf(position); }); });
//   ...touches (event-loop thread):
//   view.press(x, y, now); view.move(x, y, now);
//   TouchAction a = view.release(x, y, now);            // PlayEntry, or None
//
// draw() repaints only the rows whose content changed, and the frame only
// when it is not on the canvas yet, so an idle refresh leaves the canvas as
// it was. Threads: every operation takes the view's own lock, so the
// refresh thread may draw while the event-loop thread hands it touches and
// draws what they changed; draw() must run under the screen's frame lock.
#pragma once

#include <algorithm>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "display/font.h"
#include "skin/layout.h"
#include "skin/touchaction.h"

class Canvas;
class Graphics;
class PngImage;
class SkinSheets;

class PlaylistView {
public:
    // One entry as a row shows it.
    struct Row {
        std::string text;          // "Artist - Title" or the file name, UTF-8; may be empty
        unsigned int seconds = 0;  // duration; 0 shows none
    };
    using RowSource = std::function<Row(int position)>;

    // The phone layout's panel; another layout's is given to setArea(),
    // and every position moves with it.
    static constexpr int kTop = 116;          // the view's first screen row
    static constexpr int kBarBottom = 136;    // the title bar spans kTop .. kBarBottom - 1
    static constexpr int kFirstRowTop = 136;  // row i spans kFirstRowTop + kRowHeight * i ...
    static constexpr int kRowHeight = 13;     // ... to 12 rows further down
    static constexpr int kRows = 14;
    static constexpr int kListLeft = 12;  // the list between the frame's side pieces
    static constexpr int kListRight = 220;
    // A touch that moves less than this many pixels is a tap.
    static constexpr int kTapSlop = 6;
    // Seconds after a scroll during which the view does not follow the current entry.
    static constexpr int kFollowPause = 5;
    // Colours when the skin's would make text unreadable (or PLEDIT.TXT is missing).
    static constexpr unsigned int kFallbackNormal = 0x00FF00, kFallbackCurrent = 0xFFFFFF,
                                  kFallbackNormalBG = 0x000000, kFallbackSelectedBG = 0x0000C6;

    // Draws on `graphics`, text on `canvas` (the one under graphics).
    PlaylistView(Graphics* graphics, Canvas* canvas);
    PlaylistView(const PlaylistView&) = delete;
    PlaylistView& operator=(const PlaylistView&) = delete;

    // The font the program uses unless told otherwise: DejaVu Sans, from
    // Debian's fonts-dejavu-core.
    static constexpr const char* kDefaultFontPath =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Opens the outline font (a TrueType file); false when FreeType cannot.
    // Without a font the rows show their backgrounds only.
    bool openFont(const char* path);
    // Takes the frame sheet and colours of a loaded skin; the frame and every
    // row are drawn anew.
    void useSkin(SkinSheets& sheets);

    // The panel the view fills (Layout::panel): the frame spans its width,
    // the list as many rows as fit; the frame and every row are drawn anew.
    void setArea(const LayoutRect& panel);
    // The list rows the panel holds (kRows in the phone layout).
    int rows() const;

    // The panel the view fills (setArea).
    LayoutRect panelArea() const;

    // Shown, the view draws the list; hidden, it blacks the area once.
    void setShown(bool shown);

    // What the title bar shows over the skin's frame: two tabs, the left and
    // right half, the chosen one in the "current" colour; or, with `chosen`
    // -1, `left` alone across the bar (the text typed in search). Empty
    // texts leave the skin's bar as it is.
    struct Bar {
        std::string left, right;
        int chosen = 0;
        bool operator==(const Bar& o) const {
            return left == o.left && right == o.right && chosen == o.chosen;
        }
    };
    void setBar(const Bar& bar);
    // How the list is shown: `rows` rows (0: all that fit; fewer above the
    // search keyboard, which shows under them when `keyboard`), numbered as
    // a playlist is or not.
    void setLayout(int rows, bool keyboard, bool numbered);
    // Scrolls so that `entry` is in the first row (within the list's bounds).
    void setTop(int entry);
    // The entry under a press that has not moved (a candidate for a long
    // press), or -1.
    int heldEntry() const;
    // Whether the touch under way has become a drag.
    bool dragged() const;
    // The touch under way means nothing more: its release does nothing.
    void cancelTouch();
    // The playlist has `count` entries, the one at `current` is playing (-1:
    // none). Unless the list was scrolled in the last kFollowPause seconds,
    // it scrolls to keep the current entry in view.
    void setEntries(int count, int current, time_t now);
    // The first entry in view.
    int top() const;

    // Brings the canvas up to date; asks `rows` only for entries in view.
    // The number of list rows it repainted.
    int draw(const RowSource& rows);

    // Touches in the view's area: whether the view takes a press there.
    bool takes(unsigned int x, unsigned int y) const;
    void press(unsigned int x, unsigned int y, time_t now);
    void move(unsigned int x, unsigned int y, time_t now);
    // PlayEntry with the entry's position for a tap on a row, else None.
    TouchAction release(unsigned int x, unsigned int y, time_t now);

private:
    enum class Look { Normal, Current, Selected, SelectedCurrent };
    // What a screen row shows; a row is repainted when this changes.
    struct Shown {
        int position = -2;  // -1: no entry; -2: not drawn yet
        Look look = Look::Normal;
        std::string text;
        unsigned int seconds = 0;
        bool operator==(const Shown& o) const {
            return position == o.position && look == o.look && text == o.text &&
                   seconds == o.seconds;
        }
    };

    void drawFrame();
    void drawBar();
    void drawKeyboard();
    // The list rows in use: those that fit, or fewer (setLayout).
    int shownRows() const { return listRows > 0 ? std::min(listRows, rowCount) : rowCount; }
    void drawRow(int index, const Shown& row);
    void scrollTo(int first);
    int rowAt(unsigned int y) const;  // the screen row under y, or -1
    void forgetCanvas();
    // The list's edges in the panel.
    int listLeft() const { return area.x + kListLeft; }
    int listRight() const { return area.right() - (240 - kListRight); }
    int firstRowTop() const { return area.y + (kFirstRowTop - kTop); }
    int listBottom() const { return firstRowTop() + rowCount * kRowHeight; }

    Graphics* graphics;
    Font font;
    bool fontOpen = false;
    PngImage* sheet = nullptr;
    unsigned int normal = kFallbackNormal, current_ = kFallbackCurrent,
                 normalBG = kFallbackNormalBG, selectedBG = kFallbackSelectedBG;

    mutable std::mutex lock;
    LayoutRect area{0, kTop, 240, 320 - kTop};
    int rowCount = kRows;
    bool shown = true;
    bool frameDrawn = false;
    bool blacked = false;
    int count = 0;
    int current = -1;
    int first = 0;           // the entry in the first row
    time_t lastScroll = -1;  // -1: never scrolled
    // The touch being handled.
    bool touching = false;
    bool dragging = false;
    unsigned int touchY = 0;
    int touchFirst = 0;
    int selected = -1;  // the entry under a press that may become a tap
    std::vector<Shown> rowsShown = std::vector<Shown>(kRows);
    // The panel's shape (setBar, setLayout).
    Bar bar, barDrawn;
    bool barOnCanvas = false;
    int listRows = 0;
    bool keyboard = false;
    bool numbered = true;
    bool cancelled = false;  // the touch under way was taken by a long press
};

// `text` in Latin-1, the character codes the font is looked up by: UTF-8
// sequences become their character, '<' and '>' for the single angle
// quotes, or '?' above U+00FF; bytes that are no
// valid UTF-8 are taken as Latin-1 already.
std::string toLatin1(const std::string& text);

// A duration as m:ss ("3:35", "61:05").
std::string minutesSeconds(unsigned int seconds);
