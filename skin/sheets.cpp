// Loading a skin's sheets and playlist colours; see sheets.h.
#include "skin/sheets.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "config/config.h"
#include "config/log.h"
#include "skin/skinfiles.h"

namespace {

// Sheet file names, appended to the skin directory; in load order.
namespace sheetfile {
const std::string main = "/MAIN.PNG";
const std::string plEdit = "/PLEDIT.PNG";
const std::string text = "/TEXT.PNG";
const std::string num = "/NUMS_EX.PNG";
const std::string playPause = "/PLAYPAUS.PNG";
const std::string monoStereo = "/MONOSTER.PNG";
const std::string cButtons = "/CBUTTONS.PNG";
const std::string posBar = "/POSBAR.PNG";
const std::string shuffleRep = "/SHUFREP.PNG";
const std::string titleBar = "/TITLEBAR.PNG";
const std::string volume = "/VOLUME.PNG";
const std::string eqMain = "/EQMAIN.PNG";
}  // namespace sheetfile

// Parses like sscanf's "%x" (white space, sign, optional 0x, hex digits) but
// with defined results for out-of-range values. Leaves `field` alone when
// nothing converts.
void parseHexColor(const std::string& text, unsigned int& field) {
    const char* start = text.c_str();
    char* end = nullptr;
    unsigned long value = std::strtoul(start, &end, 16);
    if (end != start) field = static_cast<unsigned int>(value);
}

// Decodes a sheet at once, so that a file which opens but does not decode is
// caught now, while the built-in sheet can still stand in for it. Closes the
// file either way.
bool decodes(PngImage& image, int code) {
    const bool usable = code == 0 && image.getWidth() <= kMaxSheetSide &&
                        image.getHeight() <= kMaxSheetSide && image.getImage() != nullptr;
    image.freeResources();
    return usable;
}

// Replaces the sheet with the built-in skin's sheet of the same file name.
void loadBuiltinSheet(PngImage& image, const char* file) {
    const std::string_view bytes = builtinSkinFile(file);
    FILE* stream = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (stream == nullptr) return;
    decodes(image, image.init(stream));
    std::fclose(stream);
}

}  // namespace

bool sheetDecodes(const std::string& path) {
    PngImage image;
    return decodes(image, image.init(path.c_str()));
}

void SkinSheets::load(const char* name) {
    logOut("loading %s\n", name);
    const std::string dir = resolveSkinDir(name);
    const struct {
        PngImage* image;
        const std::string& file;
    } sheets[] = {
        {&mainImage, sheetfile::main},
        {&plEditImage, sheetfile::plEdit},
        {&textImage, sheetfile::text},
        {&numImage, sheetfile::num},
        {&playPauseImage, sheetfile::playPause},
        {&monoStereoImage, sheetfile::monoStereo},
        {&cButtonsImage, sheetfile::cButtons},
        {&posBarImage, sheetfile::posBar},
        {&shuffleRepImage, sheetfile::shuffleRep},
        {&titleBarImage, sheetfile::titleBar},
        {&volumeImage, sheetfile::volume},
    };
    for (const auto& sheet : sheets) {
        const std::string path = dir + sheet.file;
        logOut("loading %s\n", path.c_str());
        const int code = sheet.image->init(path.c_str());
        logOut("%d\n", code);
        if (!decodes(*sheet.image, code)) {
            const char* file = sheet.file.c_str() + 1;
            loadBuiltinSheet(*sheet.image, file);
            logOut("%s taken from the built-in skin\n", file);
        }
    }

    // The equalizer's sheet came later than the program's printed progress, which
    // stays as it was.
    if (!decodes(eqMainImage, eqMainImage.init((dir + sheetfile::eqMain).c_str())))
        loadBuiltinSheet(eqMainImage, sheetfile::eqMain.c_str() + 1);

    Config colors(dir + "/PLEDIT.TXT");
    // One value for all lookups: a keyword that is missing reuses the text
    // of the one before it, as skins have always been read.
    std::string value;
    const struct {
        const char* keyword;
        unsigned int& field;
    } lookups[] = {
        {"Normal", colorNormal},
        {"Current", colorCurrent},
        {"NormalBG", colorNormalBG},
        {"SelectedBG", colorSelectedBG},
    };
    for (const auto& lookup : lookups) {
        colors.getVar(lookup.keyword, value, "Text");
        parseHexColor(value, lookup.field);
    }
}

void SkinSheets::loadClassic(const char* name) {
    const std::string dir = resolveSkinDir(name) + "/" + kClassicFolder + "/";
    PngImage* images[] = {&classic.mainImage,      &classic.titleBarImage,
                          &classic.cButtonsImage,  &classic.posBarImage,
                          &classic.volumeImage,    &classic.shuffleRepImage,
                          &classic.playPauseImage, &classic.monoStereoImage};
    for (size_t i = 0; i < std::size(images); ++i) {
        const std::string file = kClassicSheetFiles[i];
        const std::string path = dir + file;
        if (!decodes(*images[i], images[i]->init(path.c_str())))
            loadBuiltinSheet(*images[i], (kClassicFolder + ("/" + file)).c_str());
    }
}
