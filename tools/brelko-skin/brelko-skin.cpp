// brelko-skin: the skins folder from the command line.
//
//   brelko-skin import FILE.wsz [NAME]   classic skin archive -> skins folder/NAME
//   brelko-skin list                     the installed skins, one per line
//   brelko-skin preview NAME OUT.png     the screen drawn with skin NAME: the main
//                                        window and a playlist of sample entries
//
// The skins folder is $XDG_DATA_HOME/brelko/skins (by default
// ~/.local/share/brelko/skins). NAME defaults to the archive's file name
// without its extension. preview takes a skin as the player does: res/NAME,
// an installed skin, or a directory path; it needs no daemon. Errors are one
// line on standard error and exit status 1; wrong usage exits with 2.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "config/log.h"
#include "display/canvas.h"
#include "display/graphics.h"
#include "display/nulloutput.h"
#include "skin/classic/image.h"
#include "skin/classic/install.h"
#include "skin/playlistview.h"
#include "skin/skinfiles.h"
#include "skin/skinmanager.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "brelko-skin: %s\n", message.c_str());
    return 1;
}

// The whole file, refusing anything larger than an archive may be.
bool readArchive(const char* path, std::string& bytes, std::string& error) {
    FILE* file = std::fopen(path, "rb");
    struct stat info;
    if (file == nullptr || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = std::string(path) + ": " + (file ? "not a regular file" : std::strerror(errno));
        if (file) std::fclose(file);
        return false;
    }
    if (size_t(info.st_size) > kMaxArchiveBytes) {
        std::fclose(file);
        error = std::string(path) + ": archive larger than 32 MB";
        return false;
    }
    bytes.resize(size_t(info.st_size));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!read) error = std::string(path) + ": cannot read it";
    return read;
}

// "skins/Green Dimension.wsz" -> "Green Dimension".
std::string nameFromPath(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

int importSkin(const char* path, const std::string& name) {
    const std::string folder = skinsFolder();
    if (folder.empty()) return fail("no skins folder: neither XDG_DATA_HOME nor HOME is set");
    if (const std::string bad = badSkinName(name); !bad.empty()) return fail(bad);
    std::string bytes, error;
    if (!readArchive(path, bytes, error)) return fail(error);
    const ArchiveRead archive = readSkinArchive(bytes, classicSkinFiles());
    if (!archive.error.empty()) return fail(std::string(path) + ": " + archive.error);
    const ConvertedSkin skin = convertClassicSkin(archive.files);
    if (!skin.error.empty()) return fail(std::string(path) + ": " + skin.error);
    for (const std::string& note : skin.notes) std::printf("%s\n", note.c_str());
    if (const std::string failure = installSkin(skin, folder, name); !failure.empty())
        return fail(failure);
    std::printf("installed %s in %s/%s\n", name.c_str(), folder.c_str(), name.c_str());
    return 0;
}

int listSkins() {
    for (const std::string& name : installedSkins(skinsFolder())) std::printf("%s\n", name.c_str());
    return 0;
}

int preview(const std::string& choice, const char* out) {
    const std::string dir = resolveSkinDir(choice);
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return fail("no skin \"" + choice + "\" in res/ or " + skinsFolder());

    // Drawn into the canvas's back buffer only; nothing is sent to a device.
    auto canvas = std::make_unique<Canvas>(std::make_unique<NullOutput>());
    Graphics graphics(canvas.get());
    {
        SkinManager skin;
        skin.load(choice.c_str(), &graphics);
        // A song well under way, 3:25 of 4:38, at 320 kbit/s, 44 kHz stereo.
        skin.setSongInfo(278, "Brelko Quartet - Sunrise over the Harbour", 44, 320, true);
        skin.setStatus(1, false, false);
        skin.setVolume(60);
        skin.drawMain();
        skin.drawTitle();
        skin.drawProgresBar(205);
        skin.drawVolume();
        skin.drawControl();
        skin.drawEqpl();
        // Below it the playlist, on the second of its entries, the last one touched.
        static const PlaylistView::Row rows[] = {
            {"The Quiet Engines - Low Tide", 251},
            {"Brelko Quartet - Sunrise over the Harbour", 278},
            {"Mara Velden - Paper Lanterns Over the River on the Longest Night", 402},
            {"Example Radio - Live", 0},
            {"05 Untitled", 187},
        };
        const int count = sizeof rows / sizeof rows[0];
        PlaylistView view(&graphics, canvas.get());
        view.openFont(PlaylistView::kDefaultFontPath);
        view.useSkin(skin.sheets());
        view.setEntries(count, 1, 0);
        view.press(100, PlaylistView::kFirstRowTop + 4 * PlaylistView::kRowHeight + 1, 0);
        view.draw([](int position) { return rows[position]; });
    }

    // The canvas holds 6 bits per colour; stretch them back over 0..255.
    Image frame(Canvas::WIDTH, Canvas::HEIGHT);
    const unsigned char* packed = canvas->getBuffer();
    for (size_t i = 0; i < frame.rgb.size(); i += 3) {
        const unsigned int pixel = packed[i] | packed[i + 1] << 8 | (packed[i + 2] & 3) << 16;
        const unsigned int six[3] = {pixel >> 12, (pixel >> 6) & 63, pixel & 63};
        for (int k = 0; k < 3; k++)
            frame.rgb[i + k] = static_cast<unsigned char>(six[k] << 2 | six[k] >> 4);
    }
    {
        LogCapture quiet;  // the canvas's closing lines are not the preview's
        canvas.reset();
    }
    const std::string png = encodePng(frame);
    FILE* file = std::fopen(out, "wb");
    const bool written = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    if (file && std::fclose(file) != 0) return fail(std::string(out) + ": " + std::strerror(errno));
    if (!written) return fail(std::string(out) + ": " + std::strerror(errno));
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: brelko-skin import FILE.wsz [NAME]\n"
                 "       brelko-skin list\n"
                 "       brelko-skin preview NAME OUT.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "import" && (argc == 3 || argc == 4))
        return importSkin(argv[2], argc == 4 ? argv[3] : nameFromPath(argv[2]));
    if (command == "list" && argc == 2) return listSkins();
    if (command == "preview" && argc == 4) return preview(argv[2], argv[3]);
    return usage();
}
