// Probe skin writer and canvas decoder for the skin tests (see probeskin.h).
#include "tests/skin/probeskin.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "display/canvas.h"

namespace {

// Indexed by Sheet, so this order must match the enum; names uses the same order for describe().
const char* const files[SHEET_COUNT] = {
    "MAIN.PNG",     "PLEDIT.PNG", "TEXT.PNG",    "NUMS_EX.PNG",  "PLAYPAUS.PNG", "MONOSTER.PNG",
    "CBUTTONS.PNG", "POSBAR.PNG", "SHUFREP.PNG", "TITLEBAR.PNG", "VOLUME.PNG",
};
const char* const names[SHEET_COUNT] = {
    "MAIN",     "PLEDIT", "TEXT",    "NUMS_EX",  "PLAYPAUS", "MONOSTER",
    "CBUTTONS", "POSBAR", "SHUFREP", "TITLEBAR", "VOLUME",
};
// Number ranges: the largest size any test gives a sheet, so that pixels of
// different sheets never share a number.
const SheetSize ranges[SHEET_COUNT] = {
    {275, 116}, {280, 186}, {155, 18}, {108, 13}, {27, 9},   {57, 24},
    {136, 36},  {307, 10},  {92, 85},  {275, 15}, {68, 433},
};
// Just large enough for every sprite cut from them; MAIN is wider than the
// screen, as classic skins are.
const SheetSize defaults[SHEET_COUNT] = {
    {275, 116}, {280, 186}, {155, 18}, {108, 13}, {27, 9},   {56, 24},
    {136, 36},  {272, 10},  {92, 85},  {275, 15}, {68, 432},
};

// First pixel number of each sheet; 0 is kept for "nothing drawn".
int base(int sheet) {
    // The areas of all earlier ranges are summed, e.g. base(MAIN) = 1 and base(PLEDIT) = 1 + 275 *
    // 116 = 31901. The largest number, 139140, fits the 18 bits carried by three 6-bit channels.
    int first = 1;
    for (int s = 0; s < sheet; s++) first += ranges[s].width * ranges[s].height;
    return first;
}

// Numbers are row-major over the range width rather than the written size, so a sheet written
// smaller decodes to the same coordinates.
int pixelNumber(Sheet sheet, int x, int y) { return base(sheet) + y * ranges[sheet].width + x; }

}  // namespace

const char* sheetFile(Sheet sheet) { return files[sheet]; }
SheetSize defaultSize(Sheet sheet) { return defaults[sheet]; }

void writeProbeSheet(const std::string& path, Sheet sheet, SheetSize size) {
    // A sheet larger than its range would reuse numbers that belong to the next sheet.
    if (size.width > ranges[sheet].width || size.height > ranges[sheet].height)
        throw std::logic_error("probe sheet larger than its number range");
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error; the structs are freed and the file closed before the
    // exception is thrown.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        throw std::runtime_error("libpng failed writing " + path);
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, size.width, size.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size.width * 3);
    for (int y = 0; y < size.height; y++) {
        for (int x = 0; x < size.width; x++) {
            const int n = pixelNumber(sheet, x, y);
            // 6 significant bits per channel; the low two bits are set so
            // that a packing that kept them would show.
            row[3 * x] = static_cast<png_byte>((n >> 12 & 63) << 2 | 3);
            row[3 * x + 1] = static_cast<png_byte>((n >> 6 & 63) << 2 | 3);
            row[3 * x + 2] = static_cast<png_byte>((n & 63) << 2 | 3);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

void writeProbeSkin(const std::string& dir) {
    // mkdir's result is ignored, so an existing directory is simply reused.
    mkdir(dir.c_str(), 0755);
    for (int s = 0; s < SHEET_COUNT; s++)
        writeProbeSheet(dir + "/" + files[s], static_cast<Sheet>(s), defaults[s]);
    // The skin's own PLEDIT.TXT; tests that need other colours overwrite or remove it after this
    // call.
    std::ofstream(dir + "/PLEDIT.TXT") << "[Text]\nNormal=00FF00\nCurrent=FFFFFF\n";
}

Probe probeAt(const Canvas& canvas, int x, int y) {
    const unsigned char* p = canvas.getBuffer() + y * Canvas::ROW_BYTES + x * 3;
    // This reverses the canvas's packing as read here: blue sits in byte 0's low six bits, green
    // in byte 0's top two bits and byte 1's low four, and red in byte 1's top four bits and byte
    // 2's low two.
    const int blue = p[0] & 63;
    const int green = p[0] >> 6 | (p[1] & 15) << 2;
    const int red = p[1] >> 4 | (p[2] & 3) << 4;
    const int n = red << 12 | green << 6 | blue;
    Probe probe;
    // The scan runs from the last sheet down and takes the first base not above n, which is the
    // sheet whose range holds n. An n of 0 skips the loop and leaves sheet at -1 for nothing
    // drawn.
    for (int s = SHEET_COUNT - 1; s >= 0 && n != 0; s--) {
        if (n >= base(s)) {
            probe.sheet = s;
            probe.x = (n - base(s)) % ranges[s].width;
            probe.y = (n - base(s)) / ranges[s].width;
            break;
        }
    }
    return probe;
}

std::string describe(const Probe& probe) {
    if (probe.sheet < 0) return "nothing";
    std::ostringstream text;
    text << names[probe.sheet] << "(" << probe.x << "," << probe.y << ")";
    return text.str();
}

ExpectedFrame::ExpectedFrame() : pixels(240 * 320) {}

ExpectedFrame& ExpectedFrame::sprite(Sheet sheet, int srcX, int srcY, int width, int height,
                                     int dstX, int dstY) {
    // Throws rather than clips, so callers must give the size that was actually drawn.
    if (dstX < 0 || dstY < 0 || dstX + width > 240 || dstY + height > 320)
        throw std::logic_error("expected sprite must be given clipped to the screen");
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Later sprites overwrite earlier ones, matching painting order.
            Probe& p = pixels[(dstY + y) * 240 + dstX + x];
            p.sheet = sheet;
            p.x = srcX + x;
            p.y = srcY + y;
        }
    }
    return *this;
}

::testing::AssertionResult sameFrame(const Canvas& canvas, const ExpectedFrame& expected) {
    int wrong = 0;
    std::ostringstream report;
    for (int y = 0; y < 320; y++) {
        for (int x = 0; x < 240; x++) {
            const Probe got = probeAt(canvas, x, y);
            if (got == expected.at(x, y)) continue;
            // Every mismatch is counted, but only the first five in row-major order are described.
            if (wrong++ < 5) {
                report << "\n  at (" << x << "," << y << ") expected "
                       << describe(expected.at(x, y)) << ", drawn " << describe(got);
            }
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << report.str();
}

Point textCell(char c) {
    // Both letter cases use the same cells in row 0 and digits use row 6; any other byte draws the
    // blank cell at (25, 12).
    if (c >= 'A' && c <= 'Z') return {5 * (c - 'A'), 0};
    if (c >= 'a' && c <= 'z') return {5 * (c - 'a'), 0};
    if (c >= '0' && c <= '9') return {5 * (c - '0'), 6};
    return {25, 12};
}

char glyphAt(const Canvas& canvas, int x, int y) {
    const Probe p = probeAt(canvas, x, y);
    if (p.sheet < 0) return '\0';
    // Only a TEXT pixel on a cell's first column (x a multiple of 5) identifies a glyph; anything
    // else drawn counts as '*'.
    if (p.sheet != TEXT || p.x % 5 != 0) return '*';
    if (p.y == 0 && p.x < 130) return static_cast<char>('A' + p.x / 5);
    if (p.y == 6 && p.x < 50) return static_cast<char>('0' + p.x / 5);
    if (p.y == 12 && p.x == 25) return ' ';
    return '*';
}
