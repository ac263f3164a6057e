// The pixel formats a framebuffer may use, and the conversion of the canvas's
// packed 18-bit pixels (see Canvas::pack) into each of them.
//
//   PixelFormat format;
//   if (!parsePixelFormat("rgb565", format)) ... pixelFormatNames() lists the good ones
//   convertPixels(format, packedRow, count, deviceRow);   // count * bytesPerPixel(format) bytes
//   decodePixel(format, deviceRow, rgb);                  // back to 8-bit red, green, blue
//
// A format names the bit positions of a pixel value stored as a little-endian
// word of bytesPerPixel() bytes, as the Linux framebuffer describes them with
// its colour offsets: rgb565 has red in bits 11-15, green 5-10, blue 0-4;
// rgb888 and xrgb8888 have red 16-23, green 8-15, blue 0-7 (so the bytes in
// memory are blue, green, red); the bgr formats swap red and blue. The X byte
// is written as 0xFF. Six-bit components widen to eight bits by repeating their
// top bits (63 becomes 255) and narrow to five bits by dropping the lowest.
//
// Everything here is a pure function, safe on any thread.
#ifndef DISPLAY_PIXELFORMAT_H
#define DISPLAY_PIXELFORMAT_H

#include <string>
#include <string_view>

enum class PixelFormat { Packed18, Rgb565, Bgr565, Rgb888, Bgr888, Xrgb8888, Xbgr8888 };

// Every format, in the order pixelFormatNames() lists them.
extern const PixelFormat ALL_PIXEL_FORMATS[7];

// The format's name: "packed18", "rgb565", ...
const char* pixelFormatName(PixelFormat format);
// The format called `name` (exactly, lower case); false for an unknown name.
bool parsePixelFormat(std::string_view name, PixelFormat& format);
// "packed18, rgb565, bgr565, rgb888, bgr888, xrgb8888, xbgr8888", for messages.
std::string pixelFormatNames();
int bytesPerPixel(PixelFormat format);
// The vector unit convertPixels uses on this machine: "ssse3", "neon", or "none"
// when every pixel goes through the portable loop.
const char* pixelVectorUnit();

// Converts `count` packed pixels at `packed` into `format` at `out`, which
// takes count * bytesPerPixel(format) bytes. A few shifts per pixel, no
// per-pixel branches.
void convertPixels(PixelFormat format, const unsigned char* packed, int count, unsigned char* out);
// The 8-bit red, green and blue of the pixel of `format` at `pixel`.
void decodePixel(PixelFormat format, const unsigned char* pixel, unsigned char rgb[3]);

#endif
