// Classic sheets to ours: one builder per sheet of ours, each reading the
// classic sheets it needs.
#include "skin/classic/convert.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "skin/classic/bmp.h"
#include "skin/classic/image.h"
#include "skin/geometry.h"

namespace {

enum Classic {
    kMain,
    kTitlebar,
    kCbuttons,
    kPosbar,
    kVolume,
    kNumsEx,
    kNumbers,
    kText,
    kPlaypaus,
    kMonoster,
    kShufrep,
    kPledit,
    kEqmain,
    kClassicCount
};
const char* const classicNames[kClassicCount] = {
    "main", "titlebar", "cbuttons", "posbar",  "volume", "nums_ex", "numbers",
    "text", "playpaus", "monoster", "shufrep", "pledit", "eqmain",
};
using ClassicSheets = std::array<std::optional<Image>, kClassicCount>;

// Our sheets, indices into kSheetFiles.
enum Ours {
    oMain,
    oPledit,
    oText,
    oNumsEx,
    oPlaypaus,
    oMonoster,
    oCbuttons,
    oPosbar,
    oShufrep,
    oTitlebar,
    oVolume
};

// Classic sizes and places that differ from ours.
const int classicWidth = 275;
const int screenWidth = 240;
const int titleCut = classicWidth - screenWidth;  // 35 title-bar columns left out
const int classicWindowButtonsLeft = 244;         // minimize, shade, close
const int classicSeekWidth = 248;
const int classicSeekThumbWidth = 29;
const int classicVolumeThumbTop = 422;

Image crop(const Image& src, int width, int height) {
    Image out(std::min(width, src.width), std::min(height, src.height));
    copyRect(src, 0, 0, out.width, out.height, out, 0, 0);
    return out;
}

// The main window. Our screen is 35 px narrower than the classic window and
// places most controls further left (skin/geometry.h), so MAIN's art is
// moved in blocks, each by the same offset as the sprites drawn over it:
// frames, labels and the time's colon then stay around their controls.
// Later blocks overwrite earlier ones; rows 0..14 lie under the title bar.
struct Block {
    int x0, x1, y0, y1;  // classic window, both ends included
    int dx, dy;          // our position minus the classic one
};
const Block mainBlocks[] = {
    {0, 239, 0, 115, 0, 0},       // left frame, seek groove start, transport, bottom
    {271, 274, 0, 115, -35, 0},   // right window frame
    {36, 68, 24, 40, -7, 0},      // time sign cell and minutes
    {69, 99, 24, 40, -6, 0},      // colon and seconds; our gap is 1 px wider
    {105, 240, 23, 37, -9, -1},   // text box: the song length then the title
    {257, 270, 23, 37, -35, -1},  // right end of the text box
    {105, 151, 39, 53, -6, 0},    // kbps box and label
    {151, 180, 39, 53, -5, 0},    // kHz box and label
    {212, 271, 39, 53, -36, 0},   // mono and stereo
    {105, 176, 55, 70, -37, 0},   // volume bar frame
    {218, 269, 56, 70, -34, 0},   // EQ and PL
    {158, 271, 70, 84, -36, 0},   // right part of the seek groove, 36 px shorter
    {13, 135, 86, 108, -1, 0},    // transport buttons
    {162, 241, 87, 108, -6, -1},  // shuffle and repeat
};

// Classic SHUFREP sprites (released, off) whose outer ring we cut away; they
// are painted into MAIN where our cut-down sprites are drawn, so the ring
// shows around them as it would around the classic button. Offsets: our
// screen position minus our sheet position of the same sprite.
struct Ring {
    int x, y, w, h;
    int dx, dy;
};
const Ring buttonRings[] = {
    {28, 0, 47, 15, shuffleRepeatLeft - (repeatButtonWidth + 2), shuffleRepeatTop - 1},
    {0, 0, 28, 15, repeatLeft - 1, shuffleRepeatTop - 1},
    {0, 61, 46, 12, eqplLeft - 1, eqplTop - eqplBtnImgInitY},  // EQ and PL side by side
};

Image buildMain(const Image& main, const ClassicSheets& c) {
    Image out(screenWidth, 116);
    for (const Block& b : mainBlocks)
        copyRect(main, b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1, out, b.x0 + b.dx, b.y0 + b.dy);
    // The clutter bar is TITLEBAR's; classic players draw it at (10, 22).
    if (c[kTitlebar]) copyRect(*c[kTitlebar], 304, 0, 8, 43, out, 10, 22);
    if (c[kShufrep]) {
        for (const Ring& r : buttonRings)
            copyRect(*c[kShufrep], r.x, r.y, r.w, r.h, out, r.x + r.dx, r.y + r.dy);
    }
    return out;
}

// Sum of colour differences between two title-bar columns (off-sheet pixels
// count as black).
long columnDifference(const Image& bar, int a, int b) {
    long sum = 0;
    for (int y = 0; y < 14 && y < bar.height; y++) {
        for (int k = 0; k < 3; k++) {
            const int pa = a < bar.width ? bar.at(a, y)[k] : 0;
            const int pb = b < bar.width ? bar.at(b, y)[k] : 0;
            sum += std::abs(pa - pb);
        }
    }
    return sum;
}

// The title bar: we show 240 of its 275 columns. Columns 0..S-1 stay, the
// 35 after them are left out, so the window buttons at the right end stay
// whole as long as S <= 209; S is where the bar repeats itself best (often
// a stripe pattern right of a centred title). Row 14, below the classic
// bar, continues our MAIN's row 14.
Image buildTitlebar(const Image& bar, const Image& ourMain) {
    Image out(27 + screenWidth, titleBarHeigth);
    copyRect(bar, 0, 0, 27, 14, out, 0, 0);
    int cut = 0;
    long best = -1;
    for (int s = classicWindowButtonsLeft - titleCut; s >= 0; s--) {
        const long difference = columnDifference(bar, 27 + s, 27 + s + titleCut);
        if (best < 0 || difference < best) {
            best = difference;
            cut = s;
        }
    }
    copyRect(bar, 27, 0, cut, 14, out, 27, 0);
    copyRect(bar, 27 + cut + titleCut, 0, screenWidth - cut, 14, out, 27 + cut, 0);
    copyRect(ourMain, 0, 14, screenWidth, 1, out, 27, 14);
    return out;
}

// Box filter: each of our columns averages the classic columns it covers,
// weighted by how much of each it covers. Flat and repeated columns come out
// unchanged.
void resampleColumns(const Image& src, int srcWidth, Image& dst, int dstWidth) {
    for (int y = 0; y < dst.height; y++) {
        for (int j = 0; j < dstWidth; j++) {
            // In units of 1 / (srcWidth * dstWidth): column j spans
            // [j * srcWidth, (j + 1) * srcWidth), column i [i * dstWidth, ...).
            const long begin = long(j) * srcWidth, end = begin + srcWidth;
            long sum[3] = {};
            for (long i = begin / dstWidth; i * dstWidth < end; i++) {
                const long weight =
                    std::min(end, (i + 1) * dstWidth) - std::max(begin, i * dstWidth);
                for (int k = 0; k < 3; k++) sum[k] += weight * src.at(int(i), y)[k];
            }
            for (int k = 0; k < 3; k++)
                dst.at(j, y)[k] = static_cast<unsigned char>((sum[k] + srcWidth / 2) / srcWidth);
        }
    }
}

// The seek bar, 36 px shorter than the classic one, and its two thumbs, one
// column wider (the extra column repeats the thumb's last). Cropped classic
// bars (4 or 6 rows) keep their height: padding rows would be drawn.
Image buildPosbar(const Image& bar) {
    Image out(prBarWidth + 2 * prBarGuideWidth, std::min(bar.height, prBarHeigth));
    const int srcWidth = std::min(bar.width, classicSeekWidth);
    resampleColumns(bar, srcWidth, out, prBarWidth * srcWidth / classicSeekWidth);
    const int thumbs[2][2] = {{classicSeekWidth, prBarWidth},  // released: classic x, ours
                              {classicSeekWidth + 30, prBarWidth + prBarGuideWidth}};
    for (const auto& t : thumbs) {
        copyRect(bar, t[0], 0, classicSeekThumbWidth, out.height, out, t[1], 0);
        copyRect(out, t[1] + classicSeekThumbWidth - 1, 0, 1, out.height, out,
                 t[1] + classicSeekThumbWidth, 0);
    }
    return out;
}

// The volume strips stay where they are. The thumbs move: classic has the
// released thumb at x 15 and the held one at x 0, we the reverse at x 0 and
// 14; and our bar shows strip rows 2..11 where the classic window shows
// 0..12, so the thumbs lose their top row (classic rows 423..432). A sheet
// without a whole thumb gets none: we then draw no thumb, as classic
// players draw none for a sheet cropped above it.
Image buildVolume(const Image& volume) {
    const int fullHeight = volImageGuideY + volHeigth;  // 432
    const int height = volume.height > fullHeight       ? fullHeight
                       : volume.height > volImageGuideY ? volImageGuideY
                                                        : volume.height;
    Image out(std::min(volume.width, volWidth), height);
    copyRect(volume, 0, 0, out.width, std::min(height, volImageGuideY), out, 0, 0);
    if (height == fullHeight) {
        const int top = classicVolumeThumbTop + 1;
        copyRect(volume, 15, top, volGuideWidth, volHeigth, out, 0, volImageGuideY);
        copyRect(volume, 0, top, volGuideWidth, volHeigth, out, volGuideWidth, volImageGuideY);
    }
    return out;
}

// Stereo is 29 wide and mono 27 in the classic sheet; we cut both at half the
// width. 58 columns, the last two repeating column 55, give halves of 29:
// stereo whole, and mono whole plus one spare column.
Image buildMonoster(const Image& monoster) {
    Image out(58, std::min(monoster.height, 24));
    copyRect(monoster, 0, 0, 56, out.height, out, 0, 0);
    for (int x = 56; x < 58; x++) copyRect(out, 55, 0, 1, out.height, out, x, 0);
    return out;
}

// NUMS_EX, or NUMBERS where the skin has none, as the classic players read
// it: without a minus cell (99 wide) the blank cell is repeated after the
// digits and the middle bar of the "2" drawn into it.
Image buildNumbers(const ClassicSheets& c) {
    if (c[kNumsEx]) return crop(*c[kNumsEx], 108, 13);
    const Image& numbers = *c[kNumbers];
    if (numbers.width >= 108) return crop(numbers, 108, 13);
    Image out(108, std::min(numbers.height, 13));
    copyRect(numbers, 0, 0, 99, 13, out, 0, 0);
    copyRect(numbers, 90, 0, 9, 13, out, 99, 0);
    copyRect(numbers, 20, 6, 5, 1, out, 101, 6);
    return out;
}

// Our font cuts "@" one column further right and one wider (136, 6 wide)
// than the classic cell at 135.
Image buildText(const Image& text) {
    Image out = crop(text, 155, 18);
    copyRect(text, 135, 0, 5, 6, out, 136, 0);
    return out;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

std::string trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// The keys of section [Text], lower case, with their values stripped of
// blanks, quotes and anything after a second "=".
std::map<std::string, std::string> textSection(std::string_view file) {
    std::map<std::string, std::string> values;
    bool inText = false;
    size_t start = 0;
    while (start < file.size()) {
        size_t end = file.find('\n', start);
        if (end == std::string_view::npos) end = file.size();
        const std::string line = trim(file.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line[0] == '[') {
            inText = lowerCase(line.substr(1, line.find(']') - 1)) == "text";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inText || equals == std::string::npos) continue;
        std::string value = trim(line.substr(equals + 1, line.find('=', equals + 1) - equals - 1));
        while (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.pop_back();
        values[lowerCase(trim(line.substr(0, equals)))] = value;
    }
    return values;
}

// Up to six hex digits after an optional "#" (Winamp ignores what follows).
std::optional<unsigned> colourValue(const std::string& value) {
    const size_t from = !value.empty() && value[0] == '#' ? 1 : 0;
    size_t digits = 0;
    while (digits < 6 && from + digits < value.size() &&
           std::isxdigit(static_cast<unsigned char>(value[from + digits])))
        digits++;
    if (digits == 0) return std::nullopt;
    return unsigned(std::strtoul(value.substr(from, digits).c_str(), nullptr, 16));
}

// A font name our reader keeps whole inside double quotes.
std::string fontValue(const std::string& value) {
    std::string font;
    for (char ch : value) {
        if (ch >= ' ' && ch <= '~' && ch != '"' && ch != '\\') font += ch;
    }
    return trim(font);
}

}  // namespace

std::string normalisePledit(std::string_view classic, std::string_view defaults) {
    const std::map<std::string, std::string> given = textSection(classic);
    const std::map<std::string, std::string> fallback = textSection(defaults);
    auto lookup = [&](const std::string& key, auto parse) {
        for (const auto* values : {&given, &fallback}) {
            const auto found = values->find(key);
            if (found == values->end()) continue;
            if (auto parsed = parse(found->second); !parsed.empty()) return parsed;
        }
        return std::string();
    };
    std::string out = "[Text]\n";
    for (const char* key : {"Normal", "Current", "NormalBG", "SelectedBG"}) {
        const std::string colour = lookup(lowerCase(key), [](const std::string& value) {
            const std::optional<unsigned> rgb = colourValue(value);
            if (!rgb) return std::string();
            char hex[8];
            std::snprintf(hex, sizeof hex, "%06X", *rgb);
            return std::string(hex);
        });
        out += std::string(key) + " = " + (colour.empty() ? "000000" : colour) + "\n";
    }
    const std::string font = lookup("font", fontValue);
    if (!font.empty()) out += "Font = \"" + font + "\"\n";
    return out;
}

std::vector<std::string> classicSkinFiles() {
    std::vector<std::string> names;
    for (const char* name : classicNames) {
        names.push_back(std::string(name) + ".bmp");
        names.push_back(std::string(name) + ".png");
    }
    names.push_back("pledit.txt");
    return names;
}

ConvertedSkin convertClassicSkin(const std::map<std::string, ArchiveEntry>& files) {
    ConvertedSkin skin;
    ClassicSheets c;
    for (int k = 0; k < kClassicCount; k++) {
        auto found = files.find(std::string(classicNames[k]) + ".bmp");
        if (found == files.end()) found = files.find(std::string(classicNames[k]) + ".png");
        if (found == files.end()) continue;
        const ArchiveEntry& entry = found->second;
        ImageResult read;
        read.error = entry.error;
        if (read.error.empty()) read = decodeSheet(entry.bytes);
        if (read.error.empty())
            c[k] = std::move(read.image);
        else
            skin.notes.push_back(entry.name + ": " + read.error);
    }

    std::optional<Image> ours[kSheetCount];
    if (c[kMain]) ours[oMain] = buildMain(*c[kMain], c);
    if (c[kPledit]) ours[oPledit] = *c[kPledit];
    if (c[kText]) ours[oText] = buildText(*c[kText]);
    if (c[kNumsEx] || c[kNumbers]) ours[oNumsEx] = buildNumbers(c);
    if (c[kPlaypaus]) ours[oPlaypaus] = crop(*c[kPlaypaus], 3 * 9, 9);
    if (c[kMonoster]) ours[oMonoster] = buildMonoster(*c[kMonoster]);
    if (c[kCbuttons]) ours[oCbuttons] = crop(*c[kCbuttons], 136, 2 * controlHeigth);
    if (c[kPosbar]) ours[oPosbar] = buildPosbar(*c[kPosbar]);
    if (c[kShufrep])
        ours[oShufrep] = crop(*c[kShufrep], repeatButtonWidth + 2 + shuffleButtonWidth,
                              eqplBtnLitY + eqplHeigth);  // down to the lit EQ and PL
    if (c[kTitlebar]) {
        const Image main =
            ours[oMain] ? *ours[oMain] : decodePng(builtinSkinFile("MAIN.PNG")).image;
        ours[oTitlebar] = buildTitlebar(*c[kTitlebar], main);
    }
    if (c[kVolume]) ours[oVolume] = buildVolume(*c[kVolume]);
    // The equalizer's sheet keeps its classic layout: the panel refits it when drawing.
    if (c[kEqmain]) skin.eqMain = encodePng(*c[kEqmain]);

    // The classic layout's sheets, in kClassicSheetFiles order.
    const Classic kept[kClassicSheetCount] = {kMain,   kTitlebar, kCbuttons, kPosbar,
                                              kVolume, kShufrep,  kPlaypaus, kMonoster};
    for (int i = 0; i < kClassicSheetCount; i++)
        if (c[kept[i]]) skin.classicSheets[i] = encodePng(*c[kept[i]]);

    int converted = 0;
    for (int i = 0; i < kSheetCount; i++) {
        if (ours[i]) {
            skin.sheets[i] = encodePng(*ours[i]);
            converted++;
        } else {
            skin.sheets[i] = builtinSkinFile(kSheetFiles[i]);
            skin.notes.push_back(std::string(kSheetFiles[i]) + " taken from the built-in skin");
        }
    }
    if (converted == 0) skin.error = "no classic skin sheet in the archive";

    const auto pleditEntry = files.find("pledit.txt");
    std::string_view classicPledit;
    if (pleditEntry != files.end() && pleditEntry->second.error.empty())
        classicPledit = pleditEntry->second.bytes;
    skin.pledit = normalisePledit(classicPledit, builtinSkinFile("PLEDIT.TXT"));
    return skin;
}
