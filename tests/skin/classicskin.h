// Test support for classic skin import: classic skins made from our own
// default art or from probe pixels, written as BMP files of several kinds and
// packed into zip archives, the way skin authors ship them.
//
// Our art in the classic layout: every sprite our skin draws is put where the
// classic sheets keep it (the reverse of the importer), colours rotated
// (r, g, b) -> (g, b, r) so that imported sheets can be told from the
// built-in ones. Probe pixels: every pixel of every classic sheet has its own
// colour, even after the canvas keeps only 6 bits per channel, so a pixel on
// screen tells exactly which classic sheet pixel it came from.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "skin/classic/image.h"

enum Classic {
    cMAIN,
    cTITLEBAR,
    cCBUTTONS,
    cPOSBAR,
    cVOLUME,
    cNUMS_EX,
    cNUMBERS,
    cTEXT,
    cPLAYPAUS,
    cMONOSTER,
    cSHUFREP,
    cPLEDIT,
    CLASSIC_COUNT
};
const char* classicName(Classic sheet);  // "MAIN", "NUMS_EX", ...

using ClassicSkin = std::map<Classic, Image>;
// All twelve sheets; NUMBERS is the first 99 columns of NUMS_EX.
ClassicSkin classicFromDefaultSkin();
ClassicSkin classicProbe();

// One of our built-in sheets ("PLAYPAUS.PNG"), decoded.
Image builtinSheet(const char* file);

// BMP files of a picture. bpp 1, 4 or 8 need at most 2^bpp colours (the
// palette holds exactly the colours used); `rle` compresses 8-bit pictures
// as RLE8 with runs only. Rows are bottom-up unless `topDown`.
struct BmpOptions {
    int bpp = 24;
    bool rle = false;
    bool topDown = false;
    int headerSize = 40;  // 12 (OS/2), 40 or 108
    int alpha = 255;      // fourth byte of 32-bit pixels
};
std::string encodeBmp(const Image& image, const BmpOptions& options = {});

// A BMP file around given pixel bytes: `height` negative for top-down rows,
// `compression` 0 (none), 1 (RLE8) or 2 (RLE4); palette entries as 0xRRGGBB.
std::string bmpFile(int width, int height, int bpp, int compression,
                    const std::vector<unsigned>& palette, const std::string& pixels,
                    int headerSize = 40);

// A zip archive. A symlink entry is marked as a Unix symbolic link.
struct ZipEntry {
    std::string name;
    std::string bytes;
    bool symlink = false;
};
std::string zipArchive(const std::vector<ZipEntry>& entries);
