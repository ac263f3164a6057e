// The playlist view on its own: the frame cut from the probe skin's PLEDIT
// sheet, rows in PLEDIT.TXT's colours with the text cut before the duration,
// repainting only what changed, and its touches (tap, drag, following the
// current entry).
#include "skin/playlistview.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "tests/skin/skinfixture.h"

namespace {

using Rows = std::vector<PlaylistView::Row>;

// The default PLEDIT.TXT colours that load() writes, as 0xRRGGBB; packed() turns them into the
// values that pixel() reads back, so the two can be compared.
const unsigned int kNormal = 0x40C080, kCurrent = 0xFCFCFC, kNormalBG = 0x101820,
                   kSelectedBG = 0x2040A0;

// Screen row r covers y from kRowTop + r * kRowHeight up to, but not including, kRowTop + (r + 1)
// * kRowHeight; colours() and inkColumns() scan exactly that band.
constexpr int kRowTop = PlaylistView::kFirstRowTop;
constexpr int kRowHeight = PlaylistView::kRowHeight;

// The canvas's packed pixel of an 0xRRGGBB colour.
unsigned int packed(unsigned int rgb) {
    unsigned char p[3];
    // Canvas::pack writes the colour in the canvas's three-byte layout, and the bytes are joined
    // in the same little-endian order that pixel() uses, so a packed colour equals a pixel value
    // directly.
    Canvas::pack(p, static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                 static_cast<unsigned char>(rgb));
    return p[0] | p[1] << 8 | p[2] << 16;
}

class PlaylistViewTest : public SkinTest {
protected:
    // The probe skin with `pledit` as its PLEDIT.TXT (none when null).
    void load(const char* pledit =
                  "[Text]\nNormal = 40C080\nCurrent = FCFCFC\n"
                  "NormalBG = 101820\nSelectedBG = 2040A0\n") {
        // writeProbeSkin writes its own PLEDIT.TXT, so that file is removed and then rewritten
        // with `pledit`; when `pledit` is null no file is left, which is how the fallback colours
        // are reached.
        writeProbeSkin(skinDir("probe"));
        std::remove("res/probe/PLEDIT.TXT");
        if (pledit) std::ofstream("res/probe/PLEDIT.TXT") << pledit;
        loadSkin("probe");
        // The view is built after loadSkin so that it draws with the fixture's graphics and
        // canvas, and it is given the sheets of the skin just loaded; if the font does not open,
        // ASSERT_TRUE returns from load() before useSkin runs.
        view = std::make_unique<PlaylistView>(graphics.get(), canvas.get());
        ASSERT_TRUE(view->openFont(PlaylistView::kDefaultFontPath));
        view->useSkin(skin->sheets());
    }
    int draw(const Rows& rows) {
        // Rows are handed over by position through the lambda. The tests treat the return value as
        // the number of rows repainted.
        return view->draw([&rows](int position) { return rows[position]; });
    }
    unsigned int pixel(int x, int y) const {
        // The three bytes of canvas pixel (x, y) joined in the same order as packed(), so the
        // result compares with packed colours.
        const unsigned char* p = canvas->getBuffer() + y * Canvas::ROW_BYTES + x * 3;
        return p[0] | p[1] << 8 | p[2] << 16;
    }
    // The colours inside the list's columns of screen row `row`.
    std::set<unsigned int> colours(int row) const {
        std::set<unsigned int> seen;
        for (int y = kRowTop + kRowHeight * row; y < kRowTop + kRowHeight * (row + 1); ++y)
            for (int x = PlaylistView::kListLeft; x < PlaylistView::kListRight; ++x)
                seen.insert(pixel(x, y));
        return seen;
    }
    // The columns of row `row` holding any pixel other than `background`.
    std::vector<int> inkColumns(int row, unsigned int background) const {
        // Each column is scanned down the row and stops at its first non-background pixel, so a
        // column appears at most once and the result is sorted from left to right.
        std::vector<int> columns;
        for (int x = PlaylistView::kListLeft; x < PlaylistView::kListRight; ++x)
            for (int y = kRowTop + kRowHeight * row; y < kRowTop + kRowHeight * (row + 1); ++y)
                if (pixel(x, y) != packed(background)) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    }
    std::vector<unsigned char> listPixels() const {
        // Every canvas byte from the list's top row to the end of the buffer, used to compare the
        // whole list area before and after a draw.
        const unsigned char* from = canvas->getBuffer() + PlaylistView::kTop * Canvas::ROW_BYTES;
        return {from, canvas->getBuffer() + Canvas::BUFFER_SIZE};
    }

    std::unique_ptr<PlaylistView> view;
};

// A long text with 215 seconds (shown as 3:35), a short one, and one with 0 seconds, which the
// tests treat as having no duration.
const Rows kThree = {{"Test Artist - First Song", 215}, {"Second", 100}, {"Radio", 0}};

TEST_F(PlaylistViewTest, FrameIsCutFromTheSkinsPlaylistSheet) {
    load();
    // Three entries with entry 0 current at time 0.
    view->setEntries(3, 0, 0);
    draw(kThree);
    const struct {
        const char* what;
        int sheetX, sheetY, x, y;
    } points[] = {
        {"top left corner", 0, 0, 0, 116},
        {"top filler", 132, 5, 30, 121},
        {"centred title", 26, 0, 70, 116},
        {"title's last column", 125, 19, 169, 135},
        {"top right corner", 177, 19, 239, 135},
        {"left side", 3, 42, 3, 136},
        {"left side, repeated", 11, 70, 11, 136 + 2 * 29 - 1},
        {"right side", 31, 42, 220, 136},
        {"right side, last row", 50, 49, 239, 317},
        {"lower edge, left", 0, 108, 0, 318},
        {"lower edge, right", 275, 109, 239, 319},
    };
    // For each point, probeAt decodes which sheet pixel landed on the screen, and the message
    // names what was drawn instead.
    for (const auto& p : points) {
        const Probe want{PLEDIT, p.sheetX, p.sheetY};
        EXPECT_EQ(probeAt(*canvas, p.x, p.y), want)
            << p.what << ": " << describe(probeAt(*canvas, p.x, p.y));
    }
}

TEST_F(PlaylistViewTest, RowsShowTheirTextInTheSkinsColours) {
    const struct {
        const char* name;
        const char* pledit;
        unsigned int normal, current, background, selected;
    } skins[] = {
        {"PLEDIT.TXT", nullptr, kNormal, kCurrent, kNormalBG, kSelectedBG},
        {"no PLEDIT.TXT", "", PlaylistView::kFallbackNormal, PlaylistView::kFallbackCurrent,
         PlaylistView::kFallbackNormalBG, PlaylistView::kFallbackSelectedBG},
        {"text the colour of the background", "[Text]\nNormal = 101820\n",
         PlaylistView::kFallbackNormal, PlaylistView::kFallbackCurrent,
         PlaylistView::kFallbackNormalBG, PlaylistView::kFallbackSelectedBG},
    };
    for (const auto& s : skins) {
        SCOPED_TRACE(s.name);
        // A null `pledit` keeps load()'s default text with the k-colours. The empty string becomes
        // load(nullptr), which leaves no PLEDIT.TXT. A Normal colour equal to the background is
        // expected to drop every colour to the fallbacks.
        if (s.pledit)
            load(*s.pledit ? s.pledit : nullptr);
        else
            load();
        // Entry 1 is current, so row 1 is drawn in the current colour. The press is never
        // released, so row 2 stays held and is drawn on the selected background.
        view->setEntries(3, 1, 0);
        view->press(100, kRowTop + 2 * kRowHeight + 3, 0);  // held on the third row
        // The first draw repaints every screen row, including those past the last entry.
        EXPECT_EQ(draw(kThree), PlaylistView::kRows);
        const auto all = [](std::initializer_list<unsigned int> rgbs) {
            std::set<unsigned int> set;
            for (unsigned int rgb : rgbs) set.insert(packed(rgb));
            return set;
        };
        EXPECT_EQ(colours(0), all({s.background, s.normal}));
        EXPECT_EQ(colours(1), all({s.background, s.current}));
        EXPECT_EQ(colours(2), all({s.selected, s.normal}));
        EXPECT_EQ(colours(3), all({s.background}));  // past the last entry
        // The duration ends near the right edge, the text begins at the left.
        const std::vector<int> ink = inkColumns(0, s.background);
        // Row 0 is "Test Artist - First Song" with 3:35, so its ink reaches both ends of the list.
        // Row 2 ("Radio", 0 seconds) has no duration, so it has no ink right of x 120.
        ASSERT_FALSE(ink.empty());
        EXPECT_LE(ink.front(), PlaylistView::kListLeft + 4);
        EXPECT_GE(ink.back(), PlaylistView::kListRight - 6);
        EXPECT_LT(inkColumns(2, s.selected).back(), 120);  // no duration: nothing on the right
    }
}

TEST_F(PlaylistViewTest, TheDurationIsRightAlignedAndTooLongTextIsCutBeforeIt) {
    load();
    const std::string longText(200, 'W');
    // Row 0 has no text, and rows 0 and 1 share 4000 seconds (66:40), so row 1 can be checked
    // against row 0's duration pixels. Row 2 has 59 seconds and row 3 has the long text with no
    // duration.
    const Rows rows = {{"", 4000}, {longText, 4000}, {"x", 59}, {longText, 0}};
    // Current -1 marks no entry as current, so every row uses the Normal colour on NormalBG.
    view->setEntries(4, -1, 0);
    draw(rows);
    // Row 0 holds only "1." and the duration: where the duration begins.
    const std::vector<int> alone = inkColumns(0, kNormalBG);
    const int durationLeft =
        *std::find_if(alone.begin(), alone.end(), [](int x) { return x > 100; });
    EXPECT_GT(durationLeft, 150);
    // The long row: the same duration pixels, and a gap before them.
    for (int y = kRowTop; y < kRowTop + kRowHeight; ++y)
        for (int x = durationLeft - 3; x < PlaylistView::kListRight; ++x)
            ASSERT_EQ(pixel(x, y + kRowHeight), pixel(x, y)) << x << "," << y;
    // More than 100 inked columns shows that the long text was drawn up to the cut rather than
    // dropped.
    EXPECT_GT(inkColumns(1, kNormalBG).size(), 100u);
    // "0:59" is narrower than "66:40" but ends in the same column.
    EXPECT_NEAR(inkColumns(2, kNormalBG).back(), alone.back(), 1);
    // Without a duration the text runs on to the right end.
    EXPECT_GE(inkColumns(3, kNormalBG).back(), PlaylistView::kListRight - 16);
}

TEST_F(PlaylistViewTest, RepaintsOnlyTheRowsThatChanged) {
    load();
    // With 40 entries the list is longer than the screen, so scrolling and off-screen changes can
    // be tested.
    Rows rows(40, {"Entry", 100});
    view->setEntries(40, 0, 0);
    EXPECT_EQ(draw(rows), PlaylistView::kRows);
    const std::vector<unsigned char> before = listPixels();
    EXPECT_EQ(draw(rows), 0);  // nothing changed
    EXPECT_EQ(listPixels(), before);

    const struct {
        const char* what;
        std::function<void()> change;
        int repainted;
    } steps[] = {
        {"the current entry moves on", [&] { view->setEntries(40, 1, 0); }, 2},
        {"an entry's information arrives",
         [&] {
             rows[3] = {"Entry three", 180};
         },
         1},
        {"a row is touched", [&] { view->press(5, kRowTop + 5 * kRowHeight, 0); }, 1},
        {"the touch is lifted", [&] { view->release(5, kRowTop + 5 * kRowHeight, 0); }, 1},
        {"the list is scrolled by a row",
         [&] {
             // Pressed at y 300 and lifted one row height higher, so the list scrolls up by one
             // entry.
             view->press(5, 300, 0);
             view->move(5, 300 - kRowHeight, 0);
             view->release(5, 300 - kRowHeight, 0);
         },
         PlaylistView::kRows},
        {"entries off screen change",
         [&] {
             rows[30] = {"Far away", 1};
         },
         0},
        {"hidden", [&] { view->setShown(false); }, 0},
        {"shown again", [&] { view->setShown(true); }, PlaylistView::kRows},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(draw(rows), step.repainted) << step.what;
    }
    // Once the view is hidden, a draw leaves every byte from kTop to the end of the canvas at
    // zero.
    view->setShown(false);
    draw(rows);
    EXPECT_EQ(listPixels(), std::vector<unsigned char>(listPixels().size(), 0));
}

TEST_F(PlaylistViewTest, TouchesTapRowsAndDragTheList) {
    const struct {
        const char* name;
        int count;
        // Each later value is a waypoint, and move() is called for every pixel between consecutive
        // waypoints.
        std::vector<int> path;  // pressed at the first row of the screen, moved through the rest
        TouchAction action;
        int top;
    } cases[] = {
        {"tap on row 2", 20, {kRowTop + 2 * kRowHeight + 6}, {TouchAction::PlayEntry, 2}, 0},
        {"tap on the first row's top pixel", 20, {kRowTop}, {TouchAction::PlayEntry, 0}, 0},
        {"tap that slid a few pixels",
         20,
         {200, 200 + PlaylistView::kTapSlop - 1},
         {TouchAction::PlayEntry, 4},
         0},
        {"tap on the frame", 20, {120}, {}, 0},
        {"tap below the last entry", 2, {kRowTop + 5 * kRowHeight}, {}, 0},
        {"drag up by three rows", 20, {300, 300 - 3 * kRowHeight}, {}, 3},
        {"drag up past the end", 20, {310, 120}, {}, 20 - PlaylistView::kRows},
        {"drag down at the top", 20, {150, 300}, {}, 0},
        {"drag on a short list", 5, {300, 150}, {}, 0},
        {"drag and back to where it began", 20, {200, 260, 200}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        view->setEntries(c.count, -1, 0);
        // Each press point must lie inside the area the view takes; otherwise the case stops here.
        ASSERT_TRUE(view->takes(100, c.path.front()));
        view->press(100, c.path.front(), 0);
        for (size_t i = 1; i < c.path.size(); ++i) {
            // The loop ends at c.path[i] + step, so the waypoint itself is the last position moved
            // to.
            const int step = c.path[i] > c.path[i - 1] ? 1 : -1;
            for (int y = c.path[i - 1] + step; y != c.path[i] + step; y += step)
                view->move(100, y, 0);
        }
        EXPECT_EQ(view->release(100, c.path.back(), 0), c.action);
        EXPECT_EQ(view->top(), c.top);
    }
    // A hidden view takes no touches, and a shown one still refuses anything above kTop.
    view->setShown(false);
    EXPECT_FALSE(view->takes(100, 200));
    view->setShown(true);
    EXPECT_FALSE(view->takes(100, PlaylistView::kTop - 1));
}

// Under the equalizer panel the list keeps the rows below it, framed anew.
TEST_F(PlaylistViewTest, ACoveredViewKeepsTheRowsBelowThePanel) {
    load();
    // The area begins 116 pixels lower and is 116 pixels shorter, so the title bar and first row
    // move down with it.
    view->setArea({0, PlaylistView::kTop + 116, 240, 320 - PlaylistView::kTop - 116});
    view->setEntries(20, 12, 0);
    const int firstRow = kRowTop + 116;  // the frame's title bar moved down too
    Rows rows(20, {"Entry", 60});
    draw(rows);
    // Pixel (5, kTop) lies above the area and is expected to stay 0, meaning nothing was drawn
    // there.
    EXPECT_EQ(pixel(5, PlaylistView::kTop), 0u) << "the covered rows are left alone";
    EXPECT_FALSE(view->takes(100, PlaylistView::kTop + 115));
    EXPECT_TRUE(view->takes(100, PlaylistView::kTop + 116));
    // Five rows fit: the current entry is in view, two before it above.
    EXPECT_EQ(view->top(), 10);
    // Row 4 of the covered list shows entry top + 4 = 10 + 4 = 14.
    view->press(100, firstRow + 4 * kRowHeight + 2, 0);
    EXPECT_EQ(view->release(100, firstRow + 4 * kRowHeight + 2, 0),
              (TouchAction{TouchAction::PlayEntry, 14}));
    view->press(100, firstRow + 5 * kRowHeight + 2, 0);
    EXPECT_EQ(view->release(100, firstRow + 5 * kRowHeight + 2, 0), TouchAction{})
        << "below the last row that fits";
    // Given back, the whole area is the list's again.
    view->setArea({0, PlaylistView::kTop, 240, 320 - PlaylistView::kTop});
    // After the full area is given back, the next draw repaints more than the five rows that fit
    // while covered.
    EXPECT_TRUE(view->takes(100, PlaylistView::kTop));
    EXPECT_GT(draw(rows), 5);
}

TEST_F(PlaylistViewTest, FollowsTheCurrentEntryUnlessTheUserScrolledLately) {
    // The steps share one view, so each one starts from the top() left by the step before.
    load();
    const time_t t = 1000;
    const struct {
        const char* what;
        int current;
        time_t now;
        bool scrollFirst;  // drag the list down by one row before
        int top;
    } steps[] = {
        {"in view", 5, t, false, 0},
        {"below the view: two rows of what came before stay", 30, t, false, 28},
        {"above the view", 3, t, false, 1},
        {"at the end", 99, t, false, 100 - PlaylistView::kRows},
        {"scrolled just now", 10, t, true, 100 - PlaylistView::kRows - 1},
        {"scrolled a moment ago", 10, t + PlaylistView::kFollowPause - 1, false,
         100 - PlaylistView::kRows - 1},
        {"long after the scroll", 10, t + PlaylistView::kFollowPause, false, 8},
    };
    for (const auto& s : steps) {
        if (s.scrollFirst) {
            view->press(100, 200, s.now);
            view->move(100, 200 + kRowHeight, s.now);
            view->release(100, 200 + kRowHeight, s.now);
        }
        view->setEntries(100, s.current, s.now);
        EXPECT_EQ(view->top(), s.top) << s.what;
    }
}

// toLatin1 maps code points inside Latin-1 to one byte and those beyond it to '?', except the
// single angle quotes, which become '<' and '>'. Bytes that do not form a complete sequence pass
// through unchanged. minutesSeconds never folds minutes into hours (3665 s gives 61:05) and pads
// seconds to two digits.
TEST(PlaylistText, Latin1AndDurations) {
    const struct {
        const char* utf8;
        const char* latin1;
    } texts[] = {
        {"Plain ASCII", "Plain ASCII"},
        {"Bj\xC3\xB6rk - J\xC3\xB3ga", "Bj\xF6rk - J\xF3ga"},
        {"\xE2\x82\xAC 5", "? 5"},                       // beyond Latin-1
        {"\xF0\x9F\x8E\xB5 song", "? song"},             // four bytes
        {"\xE2\x80\xB9 Back \xE2\x80\xBA", "< Back >"},  // single angle quotes
        {"caf\xE9 stays", "caf\xE9 stays"},              // already Latin-1
        {"cut \xC3", "cut \xC3"},                        // a sequence cut short
        {"\xC3(", "\xC3("},                              // not followed by a continuation
    };
    for (const auto& t : texts) EXPECT_EQ(toLatin1(t.utf8), t.latin1) << t.utf8;

    const struct {
        unsigned int seconds;
        const char* shown;
    } durations[] = {{0, "0:00"}, {9, "0:09"}, {215, "3:35"}, {3600, "60:00"}, {3665, "61:05"}};
    for (const auto& d : durations) EXPECT_EQ(minutesSeconds(d.seconds), d.shown);
}

}  // namespace
