// skinpreview: draws the main window of a skin showing a playing song and
// writes the frame to a framebuffer file, to look at a skin without a phone.
//
//   skinpreview SKINDIR FRAMEBUFFER_FILE [TITLE]
//   fbshot FRAMEBUFFER_FILE preview.png
//
// SKINDIR is any skin directory (e.g. res/winamp); the frame is the raw
// 240 x 320 packed framebuffer picture the phone would show.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "display/canvas.h"
#include "display/graphics.h"
#include "skin/skinmanager.h"

namespace {

// The skin loader reads "res/<name>" below the working directory; give it a
// private one whose res/preview is the requested directory.
bool enterSkinDir(const char* skinDir) {
    char target[PATH_MAX];
    if (realpath(skinDir, target) == nullptr) {
        std::perror(skinDir);
        return false;
    }
    char work[] = "/tmp/skinpreview-XXXXXX";
    if (mkdtemp(work) == nullptr || chdir(work) != 0 || mkdir("res", 0700) != 0 ||
        symlink(target, "res/preview") != 0) {
        std::perror("skinpreview: working directory");
        return false;
    }
    return true;
}

void leaveSkinDir() {
    char work[PATH_MAX];
    if (getcwd(work, sizeof work) == nullptr) return;
    unlink("res/preview");
    rmdir("res");
    if (chdir("/") == 0) rmdir(work);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s SKINDIR FRAMEBUFFER_FILE [TITLE]\n", argv[0]);
        return 2;
    }
    const char* title = argc == 4 ? argv[3] : "Brelko Quartet - Sunrise over the Harbour";

    // The canvas writes its frame to the file named in FRAMEBUFFER; it opens
    // an existing file only, so create (and empty) it first.
    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::fclose(out);
    char outPath[PATH_MAX];
    if (realpath(argv[2], outPath) == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    setenv("FRAMEBUFFER", outPath, 1);

    if (!enterSkinDir(argv[1])) return 1;
    auto canvas = std::make_unique<Canvas>();
    Graphics graphics(canvas.get());
    SkinManager skin;
    skin.load("preview", &graphics);

    // A song well under way, 3:25 of 4:38, at 320 kbit/s, 44 kHz stereo.
    skin.setSongInfo(278, title, 44, 320, true);
    skin.setStatus(1, false, false);
    skin.setVolume(60);
    skin.drawMain();
    skin.drawTitle();
    skin.drawProgresBar(205);
    skin.drawVolume();
    skin.drawControl();
    skin.drawEqpl();
    canvas->paint();
    leaveSkinDir();
    return 0;
}
