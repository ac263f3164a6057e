// Reading BMP files, the sheet format of classic skins, from memory.
//
//   ImageResult sheet = decodeBmp(bytes);
//   if (!sheet.error.empty()) ...   // e.g. "truncated: 5208 bytes of pixels, 310 present"
//
// Every variant the format allows for a picture is read: 1, 4, 8 bit palette,
// 16, 24, 32 bit, bit fields, top-down rows, the 12-byte OS/2 header and the
// 40, 56, 108 and 124-byte Windows headers. Direct-colour pictures go
// through stb_image; palette pictures are unpacked here, plain or RLE8 and
// RLE4 (which stb_image refuses and Winamp's own base skin uses). The input
// is untrusted: sizes beyond
// kMaxSheetSide, pixel data running past the end, colour indices past the
// palette and unknown compressions are refused with a reason, never read.
// Stateless; any thread.
#pragma once

#include <string_view>

#include "skin/classic/image.h"

ImageResult decodeBmp(std::string_view bytes);

// A sheet file of a skin archive: BMP, or PNG (which some players accept),
// told apart by their first bytes.
ImageResult decodeSheet(std::string_view bytes);
