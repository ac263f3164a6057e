// The playlist view's drawing and touch handling; see playlistview.h.
#include "skin/playlistview.h"

#include <algorithm>
#include <cstdlib>

#include "display/canvas.h"
#include "display/graphics.h"
#include "skin/keyboard.h"
#include "skin/sheets.h"

namespace {

// Pieces of the classic PLEDIT sheet: sheet rectangle and where it goes on
// the screen (tiles repeat from there).
struct Piece {
    // x and y are the piece's top left in the PLEDIT sheet and w and h its size; the screen
    // position is given to each draw separately, where h may also be cut short for a tile that
    // meets the list's bottom.
    unsigned short x, y, w, h;
};
// The top bar's four pieces are 20 rows high; the side pieces below them repeat downwards 29 rows
// at a time.
constexpr Piece topLeft{0, 0, 25, 20};
constexpr Piece titlePiece{26, 0, 100, 20};
constexpr Piece topFiller{127, 0, 25, 20};
constexpr Piece topRight{153, 0, 25, 20};
constexpr Piece leftSide{0, 42, 12, 29};
constexpr Piece rightSide{31, 42, 20, 29};
// The bottom pieces are 38 rows high; only their last two rows, the window's
// lower edge, fit under the list. The right one ends at the sheet's column
// 275 and is cut to what the panel's width leaves.
constexpr Piece bottomLeftEdge{0, 108, 125, 2};
// One past the sheet's column 275: the lower right edge is cut from kBottomRightEnd minus its
// width, so whatever width the panel leaves, that piece ends at the sheet's last column.
constexpr int kBottomRightEnd = 276;

// Text inside a row: its baseline, the left padding, and the room kept
// between the text and the duration.
constexpr int kBaseline = 10;
// Passed to the font as its size when the font is opened.
constexpr int kFontPixels = 10;
constexpr int kPadding = 2;
constexpr int kGap = 6;

// The 8-bit channels of a 0xRRGGBB colour; the casts drop the higher bits, so 0x112233 gives 0x11,
// 0x22 and 0x33.
unsigned char red(unsigned int rgb) { return static_cast<unsigned char>(rgb >> 16); }
unsigned char green(unsigned int rgb) { return static_cast<unsigned char>(rgb >> 8); }
unsigned char blue(unsigned int rgb) { return static_cast<unsigned char>(rgb); }

}  // namespace

// Decodes UTF-8 into one byte per character: code points up to 0xFF become that byte, the two
// single angle quotes become '<' and '>', and anything else becomes '?'. Bytes that begin no
// complete sequence are copied unchanged.
std::string toLatin1(const std::string& text) {
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // The number of continuation bytes the lead byte announces: one for C2..DF, two for
        // E0..EF, three for F0..F4. ASCII, stray continuation bytes and every other byte give 0,
        // which counts as no sequence.
        const int extra = c >= 0xC2 && c <= 0xDF   ? 1
                          : c >= 0xE0 && c <= 0xEF ? 2
                          : c >= 0xF0 && c <= 0xF4 ? 3
                                                   : 0;
        // Keeps the lead byte's payload bits: 0x1F for a two-byte sequence, 0x0F for three, 0x07
        // for four.
        unsigned long code = c & (0x3Fu >> extra);
        // A sequence must fit in the text. "é" as C3 A9 gives 0x03 << 6 | 0x29 = 0xE9, a single
        // Latin-1 byte.
        bool valid = extra > 0 && i + extra < n;
        for (int k = 1; valid && k <= extra; ++k) {
            valid = (s[i + k] & 0xC0) == 0x80;
            code = code << 6 | (s[i + k] & 0x3Fu);
        }
        // Only the lead byte is consumed, so the bytes that follow a broken sequence are then read
        // and copied one at a time.
        if (!valid) {  // ASCII, or a byte that starts no sequence
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The single angle quotes (the lists' "‹ Back") have plain look-alikes.
        if (code == 0x2039 || code == 0x203A)
            out += code == 0x2039 ? '<' : '>';
        else
            out += code <= 0xFF ? static_cast<char>(code) : '?';
        // Skips the lead byte and its continuation bytes together.
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Minutes are not limited to two digits: 3725 seconds gives "62:05".
std::string minutesSeconds(unsigned int seconds) {
    const unsigned int s = seconds % 60;
    return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

PlaylistView::PlaylistView(Graphics* graphics, Canvas* canvas) : graphics(graphics), font(canvas) {}

// The font counts as open only if both init and setSize return 0; setSize is not tried when init
// fails. The canvas is forgotten so that the next draw repaints all text with the new font.
bool PlaylistView::openFont(const char* path) {
    std::lock_guard<std::mutex> hold(lock);
    fontOpen = font.init(path) == 0 && font.setSize(0, kFontPixels) == 0;
    font.setMonochrome(true);
    forgetCanvas();
    return fontOpen;
}

// All four colours are replaced together by the fallbacks when either ink matches either
// background. With every colour 0, normal equals normalBG, so the fallbacks are used.
void PlaylistView::useSkin(SkinSheets& skin) {
    std::lock_guard<std::mutex> hold(lock);
    sheet = &skin.plEditImage;
    // Text the colour of its background cannot be read: most often no
    // PLEDIT.TXT at all, which leaves every colour 0.
    const bool readable =
        skin.colorNormal != skin.colorNormalBG && skin.colorCurrent != skin.colorNormalBG &&
        skin.colorNormal != skin.colorSelectedBG && skin.colorCurrent != skin.colorSelectedBG;
    normal = readable ? skin.colorNormal : kFallbackNormal;
    current_ = readable ? skin.colorCurrent : kFallbackCurrent;
    normalBG = readable ? skin.colorNormalBG : kFallbackNormalBG;
    selectedBG = readable ? skin.colorSelectedBG : kFallbackSelectedBG;
    forgetCanvas();
}

// Called with the lock held. The next draw repaints whatever these flags mark as missing: the
// frame, the keyboard, the bar and every row that differs from a default Shown.
void PlaylistView::forgetCanvas() {
    frameDrawn = false;
    barOnCanvas = false;
    blacked = false;
    for (Shown& row : rowsShown) row = Shown();
}

// The rows that fit between the title bar and the lower edge, never fewer than 0. The row cache is
// resized to match, and first is clamped again for the new height.
void PlaylistView::setArea(const LayoutRect& panel) {
    std::lock_guard<std::mutex> hold(lock);
    area = panel;
    // The title bar above the list and the lower edge below it.
    rowCount = std::max(0, (panel.height - (kFirstRowTop - kTop) - bottomLeftEdge.h) / kRowHeight);
    rowsShown.assign(size_t(rowCount), Shown());
    scrollTo(first);
    forgetCanvas();
}

int PlaylistView::rows() const {
    std::lock_guard<std::mutex> hold(lock);
    return rowCount;
}

// Showing or hiding forgets the canvas, so a hidden view blacks its area once and a shown one is
// repainted whole.
void PlaylistView::setShown(bool show) {
    std::lock_guard<std::mutex> hold(lock);
    if (show == shown) return;
    shown = show;
    forgetCanvas();
}

// current becomes -1 when it lies past the list; an entry that is no longer in the list is also
// unselected. The view follows the current entry only when that entry is out of view, no finger is
// down, and the user has not scrolled within the last kFollowPause seconds. For example, with
// current 30, first 0 and ten rows shown, the view scrolls to 28.
void PlaylistView::setEntries(int newCount, int newCurrent, time_t now) {
    std::lock_guard<std::mutex> hold(lock);
    count = std::max(newCount, 0);
    current = newCurrent < count ? newCurrent : -1;
    if (selected >= count) selected = -1;
    const bool userScrolled = lastScroll >= 0 && now - lastScroll < kFollowPause;
    if (current >= 0 && !userScrolled && !touching &&
        (current < first || current >= first + shownRows()))
        // Two rows of what came before stay in view.
        scrollTo(current - 2);
    else
        scrollTo(first);  // the list may have become shorter
}

int PlaylistView::top() const {
    std::lock_guard<std::mutex> hold(lock);
    return first;
}

// Clamps first so that the last page stays full. The upper bound is applied before the lower one,
// so a list shorter than the view gives 0: with count 5 and ten rows, min(entry, -5) becomes 0.
// Called with the lock held.
void PlaylistView::scrollTo(int entry) {
    first = std::max(0, std::min(entry, count - shownRows()));
}

LayoutRect PlaylistView::panelArea() const {
    std::lock_guard<std::mutex> hold(lock);
    return area;
}

// drawBar paints nothing for an empty bar. Going back to an empty bar would therefore leave the
// old text on screen, so the frame with the skin's own title bar is drawn again. Any other change
// is picked up by draw's comparison with barDrawn.
void PlaylistView::setBar(const Bar& newBar) {
    std::lock_guard<std::mutex> hold(lock);
    auto empty = [](const Bar& b) { return b.left.empty() && b.right.empty(); };
    // Back to the skin's own bar: the frame is drawn anew.
    if (empty(newBar) && !empty(bar)) forgetCanvas();
    bar = newBar;
}

// Nothing happens when every setting is unchanged. Otherwise first is clamped again under the new
// settings and the whole view is repainted.
void PlaylistView::setLayout(int rows, bool withKeyboard, bool withNumbers) {
    std::lock_guard<std::mutex> hold(lock);
    rows = std::max(0, rows);
    if (rows == listRows && withKeyboard == keyboard && withNumbers == numbered) return;
    listRows = rows;
    keyboard = withKeyboard;
    numbered = withNumbers;
    scrollTo(first);
    forgetCanvas();
}

// touchFirst moves with the new top, so a drag in progress continues from it instead of jumping
// back.
void PlaylistView::setTop(int entry) {
    std::lock_guard<std::mutex> hold(lock);
    scrollTo(entry);
    touchFirst = first;
}

// The entry under a finger that is still a tap, neither dragged past the slop nor cancelled; -1 in
// every other case.
int PlaylistView::heldEntry() const {
    std::lock_guard<std::mutex> hold(lock);
    return touching && !dragging && !cancelled ? selected : -1;
}

bool PlaylistView::dragged() const {
    std::lock_guard<std::mutex> hold(lock);
    return dragging;
}

// touching stays set, so move ignores the rest of the gesture and release gives no action before
// it clears the touch.
void PlaylistView::cancelTouch() {
    std::lock_guard<std::mutex> hold(lock);
    cancelled = true;
    selected = -1;
}

// Returns the number of rows repainted. The frame and keyboard are drawn only after the canvas was
// forgotten, the bar only when it changed, and each row only when it differs from the cache. rows
// is called only for positions inside the list.
int PlaylistView::draw(const RowSource& rows) {
    std::lock_guard<std::mutex> hold(lock);
    if (!shown) {
        if (!blacked) graphics->fillRect(area.x, area.y, area.width, area.height, 0, 0, 0);
        blacked = true;
        return 0;
    }
    if (!frameDrawn) {
        drawFrame();
        if (keyboard) drawKeyboard();
    }
    frameDrawn = true;
    // The bar is drawn after the frame, so it covers the skin's title bar.
    if (!barOnCanvas || !(bar == barDrawn)) drawBar();
    int drawn = 0;
    const int used = shownRows();
    for (int i = 0; i < used; ++i) {
        Shown want;
        const int position = first + i;
        if (position < count) {
            const Row row = rows(position);
            want.position = position;
            want.text = toLatin1(row.text);
            want.seconds = row.seconds;
            const bool isCurrent = position == current;
            const bool isSelected = position == selected;
            want.look = isSelected ? (isCurrent ? Look::SelectedCurrent : Look::Selected)
                                   : (isCurrent ? Look::Current : Look::Normal);
        } else {
            want.position = -1;
        }
        // An unchanged row is skipped; this is what keeps a redraw cheap.
        if (want == rowsShown[i]) continue;
        drawRow(i, want);
        rowsShown[i] = want;
        ++drawn;
    }
    return drawn;
}

// Without a sheet, the whole panel is filled with the normal background instead.
void PlaylistView::drawFrame() {
    auto put = [this](const Piece& p, int x, int y, int h) {
        graphics->drawImage(sheet, p.x, p.y, p.w, static_cast<unsigned short>(h),
                            static_cast<unsigned short>(x), static_cast<unsigned short>(y));
    };
    if (sheet != nullptr) {
        // Top bar: fillers first, then the corners and the centred title over them.
        const int left = area.x, right = area.right(), top = area.y, bottom = listBottom();
        // The fillers go first because the last one may reach past the right corner; the corners
        // and the centred title are then drawn over it.
        for (int x = left + topLeft.w; x < right - topRight.w; x += topFiller.w)
            put(topFiller, x, top, topFiller.h);
        put(topLeft, left, top, topLeft.h);
        put(topRight, right - topRight.w, top, topRight.h);
        put(titlePiece, left + (area.width - titlePiece.w) / 2, top, titlePiece.h);
        // The last tile is cut at the list's bottom: 10 rows left gives a tile 10 rows high.
        for (int y = firstRowTop(); y < bottom; y += leftSide.h) {
            const int h = std::min<int>(leftSide.h, bottom - y);
            put(leftSide, left, y, h);
            put(rightSide, listRight(), y, h);
        }
        put(bottomLeftEdge, left, bottom, bottomLeftEdge.h);
        // For a panel 240 wide, rest is 115, so the right edge is cut from sheet columns 161..275.
        const unsigned short rest = static_cast<unsigned short>(area.width - bottomLeftEdge.w);
        const Piece bottomRightEdge{static_cast<unsigned short>(kBottomRightEnd - rest),
                                    bottomLeftEdge.y, rest, bottomLeftEdge.h};
        put(bottomRightEdge, left + bottomLeftEdge.w, bottom, bottomRightEdge.h);
    } else {
        graphics->fillRect(area.x, area.y, area.width, area.height, red(normalBG), green(normalBG),
                           blue(normalBG));
    }
}

// The drawn bar is recorded even when it is empty; an empty bar leaves the frame's title bar as it
// is. The text is skipped when no font is open.
void PlaylistView::drawBar() {
    barDrawn = bar;
    barOnCanvas = true;
    if (bar.left.empty() && bar.right.empty()) return;
    const int barHeight = kBarBottom - kTop;
    graphics->fillRect(area.x, area.y, area.width, barHeight, red(normalBG), green(normalBG),
                       blue(normalBG));
    if (!fontOpen) return;
    const unsigned short baseline = static_cast<unsigned short>(area.y + 14);
    font.setClip(area.x, area.y, area.right(), area.y + barHeight);
    auto centred = [&](const std::string& text, int left, int width, unsigned int ink) {
        std::string shown = toLatin1(text);
        // A long text keeps its end in view: what was typed last.
        while (shown.size() > 1 && font.textWidth(shown.c_str()) > width - 2 * kPadding)
            shown.erase(0, 1);
        // The text is centred in its half, but never starts nearer than the padding to the left
        // edge.
        const int x = left + std::max(kPadding, (width - font.textWidth(shown.c_str())) / 2);
        font.drawString(static_cast<unsigned short>(x), baseline, 0.0, shown.c_str(), red(ink),
                        green(ink), blue(ink));
    };
    // No choice: a single text across the whole width in the current colour. Otherwise each half
    // holds one text, and the chosen one takes the current colour.
    if (bar.chosen < 0) {
        centred(bar.left, area.x, area.width, current_);
        return;
    }
    const int half = area.width / 2;
    centred(bar.left, area.x, half, bar.chosen == 0 ? current_ : normal);
    centred(bar.right, area.x + half, area.width - half, bar.chosen == 1 ? current_ : normal);
}

// Each key is a one-pixel border in the normal colour around a background fill, with its label
// centred and clipped to the key.
void PlaylistView::drawKeyboard() {
    // The keys are laid out in a phone panel's place: moved with this one.
    const int dx = area.x, dy = area.y - kTop;
    for (const keyboard::Key& key : keyboard::keys()) {
        const int x = key.x + dx, y = key.y + dy;
        graphics->fillRect(static_cast<unsigned short>(x), static_cast<unsigned short>(y),
                           static_cast<unsigned short>(key.w), static_cast<unsigned short>(key.h),
                           red(normal), green(normal), blue(normal));
        graphics->fillRect(static_cast<unsigned short>(x + 1), static_cast<unsigned short>(y + 1),
                           static_cast<unsigned short>(key.w - 2),
                           static_cast<unsigned short>(key.h - 2), red(normalBG), green(normalBG),
                           blue(normalBG));
        if (!fontOpen) continue;
        const int left = x + (key.w - font.textWidth(key.label.c_str())) / 2;
        font.setClip(x, y, x + key.w, y + key.h);
        font.drawString(static_cast<unsigned short>(left), static_cast<unsigned short>(y + 15), 0.0,
                        key.label.c_str(), red(normal), green(normal), blue(normal));
    }
}

// The background is always filled, so an empty row or a missing font still clears what the row
// showed before. The duration is placed at the right edge first, and the text gets what is left
// minus kGap.
void PlaylistView::drawRow(int index, const Shown& row) {
    const int top = firstRowTop() + index * kRowHeight;
    const int leftEdge = listLeft(), rightEdge = listRight();
    const bool selectedLook = row.look == Look::Selected || row.look == Look::SelectedCurrent;
    const unsigned int bg = selectedLook ? selectedBG : normalBG;
    graphics->fillRect(leftEdge, static_cast<unsigned short>(top), rightEdge - leftEdge, kRowHeight,
                       red(bg), green(bg), blue(bg));
    if (row.position < 0 || !fontOpen) return;

    const bool currentLook = row.look == Look::Current || row.look == Look::SelectedCurrent;
    const unsigned int ink = currentLook ? current_ : normal;
    const unsigned short baseline = static_cast<unsigned short>(top + kBaseline);
    int textRight = rightEdge - kPadding;
    if (row.seconds > 0) {
        const std::string duration = minutesSeconds(row.seconds);
        const int left = textRight - font.textWidth(duration.c_str());
        font.setClip(leftEdge, top, rightEdge, top + kRowHeight);
        font.drawString(static_cast<unsigned short>(left), baseline, 0.0, duration.c_str(),
                        red(ink), green(ink), blue(ink));
        textRight = left - kGap;
    }
    // Whole characters only: drop the last ones until the rest fits.
    std::string text = numbered ? std::to_string(row.position + 1) + ". " + row.text : row.text;
    const int room = textRight - (leftEdge + kPadding);
    while (!text.empty() && font.textWidth(text.c_str()) > room) text.pop_back();
    // The clip keeps glyphs that reach past their advance off the duration.
    font.setClip(leftEdge, top, std::max(textRight, leftEdge), top + kRowHeight);
    font.drawString(leftEdge + kPadding, baseline, 0.0, text.c_str(), red(ink), green(ink),
                    blue(ink));
}

// Only the vertical span of the panel counts; x is ignored.
bool PlaylistView::takes(unsigned int, unsigned int y) const {
    std::lock_guard<std::mutex> hold(lock);
    return shown && y >= static_cast<unsigned int>(area.y) &&
           y < static_cast<unsigned int>(area.bottom());
}

// Takes no lock: it is called from press, which already holds it. It gives -1 above the first row
// and below the last shown row.
int PlaylistView::rowAt(unsigned int y) const {
    const int bottom = firstRowTop() + shownRows() * kRowHeight;
    if (y < static_cast<unsigned int>(firstRowTop()) || y >= static_cast<unsigned int>(bottom))
        return -1;
    return static_cast<int>(y - firstRowTop()) / kRowHeight;
}

// A press on the frame or below the last entry selects nothing.
void PlaylistView::press(unsigned int, unsigned int y, time_t) {
    std::lock_guard<std::mutex> hold(lock);
    touching = true;
    dragging = false;
    cancelled = false;
    touchY = y;
    touchFirst = first;
    const int row = rowAt(y);
    selected = row >= 0 && first + row < count ? first + row : -1;
}

// Until the finger has moved kTapSlop pixels the touch stays a tap. After that it is a drag: the
// selection is dropped and the list moves by whole rows, since the division truncates toward zero.
// lastScroll is stamped only when the list actually moved, and it holds back following in
// setEntries.
void PlaylistView::move(unsigned int, unsigned int y, time_t now) {
    std::lock_guard<std::mutex> hold(lock);
    if (!touching || cancelled) return;
    const int moved = static_cast<int>(y) - static_cast<int>(touchY);
    if (!dragging && std::abs(moved) < kTapSlop) return;
    dragging = true;
    selected = -1;
    // The list follows the finger: a finger moved up shows later entries.
    const int before = first;
    scrollTo(touchFirst - moved / kRowHeight);
    if (first != before) lastScroll = now;
}

// move takes the lock itself, so it must run before the guard. Its last movement can still turn a
// tap into a drag, and only a tap on an entry plays it.
TouchAction PlaylistView::release(unsigned int x, unsigned int y, time_t now) {
    move(x, y, now);
    std::lock_guard<std::mutex> hold(lock);
    TouchAction action;
    if (touching && !dragging && !cancelled && selected >= 0)
        action = {TouchAction::PlayEntry, selected};
    touching = false;
    dragging = false;
    cancelled = false;
    selected = -1;
    return action;
}
