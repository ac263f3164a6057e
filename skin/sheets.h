// The sprite sheets of one skin and the playlist colours its PLEDIT.TXT
// names: read once by load() and never changed afterwards, so any thread may
// draw from them.
//
//   SkinSheets sheets;
//   sheets.load("winamp");                 // res/winamp, an installed skin or a path
//   g.drawImage(&sheets.mainImage, 0, 0);
//
// The main window's state is elsewhere (skin/mainstate.h); drawing takes the
// sheets and a state (skin/mainwindow.h).
#pragma once

#include <string>

#include "display/pngimage.h"

// Whether the sheet file at `path` decodes as the loader needs it; a sheet
// that does not is taken from the built-in skin. For the self-check.
bool sheetDecodes(const std::string& path);

// The sheets the classic layout draws the main window from, in the classic
// geometry (MAIN 275 x 116, TITLEBAR 344 x 87, ...): an imported classic
// skin's own sheets, kept in its classic/ folder.
struct ClassicSheets {
    PngImage mainImage;
    PngImage titleBarImage;
    PngImage cButtonsImage;
    PngImage posBarImage;
    PngImage volumeImage;
    PngImage shuffleRepImage;
    PngImage playPauseImage;
    PngImage monoStereoImage;
};

class SkinSheets {
public:
    SkinSheets() = default;
    SkinSheets(const SkinSheets&) = delete;
    SkinSheets& operator=(const SkinSheets&) = delete;

    // Reads the sheets and PLEDIT.TXT of the skin directory that `name`
    // resolves to (resolveSkinDir in skin/skinfiles.h). A sheet that is
    // missing or does not decode is taken from the built-in default skin.
    // Prints its progress; call it once, before anything draws.
    void load(const char* name);
    // Reads the classic sheets of the same skin from its classic/ folder,
    // silently; one that is missing or does not decode is taken from the
    // built-in classic art. Call it after load(), before anything draws.
    void loadClassic(const char* name);

    // Playlist colours of PLEDIT.TXT, section Text (0 when missing).
    unsigned int colorNormal = 0;
    unsigned int colorCurrent = 0;
    unsigned int colorNormalBG = 0;
    unsigned int colorSelectedBG = 0;

    // The sheets, in the order they are loaded. Not const only because
    // Graphics takes sheets by plain pointer; drawing reads them alone.
    PngImage mainImage;
    PngImage plEditImage;
    PngImage textImage;
    PngImage numImage;
    PngImage playPauseImage;
    PngImage monoStereoImage;
    PngImage cButtonsImage;
    PngImage posBarImage;
    PngImage shuffleRepImage;
    PngImage titleBarImage;
    PngImage volumeImage;

    ClassicSheets classic;
    // The equalizer panel's art (skin/eqpanel.h); read without a word printed.
    PngImage eqMainImage;
};
