// Helpers of pngfixture.h.
#include "tests/display/pngfixture.h"

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TempDir::TempDir() {
    // mkdtemp replaces the Xs in this array in place; when it fails, path stays empty.
    char name[] = "/tmp/brelko-display-XXXXXX";
    path = mkdtemp(name) ? name : "";
}

TempDir::~TempDir() {
    // Removes the directory with everything in it; an empty path (mkdtemp failed) removes nothing.
    if (!path.empty()) std::filesystem::remove_all(path);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. A failed write is not reported.
    std::ofstream(file(name), std::ios::binary) << bytes;
    return file(name);
}

bool writePng(const std::string& path, const PngPicture& picture) {
    FILE* fp = fopen(path.c_str(), "wb");
    if (!fp) return false;
    // With null error callbacks, libpng's defaults jump to the setjmp below when an error occurs.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error after this point comes back here: both structs are freed and the file is
    // closed before returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Optional chunks are written only when the picture asks for them: palette, transparency,
    // gamma above 0, background.
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!picture.trns.empty())
        png_set_tRNS(png, info, picture.trns.data(), static_cast<int>(picture.trns.size()),
                     nullptr);
    if (picture.gamma > 0) png_set_gAMA(png, info, picture.gamma);
    if (picture.hasBackground) png_set_bKGD(png, info, &picture.background);
    png_write_info(png, info);
    std::vector<png_bytep> rowPointers;
    // png_write_image takes non-const row pointers; there must be `height` rows, each holding the
    // bytes as stored.
    for (const auto& row : picture.rows) rowPointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The result of fclose is returned, so a failure on the final flush also counts.
    return fclose(fp) == 0;
}

bool corruptImageData(const std::string& path) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Finds the first "IDAT" in the file. Bytes 4 and 5 after it (the zlib header) are kept, and
    // the 8 bytes after those are set to 0xFF; a file shorter than that is refused.
    size_t idat = bytes.find("IDAT");
    if (idat == std::string::npos || idat + 14 > bytes.size()) return false;
    for (size_t i = idat + 6; i < idat + 14; ++i) bytes[i] = '\xFF';
    std::ofstream(path, std::ios::binary) << bytes;
    return true;
}
