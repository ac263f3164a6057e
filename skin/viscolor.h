// A skin's visualization colours (VISCOLOR.TXT): 24 colours by position, read
// as tolerantly as classic skins need.
//
//   VisColors colours = parseVisColors(text, builtinVisColors());
//   colours[0]   // the area's background; 1 the grid dots; 2..17 the analyser's
//                // rows top to bottom; 18..22 the oscilloscope, centre outwards;
//                // 23 the analyser's peaks
//
// A colour line starts (after blanks) with three decimal numbers separated by
// commas, blanks or both; what follows them (a trailing comma, a "//"
// comment, a tab and free text) is ignored. The n-th colour line gives colour
// n, so blank lines, comments and broken lines count for nothing; beyond 24
// colours lines are ignored, missing colours keep their default, and values
// above 255 are 255. Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct VisColor {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const VisColor& o) const {
        return red == o.red && green == o.green && blue == o.blue;
    }
    bool operator!=(const VisColor& o) const { return !(*this == o); }
};

inline constexpr int kVisColorCount = 24;
using VisColors = std::array<VisColor, kVisColorCount>;

// Indices with a meaning of their own.
inline constexpr int kVisBackground = 0;
inline constexpr int kVisGrid = 1;
inline constexpr int kVisAnalyserTop = 2;   // to 17, the bottom row
inline constexpr int kVisScopeCentre = 18;  // to 22, the outermost rows
inline constexpr int kVisPeak = 23;

VisColors parseVisColors(std::string_view text, const VisColors& defaults);

// The colours of the built-in skin's VISCOLOR.TXT (our own, made by the skin
// generator); a grey ramp if the program was built without one.
const VisColors& builtinVisColors();

// The normalised file an importer writes: 24 lines "R,G,B".
std::string formatVisColors(const VisColors& colours);
