// classicskin-sample OUT.wsz: writes a complete classic skin archive made
// from our own default art, colours rotated (see classicskin.h), to try
// `brelko-skin import` on and to make the pictures in docs/ from:
//
//   classicskin-sample brelko-tint.wsz && brelko-skin import brelko-tint.wsz
#include <cstdio>
#include <fstream>

#include "tests/skin/classicskin.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: classicskin-sample OUT.wsz\n");
        return 2;
    }
    std::vector<ZipEntry> entries;
    for (const auto& [sheet, image] : classicFromDefaultSkin())
        entries.push_back(
            {std::string("Brelko Tint/") + classicName(sheet) + ".bmp", encodeBmp(image)});
    entries.push_back({"Brelko Tint/pledit.txt",
                       "[Text]\r\nNormal=#F0CC68\r\nCurrent=#FFF8EC\r\nNormalBG=#0C0E06\r\n"
                       "SelectedBG=#3A3618\r\nFont=DejaVu Sans\r\n"});
    std::ofstream out(argv[1], std::ios::binary);
    out << zipArchive(entries);
    return out.good() ? 0 : 1;
}
