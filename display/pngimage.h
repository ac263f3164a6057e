// One PNG picture (in practice a skin sprite sheet), decoded on demand.
//
// init() reads only the signature and header, so getWidth()/getHeight() are
// known at once; the first getImage() decodes the pixels into one buffer of
// 8-bit R, G, B triples (rows top to bottom, getRowBytes() apart) and every
// later call returns that same buffer. Palette, grey, 16-bit and alpha input
// all come out as three 8-bit channels; transparency is dropped.
#ifndef DISPLAY_PNGIMAGE_H
#define DISPLAY_PNGIMAGE_H

#include <png.h>
#include <stdio.h>

class PngImage {
public:
    PngImage();
    ~PngImage();
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    // 0 on success; -1 null path, -2 not a PNG, -3 libpng could not create
    // its structures, -4 libpng error in the header, -5 cannot open the file.
    int init(const char* path);
    // Reads from a stream the caller keeps and closes.
    int init(FILE* fp);

    // The decoded buffer, or null when there is nothing to decode or the
    // decode failed.
    unsigned char* getImage();

    // The bKGD colour scaled to 8 bits: 0, -1 on a libpng error, -4 when the
    // picture has no background colour (the outputs are then untouched).
    int getBgcolor(unsigned char* red, unsigned char* green, unsigned char* blue);

    unsigned int getWidth() const { return width; }
    unsigned int getHeight() const { return height; }
    int getBitDepth() const { return bitDepth; }
    int getColorType() const { return colorType; }
    unsigned int getRowBytes() const { return rowBytes; }
    int getChannels() const { return channels; }

    // The screen gamma a file with a gAMA chunk is corrected for: the lookup
    // table's exponent (1.0, none) times the display's (2.2). Takes effect at
    // the next decode.
    void setDisplayGamma(double exponent) { displayExponent = exponent; }
    double displayGamma() const { return displayExponent; }

    // Drops the decoder and closes the file; keeps the decoded buffer.
    void freeResources();

    // Prints the libpng and zlib versions (headers and run time) on stderr.
    static void versionInfo();

private:
    void destroyDecoder();
    bool decode();

    FILE* file;
    png_structp pngPtr;
    png_infop infoPtr;
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colorType;
    int channels;
    png_uint_32 rowBytes;
    unsigned char* imageData;
    double displayExponent = 1.0 * 2.2;
};

#endif
