// Classic skins for the import tests (see classicskin.h).
#include "tests/skin/classicskin.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "skin/skinfiles.h"

namespace {

// Indexed by Classic, so the order follows the enum in classicskin.h; classicName returns these.
const char* const names[CLASSIC_COUNT] = {
    "MAIN",    "TITLEBAR", "CBUTTONS", "POSBAR",   "VOLUME",  "NUMS_EX",
    "NUMBERS", "TEXT",     "PLAYPAUS", "MONOSTER", "SHUFREP", "PLEDIT",
};
// Width and height of each classic sheet, in the same Classic order; both classicFromDefaultSkin
// and classicProbe make every sheet this size.
const int sizes[CLASSIC_COUNT][2] = {
    {275, 116}, {344, 87}, {136, 36}, {307, 10}, {68, 433}, {108, 13},
    {99, 13},   {155, 18}, {42, 9},   {56, 24},  {92, 85},  {280, 186},
};

void copy(const Image& src, int sx, int sy, int w, int h, Image& dst, int dx, int dy) {
    copyRect(src, sx, sy, w, h, dst, dx, dy);
}

}  // namespace

const char* classicName(Classic sheet) { return names[sheet]; }

// Decodes the PNG bytes that builtinSkinFile gives for the name. A decoder error becomes a
// runtime_error that starts with the file name, so a test stops before it compares against a sheet
// that was never read.
Image builtinSheet(const char* file) {
    ImageResult read = decodePng(builtinSkinFile(file));
    if (!read.error.empty()) throw std::runtime_error(std::string(file) + ": " + read.error);
    return read.image;
}

ClassicSkin classicFromDefaultSkin() {
    ClassicSkin c;
    // Each sheet starts at its classic size before any sprite is copied in, so a region that no
    // copy reaches keeps what the Image constructor gives it.
    for (int s = 0; s < CLASSIC_COUNT; s++) c[Classic(s)] = Image(sizes[s][0], sizes[s][1]);

    // MAIN: our regions moved back to where the classic window has them.
    const Image main = builtinSheet("MAIN.PNG");
    // Our MAIN is copied whole first, and the blocks below then overwrite parts of it.
    copy(main, 0, 0, 275, 116, c[cMAIN], 0, 0);
    // Each block is an inclusive box x0..x1, y0..y1 on the classic sheet, filled from our MAIN
    // shifted by (dx, dy).
    const struct {
        int x0, x1, y0, y1, dx, dy;
    } blocks[] = {
        {271, 274, 0, 115, -35, 0},  {36, 68, 24, 40, -7, 0},     {69, 99, 24, 40, -6, 0},
        {105, 240, 23, 37, -9, -1},  {257, 270, 23, 37, -35, -1}, {105, 151, 39, 53, -6, 0},
        {151, 180, 39, 53, -5, 0},   {212, 271, 39, 53, -36, 0},  {105, 176, 55, 70, -37, 0},
        {218, 269, 56, 70, -34, 0},  {158, 271, 70, 84, -36, 0},  {13, 135, 86, 108, -1, 0},
        {162, 241, 87, 108, -6, -1},
    };
    // The spans are inclusive, hence the +1. For the first block, columns 236..239 of our MAIN
    // land at 271..274 over all 116 rows.
    for (const auto& b : blocks)
        copy(main, b.x0 + b.dx, b.y0 + b.dy, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1, c[cMAIN], b.x0,
             b.y0);

    // TITLEBAR: our 240 columns with the 35 we leave out made of column 204.
    const Image title = builtinSheet("TITLEBAR.PNG");
    Image& bar = c[cTITLEBAR];
    // Columns 0..231 (27 + 205) go straight across.
    copy(title, 0, 0, 27 + 205, 15, bar, 0, 0);
    // Destination columns 232..266 are each a copy of source column 231.
    for (int x = 205; x < 240; x++) copy(title, 27 + 204, 0, 1, 15, bar, 27 + x, 0);
    // The rest of our bar, from source column 232, shifts right by 35 and starts at 267.
    copy(title, 27 + 205, 0, 35, 15, bar, 27 + 240, 0);
    // Rows 0..14 are copied to rows 15..29, so both title bar states show the same pixels.
    copy(bar, 0, 0, 344, 15, bar, 0, 15);    // the unfocused bar
    copy(main, 10, 22, 8, 43, bar, 304, 0);  // clutter bar

    // POSBAR: the bar stretched to 248 columns; thumbs at 248 and 278.
    const Image pos = builtinSheet("POSBAR.PNG");
    // Each of the 248 classic columns samples our 212-column bar at x * 212 / 248, rounded down: x
    // 124 takes column 106, and x 247 takes column 211.
    for (int x = 0; x < 248; x++) copy(pos, x * 212 / 248, 0, 1, 10, c[cPOSBAR], x, 0);
    // Two thumbs 29 wide, from our columns 212 and 242, go to classic columns 248 and 278. The
    // second ends at 278 + 29 = 307, the sheet's width.
    copy(pos, 212, 0, 29, 10, c[cPOSBAR], 248, 0);
    copy(pos, 242, 0, 29, 10, c[cPOSBAR], 278, 0);

    // VOLUME: strips as they are; thumbs 11 rows high, released at x 15.
    const Image volume = builtinSheet("VOLUME.PNG");
    copy(volume, 0, 0, 68, 422, c[cVOLUME], 0, 0);
    // Our thumb at x 0 becomes the one at x 15. Its first row is written twice, at rows 422 and
    // 423, and its ten rows follow from 423, which makes 11 rows.
    copy(volume, 0, 422, 14, 1, c[cVOLUME], 15, 422);
    copy(volume, 0, 422, 14, 10, c[cVOLUME], 15, 423);
    // Our thumb at x 14 goes to x 0 in the same two steps.
    copy(volume, 14, 422, 14, 1, c[cVOLUME], 0, 422);
    copy(volume, 14, 422, 14, 10, c[cVOLUME], 0, 423);

    copy(builtinSheet("CBUTTONS.PNG"), 0, 0, 136, 36, c[cCBUTTONS], 0, 0);
    const Image nums = builtinSheet("NUMS_EX.PNG");
    copy(nums, 0, 0, 108, 13, c[cNUMS_EX], 0, 0);
    copy(nums, 0, 0, 99, 13, c[cNUMBERS], 0, 0);

    // TEXT: our "@" is one column right of the classic cell.
    const Image text = builtinSheet("TEXT.PNG");
    copy(text, 0, 0, 155, 18, c[cTEXT], 0, 0);
    // After the whole copy, the 5 x 6 cell at our x 136 is written one column left, at x 135.
    copy(text, 136, 0, 5, 6, c[cTEXT], 135, 0);

    copy(builtinSheet("PLAYPAUS.PNG"), 0, 0, 27, 9, c[cPLAYPAUS], 0, 0);

    // MONOSTER: stereo 29 and mono 27 wide, from our two halves of 28.
    const Image mono = builtinSheet("MONOSTER.PNG");
    copy(mono, 0, 0, 28, 24, c[cMONOSTER], 0, 0);
    // Column 27, the last of our first half, is repeated at 28 so that this half is 29 wide. Our
    // second half (columns 28..54) then starts at 29 and stays 27 wide.
    copy(mono, 27, 0, 1, 24, c[cMONOSTER], 28, 0);
    copy(mono, 28, 0, 27, 24, c[cMONOSTER], 29, 0);

    // SHUFREP: the shuffle button's last column repeats its one before. The
    // released buttons' outer rings, which we do not cut, show what our MAIN
    // shows around the buttons.
    const Image shufrep = builtinSheet("SHUFREP.PNG");
    copy(shufrep, 0, 0, 74, 84, c[cSHUFREP], 0, 0);
    // Column 73 is repeated at 74, but only for rows 0..59.
    copy(shufrep, 73, 0, 1, 60, c[cSHUFREP], 74, 0);
    // Each ring is a rectangle (x, y, w, h) of the classic sheet, filled from our MAIN at
    // (screenX, screenY), where our window shows the background around that button.
    const struct {
        int x, y, w, h, screenX, screenY;
    } rings[] = {{28, 0, 47, 15, 158, 88},
                 {0, 0, 28, 15, 204, 88},
                 {0, 61, 46, 12, 185, 58},
                 {0, 73, 46, 12, 185, 58}};
    for (const auto& r : rings) copy(main, r.screenX, r.screenY, r.w, r.h, c[cSHUFREP], r.x, r.y);
    // Each of these rectangles lies one pixel inside a ring and is restored from our SHUFREP at
    // the same place, so only the ring's border keeps MAIN pixels. For example, the face at (29,
    // 1), 45 x 13, sits inside the ring at (28, 0), 47 x 15.
    for (const auto& s :
         {std::array{29, 1, 45, 13}, std::array{1, 1, 27, 13}, std::array{1, 62, 21, 10},
          std::array{23, 62, 21, 10}, std::array{1, 74, 21, 10}, std::array{23, 74, 21, 10}})
        copy(shufrep, s[0], s[1], s[2], s[3], c[cSHUFREP], s[0], s[1]);  // the parts we draw

    copy(builtinSheet("PLEDIT.PNG"), 0, 0, 280, 186, c[cPLEDIT], 0, 0);

    // This runs after every copy, including the copy within TITLEBAR, so each pixel is rotated
    // exactly once: (10, 20, 30) becomes (20, 30, 10).
    for (auto& [sheet, image] : c) {
        for (size_t i = 0; i < image.rgb.size(); i += 3)
            std::rotate(&image.rgb[i], &image.rgb[i + 1], &image.rgb[i + 3]);
    }
    return c;
}

ClassicSkin classicProbe() {
    ClassicSkin c;
    int n = 1;  // 0 would look like an untouched black canvas
    for (int s = 0; s < CLASSIC_COUNT; s++) {
        Image image(sizes[s][0], sizes[s][1]);
        // n counts across all sheets, not per sheet, so no two pixels of the whole skin share a
        // number.
        for (size_t i = 0; i < image.rgb.size(); i += 3, n++) {
            // The canvas keeps the top 6 bits; the low two are set so that
            // a packing that kept them would show.
            image.rgb[i] = static_cast<unsigned char>((n >> 12 & 63) << 2 | 3);
            // Bits 12..17 of n go to red, bits 6..11 to green and bits 0..5 to blue. So n 1 gives
            // (3, 3, 7), and n 64 gives (3, 7, 3).
            image.rgb[i + 1] = static_cast<unsigned char>((n >> 6 & 63) << 2 | 3);
            image.rgb[i + 2] = static_cast<unsigned char>((n & 63) << 2 | 3);
        }
        c[Classic(s)] = std::move(image);
    }
    // The counter must stay below 1 << 18, the range that three 6-bit fields hold. It is checked
    // once, after every sheet is filled.
    if (n >= 1 << 18) throw std::logic_error("probe numbers overflow 18 bits");
    return c;
}

namespace {

// Appends the low 16 bits of v as two bytes, low byte first, the order BMP headers use.
void put16(std::string& b, unsigned v) {
    b += char(v & 255);
    b += char(v >> 8 & 255);
}
// Also low byte first: 0x12345678 appends 78 56 34 12.
void put32(std::string& b, unsigned v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// The three bytes at image.at(x, y) as 0xRRGGBB, with the first byte highest.
unsigned rgbAt(const Image& image, int x, int y) {
    const unsigned char* p = image.at(x, y);
    return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
}

}  // namespace

// At palette depths the colours are collected first. The rows are then built one at a time and
// passed to bmpFile with matching header fields.
std::string encodeBmp(const Image& image, const BmpOptions& o) {
    std::vector<unsigned> palette;
    if (o.bpp <= 8) {
        // Colours enter the palette in the order they are first met, scanning rows top to bottom
        // and left to right.
        for (size_t i = 0; i < image.rgb.size() / 3; i++) {
            const unsigned c = rgbAt(image, int(i % image.width), int(i / image.width));
            if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
        }
        // This is checked after the scan, so a picture with 17 colours at 4 bpp throws.
        if (palette.size() > (1u << o.bpp))
            throw std::logic_error("too many colours for the depth");
    }
    // A pixel's position in the palette. It only means something when the palette was built, which
    // is at bpp 8 or less.
    auto index = [&](int x, int y) {
        return unsigned(std::find(palette.begin(), palette.end(), rgbAt(image, x, y)) -
                        palette.begin());
    };

    std::string pixels;
    for (int r = 0; r < image.height; r++) {
        // Rows run bottom-up unless topDown is set: r 0 writes the picture's last row.
        const int y = o.topDown ? r : image.height - 1 - r;
        std::string row;
        if (o.rle) {
            // Runs of one palette index, cut at 255 (the most a count byte holds) or at the row's
            // end. Each run is written as count then index, so indices 5 5 5 2 give 03 05 01 02.
            for (int x = 0; x < image.width;) {
                int run = 1;
                while (x + run < image.width && run < 255 && index(x + run, y) == index(x, y))
                    run++;
                row += char(run);
                row += char(index(x, y));
                x += run;
            }
            // End-of-line escape. RLE rows get no 4-byte padding.
            row += std::string("\0\0", 2);
        } else {
            unsigned bits = 0, count = 0;
            for (int x = 0; x < image.width; x++) {
                const unsigned c = rgbAt(image, x, y);
                // Bytes go blue, green, red, then the fixed alpha byte at 32 bpp.
                if (o.bpp == 24 || o.bpp == 32) {
                    row += char(c & 255);
                    row += char(c >> 8 & 255);
                    row += char(c >> 16);
                    if (o.bpp == 32) row += char(o.alpha);
                } else if (o.bpp == 16) {  // 5-5-5
                    // Takes the top five bits of each channel, with red highest: white 0xFFFFFF
                    // gives 0x7FFF, written FF 7F.
                    put16(row, (c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31));
                } else {
                    // Indices pack from the high bits down, and a byte is written each time eight
                    // bits are full, so at 8 bpp each pixel is one byte.
                    bits = bits << o.bpp | index(x, y);
                    count += o.bpp;
                    if (count == 8) {
                        row += char(bits);
                        bits = count = 0;
                    }
                }
            }
            // A partial last byte is shifted into its high bits: at 4 bpp, indices 1 2 3 give 0x12
            // then 0x30. Each row is then padded with zeros to a multiple of 4 bytes.
            if (count > 0) row += char(bits << (8 - count));
            while (row.size() % 4) row += '\0';
        }
        pixels += row;
    }
    // End-of-bitmap escape after the last row.
    if (o.rle) pixels += std::string("\0\1", 2);

    // A negative height marks top-down rows; compression 1 is RLE8.
    return bmpFile(image.width, o.topDown ? -image.height : image.height, o.bpp, o.rle ? 1 : 0,
                   palette, pixels, o.headerSize);
}

std::string bmpFile(int width, int height, int bpp, int compression,
                    const std::vector<unsigned>& palette, const std::string& pixels,
                    int headerSize) {
    // The 12-byte OS/2 header has 3-byte palette entries; the other headers have 4-byte entries.
    const int entrySize = headerSize == 12 ? 3 : 4;
    // Pixels start after the 14-byte file header, the info header and the palette. A 40-byte
    // header with 16 colours gives 14 + 40 + 64 = 118.
    const unsigned offset = 14 + headerSize + unsigned(palette.size()) * entrySize;
    std::string b = "BM";
    put32(b, offset + unsigned(pixels.size()));
    put32(b, 0);
    put32(b, offset);
    put32(b, headerSize);
    // The OS/2 header has 16-bit width and height fields and no compression or size fields, so a
    // negative height is written as its low 16 bits.
    if (headerSize == 12) {
        put16(b, width);
        put16(b, height);
        put16(b, 1);
        put16(b, bpp);
    } else {
        put32(b, width);
        put32(b, height);
        put16(b, 1);
        put16(b, bpp);
        put32(b, compression);
        put32(b, unsigned(pixels.size()));
        // 2835 pixels per metre both ways, about 72 dpi.
        put32(b, 2835);
        put32(b, 2835);
        // The colours-used field is the palette size; an important-colours value of 0 means all of
        // them.
        put32(b, unsigned(palette.size()));
        put32(b, 0);
        // V4: the masks (read by some decoders even for plain RGB), then the
        // colour space and its end points, left empty.
        if (headerSize == 108) {
            for (unsigned mask : {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}) put32(b, mask);
            // The 40 base bytes plus the four masks make 56; zeros fill the rest of the 108.
            b.append(108 - 56, '\0');
        }
    }
    for (unsigned c : palette) {
        b += char(c & 255);
        b += char(c >> 8 & 255);
        b += char(c >> 16);
        if (entrySize == 4) b += '\0';
    }
    return b + pixels;
}

std::string zipArchive(const std::vector<ZipEntry>& entries) {
    // mkstemp replaces the X's with a unique name and creates the file. Only the name is kept, and
    // libzip truncates the file and writes it.
    char path[] = "/tmp/classicskin-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("no temporary file");
    close(fd);
    int error = 0;
    zip_t* archive = zip_open(path, ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("zip_open failed");
    for (const ZipEntry& e : entries) {
        // With freep 0, libzip does not take the buffer; it reads e.bytes when zip_close runs, and
        // the caller's entries are still alive at that point.
        zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
        // ZIP_FL_ENC_RAW stores the name's bytes as given.
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW);
        if (index < 0)
            throw std::runtime_error("zip_file_add " + e.name + ": " + zip_strerror(archive));
        // Unix keeps the file mode in the upper 16 bits of the external attributes, and S_IFLNK |
        // 0777 marks a symbolic link there. Readers that honour this take the entry's bytes as the
        // link target.
        if (e.symlink)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
    // The finished archive is read back whole, and then the temporary file is removed.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::remove(path);
    return bytes;
}
