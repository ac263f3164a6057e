// Where a skin's files come from: the sheet file names every skin directory
// uses, the default skin compiled into the program, the skins folder, and how
// a skin chosen by name or path is found.
//
//   std::string dir = resolveSkinDir("winamp");        // "res/winamp"
//   std::string_view png = builtinSkinFile("MAIN.PNG");  // the default skin's bytes
//
// Everything here is a pure function of its arguments, the environment and
// the file system; safe to call from any thread.
#pragma once

#include <string>
#include <string_view>

// The sheet files of a skin directory, in the order the loader reads them.
inline constexpr int kSheetCount = 11;
inline constexpr const char* kSheetFiles[kSheetCount] = {
    "MAIN.PNG",     "PLEDIT.PNG", "TEXT.PNG",    "NUMS_EX.PNG",  "PLAYPAUS.PNG", "MONOSTER.PNG",
    "CBUTTONS.PNG", "POSBAR.PNG", "SHUFREP.PNG", "TITLEBAR.PNG", "VOLUME.PNG",
};

// The sheets the classic layout draws its main window from, in their
// classic geometry, kept in a skin's classic/ folder (an imported classic
// skin's own sheets; the built-in skin's classic art). Their order is
// ClassicSheets' (skin/sheets.h).
inline constexpr const char* kClassicFolder = "classic";
inline constexpr int kClassicSheetCount = 8;
inline constexpr const char* kClassicSheetFiles[kClassicSheetCount] = {
    "MAIN.PNG",   "TITLEBAR.PNG", "CBUTTONS.PNG", "POSBAR.PNG",
    "VOLUME.PNG", "SHUFREP.PNG",  "PLAYPAUS.PNG", "MONOSTER.PNG",
};

// No sheet of any skin comes near this many pixels per side (the tallest,
// VOLUME, has 433 rows); a larger one is taken as damaged rather than
// decoded into hundreds of megabytes.
inline constexpr unsigned int kMaxSheetSide = 1024;

// The default skin's file `name` ("MAIN.PNG" ... "VOLUME.PNG", "PLEDIT.TXT",
// "classic/MAIN.PNG" ...), as compiled into the program from res/winamp;
// empty for any other name.
// The bytes live as long as the program.
std::string_view builtinSkinFile(std::string_view name);

// The folder installed skins live in: $XDG_DATA_HOME/brelko/skins, or
// $HOME/.local/share/brelko/skins when XDG_DATA_HOME is unset or relative;
// empty when neither variable helps.
std::string skinsFolder();

// The skins an installed program comes with: <prefix>/share/brelko/skins.
std::string installedSkinsFolder();

// The directory of a skin chosen by the user: a choice holding a "/" is a
// path and is taken as it is; a plain name is res/NAME below the working
// directory when that is a directory, else NAME in the skins folder when
// that is one, else NAME in `installed` when that is one, else res/NAME
// (which then holds no sheets, and the loader falls back to the built-in
// skin).
std::string resolveSkinDir(const std::string& choice,
                           const std::string& installed = installedSkinsFolder());
