// PNG loading over libpng: header at init(), pixels on the first getImage().
#include "display/pngimage.h"

#include <stdint.h>
#include <stdlib.h>
#include <zlib.h>

#include "config/log.h"

PngImage::PngImage()
    : file(nullptr),
      pngPtr(nullptr),
      infoPtr(nullptr),
      width(0),
      height(0),
      bitDepth(0),
      colorType(0),
      channels(0),
      rowBytes(0),
      imageData(nullptr) {}

PngImage::~PngImage() {
    free(imageData);
    imageData = nullptr;
    freeResources();
}

void PngImage::destroyDecoder() {
    if (pngPtr && infoPtr) png_destroy_read_struct(&pngPtr, &infoPtr, nullptr);
}

void PngImage::freeResources() {
    destroyDecoder();
    if (file) {
        fclose(file);
        file = nullptr;
    }
}

int PngImage::init(const char* path) {
    if (!path) return -1;
    file = fopen(path, "rb");
    return init(file);
}

int PngImage::init(FILE* fp) {
    if (!fp) return -5;

    // A file shorter than the signature is simply not a PNG.
    png_byte signature[8];
    if (fread(signature, 1, 8, fp) != 8 || png_sig_cmp(signature, 0, 8) != 0) return -2;

    pngPtr = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!pngPtr) return -3;
    infoPtr = png_create_info_struct(pngPtr);
    if (!infoPtr) {
        png_destroy_read_struct(&pngPtr, nullptr, nullptr);
        return -3;
    }

    if (setjmp(png_jmpbuf(pngPtr))) {
        png_destroy_read_struct(&pngPtr, &infoPtr, nullptr);
        return -4;
    }
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Mutated input seldom keeps its checksums; checking them would stop it before the pixels.
    png_set_crc_action(pngPtr, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(pngPtr, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_init_io(pngPtr, fp);
    png_set_sig_bytes(pngPtr, 8);
    png_read_info(pngPtr, infoPtr);
    png_get_IHDR(pngPtr, infoPtr, &width, &height, &bitDepth, &colorType, nullptr, nullptr,
                 nullptr);
    return 0;
}

unsigned char* PngImage::getImage() {
    if (imageData) return imageData;
    if (!pngPtr) return nullptr;
    if (!decode()) destroyDecoder();
    return imageData;
}

// Decodes into imageData. On failure leaves imageData null (a partly decoded
// picture is discarded) and returns false; the caller drops the decoder.
bool PngImage::decode() {
    // Read after a longjmp, so kept out of registers.
    png_bytep* volatile rows = nullptr;

    if (setjmp(png_jmpbuf(pngPtr))) {
        free(rows);
        free(imageData);
        imageData = nullptr;
        return false;
    }

    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_expand(pngPtr);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand(pngPtr);
    if (bitDepth == 16) png_set_strip_16(pngPtr);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(pngPtr);
    png_set_strip_alpha(pngPtr);
    double fileGamma;
    if (png_get_gAMA(pngPtr, infoPtr, &fileGamma))
        png_set_gamma(pngPtr, displayExponent, fileGamma);
    // Lets png_read_image() assemble interlaced pictures without complaint.
    png_set_interlace_handling(pngPtr);
    png_read_update_info(pngPtr, infoPtr);

    size_t rowSize = png_get_rowbytes(pngPtr, infoPtr);
    rowBytes = static_cast<png_uint_32>(rowSize);
    channels = png_get_channels(pngPtr, infoPtr);

    // libpng bounds the dimensions, but the product is checked anyway: an
    // overflowing size would give a buffer too small for the rows.
    if (height == 0 || rowSize > SIZE_MAX / height) return false;
    imageData = static_cast<unsigned char*>(malloc(rowSize * height));
    if (!imageData) return false;
    rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    if (!rows) {
        free(imageData);
        imageData = nullptr;
        return false;
    }
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = imageData + i * rowSize;

    png_read_image(pngPtr, rows);
    free(rows);
    rows = nullptr;
    png_read_end(pngPtr, nullptr);
    return true;
}

int PngImage::getBgcolor(unsigned char* red, unsigned char* green, unsigned char* blue) {
    // Without a decoder there is no header to ask (init failed or a decode
    // failed), hence no background colour either.
    if (!pngPtr) return -4;
    if (setjmp(png_jmpbuf(pngPtr))) {
        png_destroy_read_struct(&pngPtr, &infoPtr, nullptr);
        return -1;
    }
    if (!png_get_valid(pngPtr, infoPtr, PNG_INFO_bKGD)) return -4;

    png_color_16p background;
    png_get_bKGD(pngPtr, infoPtr, &background);
    if (bitDepth == 16) {
        *red = static_cast<unsigned char>(background->red >> 8);
        *green = static_cast<unsigned char>(background->green >> 8);
        *blue = static_cast<unsigned char>(background->blue >> 8);
    } else if (colorType != PNG_COLOR_TYPE_GRAY || bitDepth >= 8) {
        *red = static_cast<unsigned char>(background->red);
        *green = static_cast<unsigned char>(background->green);
        *blue = static_cast<unsigned char>(background->blue);
    } else {
        // Low-depth grey: stretch the grey level over 0..255.
        int grey = background->gray;
        int value = 0;
        if (bitDepth == 1)
            value = grey ? 255 : 0;
        else if (bitDepth == 2)
            value = grey * 85;
        else
            value = grey * 17;
        *red = *green = *blue = static_cast<unsigned char>(value);
    }
    return 0;
}

void PngImage::versionInfo() {
    logErr("   Compiled with libpng %s; using libpng %s.\n", PNG_LIBPNG_VER_STRING, png_libpng_ver);
    logErr("   Compiled with zlib %s; using zlib %s.\n", ZLIB_VERSION, zlibVersion());
}
