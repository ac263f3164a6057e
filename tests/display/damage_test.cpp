// Tests of FrameDamage: which pixel span of which row it reports after
// changes to single bytes of a frame, and when it reports everything.
#include "display/damage.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "display/canvas.h"

namespace {

using Spans = std::vector<std::tuple<int, int, int>>;  // row, first, last

// Turns the reported spans into (row, first, last) tuples, so that EXPECT_EQ can compare them with
// a literal list and print both sides when they differ.
Spans spansOf(const std::vector<FrameDamage::Span>& spans) {
    Spans out;
    for (const FrameDamage::Span& s : spans) out.emplace_back(s.row, s.first, s.last);
    return out;
}

// The report when everything is damaged: one span per row, in row order, from column 0 to WIDTH.
// `last` is one past the final column, as the cases show: pixel 10 alone gives 10 to 11.
Spans wholeFrame() {
    Spans out;
    for (int row = 0; row < Canvas::HEIGHT; row++) out.emplace_back(row, 0, Canvas::WIDTH);
    return out;
}

// One changed byte: byte `byte` (0..2) of pixel x in row y.
struct Change {
    int x, y, byte;
};

struct DamageCase {
    const char* name;
    std::vector<Change> changes;
    Spans expected;
};

// Names the case in test listings (instead of a dump of its bytes).
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class FrameDamageChanges : public testing::TestWithParam<DamageCase> {};

// The first update only records the all-0x21 frame, and its report is discarded. Each change then
// flips bit 0x40 of one byte, so that byte is sure to differ. A case that named the same byte
// twice would flip it back and cancel out.
TEST_P(FrameDamageChanges, ReportsTheChangedSpanOfEachRow) {
    std::vector<unsigned char> frame(Canvas::BUFFER_SIZE, 0x21);
    FrameDamage damage;
    damage.update(frame.data());
    for (const Change& c : GetParam().changes)
        frame[c.y * Canvas::ROW_BYTES + c.x * Canvas::BYTES_PER_PIXEL + c.byte] ^= 0x40;
    EXPECT_EQ(spansOf(damage.update(frame.data())), GetParam().expected);
}

// The cases expect byte 0 and byte 2 of a pixel to give the same one-pixel span. Several pixels in
// one row merge into a single span from the leftmost to one past the rightmost (12, 20 and 30 give
// 12 to 31). Rows come out in ascending order whatever order the changes were made in.
const DamageCase damageCases[] = {
    {"Nothing", {}, {}},
    {"FirstByteOfAPixel", {{10, 5, 0}}, {{5, 10, 11}}},
    {"LastByteOfAPixel", {{10, 5, 2}}, {{5, 10, 11}}},
    {"FirstAndLastPixelOfTheScreen", {{0, 0, 0}, {239, 319, 2}}, {{0, 0, 1}, {319, 239, 240}}},
    {"PixelsApartInOneRowGiveOneSpan", {{30, 7, 1}, {12, 7, 2}, {20, 7, 0}}, {{7, 12, 31}}},
    {"BothEndsOfARowGiveTheWholeRow", {{0, 100, 1}, {239, 100, 1}}, {{100, 0, 240}}},
    {"RowsInOrder", {{4, 200, 0}, {8, 3, 1}, {5, 4, 2}}, {{3, 8, 9}, {4, 5, 6}, {200, 4, 5}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FrameDamageChanges, testing::ValuesIn(damageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             return info.param.name;
                         });

// After the first update, each update compares against the frame given to the update before it.
TEST(FrameDamage, WholeFirstAndAfterInvalidateOtherwiseAgainstTheFrameBefore) {
    std::vector<unsigned char> frame(Canvas::BUFFER_SIZE, 0);
    FrameDamage damage;
    EXPECT_EQ(spansOf(damage.update(frame.data())), wholeFrame()) << "first update";
    EXPECT_EQ(spansOf(damage.update(frame.data())), Spans{});

    frame[Canvas::ROW_BYTES + 3] = 1;  // pixel 1 of row 1
    EXPECT_EQ(spansOf(damage.update(frame.data())), (Spans{{1, 1, 2}}));
    EXPECT_EQ(spansOf(damage.update(frame.data())), Spans{}) << "the change is known now";
    frame[Canvas::ROW_BYTES + 3] = 0;
    // Restoring the byte also counts as a change, because the comparison is with the previous
    // update's frame, not with the first one.
    EXPECT_EQ(spansOf(damage.update(frame.data())), (Spans{{1, 1, 2}})) << "changed back";

    damage.invalidate();
    // After invalidate the frame is reported whole, even though nothing in it changed.
    EXPECT_EQ(spansOf(damage.update(frame.data())), wholeFrame()) << "after invalidate";
    EXPECT_EQ(spansOf(damage.update(frame.data())), Spans{});
}

}  // namespace
