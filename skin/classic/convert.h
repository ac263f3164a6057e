// Rewriting a classic skin's sheets for our screen layout.
//
// Classic sheets hold their sprites where the classic 275 x 116 window wants
// them; our skin cuts sprites with the rectangles of skin/geometry.h for a
// 240-wide screen. The converter builds each of our eleven sheets from the
// classic sheet with the same meaning: sprites whose sizes agree are copied,
// those we cut elsewhere are moved, the seek bar is resampled to our width,
// and MAIN's art is moved region by region along with the controls drawn
// over it. A sheet the archive lacks, or that does not decode, is the
// built-in default skin's.
//
//   ArchiveRead read = readSkinArchive(bytes, classicSkinFiles());
//   ConvertedSkin skin = convertClassicSkin(read.files);
//   // skin.sheets[i] is the PNG file kSheetFiles[i], skin.pledit PLEDIT.TXT,
//   // skin.classicSheets[i] the archive's own kClassicSheetFiles[i] as PNG
//
// Beside the converted set the archive's own sheets that the classic layout
// draws are kept as they are, in their classic geometry, so that layout
// shows them exactly as their author drew them.
//
// Stateless; any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "skin/classic/archive.h"
#include "skin/skinfiles.h"

struct ConvertedSkin {
    std::string sheets[kSheetCount];  // PNG file bytes, in kSheetFiles order
    std::string pledit;               // PLEDIT.TXT in the form our loader reads
    std::string eqMain;               // EQMAIN.PNG as the archive has it; empty: the built-in
    // The archive's own sheets in kClassicSheetFiles order, unchanged, as PNG
    // files; empty for one the archive lacks (the built-in classic art is
    // drawn instead).
    std::string classicSheets[kClassicSheetCount];
    std::vector<std::string> notes;  // one line per unusable file and per built-in sheet
    std::string error;               // set when not one sheet came from the archive
};

// The archive files the converter reads (lower case): each sheet as .bmp and
// as .png, and pledit.txt.
std::vector<std::string> classicSkinFiles();

// Builds our skin from the archive files readSkinArchive found.
ConvertedSkin convertClassicSkin(const std::map<std::string, ArchiveEntry>& files);

// PLEDIT.TXT as our loader reads it: section [Text], the four colours as
// "Key = RRGGBB" and the font in double quotes. The classic file's section
// and keys may be in any case, its values may start with "#", carry quotes
// or trailing text after a second "="; keys it lacks come from `defaults`
// (a file of either form).
std::string normalisePledit(std::string_view classic, std::string_view defaults);
