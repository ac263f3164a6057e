// The program's one screen: a back buffer in the framebuffer's own packed
// 18-bit layout, handed to one display output by paint(). Its size is the
// layout's (skin/layout.h): the phone's 240 x 320 by default, the classic
// window's 275 columns as tall as the screen allows.
//
// Draw with setPixel()/setPixelWhite()/drawImage(), then call paint().
// Canvas() opens the framebuffer output: /dev/fb0, or the path in the
// environment variable FRAMEBUFFER (so that tests and the demo can send
// frames to an ordinary file). Canvas(output) takes any other output.
//
// Threads: a canvas has no lock of its own; its owner lets one thread at a
// time draw or paint (the program's Screen holds one lock over both).
#ifndef DISPLAY_CANVAS_H
#define DISPLAY_CANVAS_H

#include <memory>
#include <vector>

class DisplayOutput;
class PngImage;

class Canvas {
public:
    // The phone layout's size, the default.
    static constexpr int WIDTH = 240;
    static constexpr int HEIGHT = 320;
    static constexpr int BYTES_PER_PIXEL = 3;
    static constexpr int ROW_BYTES = WIDTH * BYTES_PER_PIXEL;
    static constexpr int BUFFER_SIZE = ROW_BYTES * HEIGHT;

    // Opens the framebuffer output, printing its two start-up lines.
    Canvas();
    // Presents frames of width x height to `output`; null draws nowhere.
    explicit Canvas(std::unique_ptr<DisplayOutput> output, int width = WIDTH, int height = HEIGHT);
    // Prints "Destroying canvas ... " and "Destroyed canvas ... " with the
    // output closed between them.
    ~Canvas();
    // One object owns the output.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void clear(unsigned char red, unsigned char green, unsigned char blue);
    void setPixel(unsigned short x, unsigned short y, unsigned char red, unsigned char green,
                  unsigned char blue);
    void setPixelWhite(unsigned short x, unsigned short y);

    // Whole-sheet blit: the sheet's top-left pixel goes to (x, y).
    void drawImage(PngImage* image, unsigned short x, unsigned short y, unsigned char red,
                   unsigned char green, unsigned char blue);
    // Region blit: the width x height rectangle at sheet pixel (srcX, srcY)
    // goes to (dstX, dstY). Both blits clip to the screen and to the sheet;
    // the colour is the background that four-channel pixels blend against.
    void drawImage(PngImage* image, unsigned short srcX, unsigned short srcY, unsigned short width,
                   unsigned short height, unsigned short dstX, unsigned short dstY,
                   unsigned char red, unsigned char green, unsigned char blue);

    // Presents the back buffer to the output.
    void paint();

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int rowBytes() const { return width * BYTES_PER_PIXEL; }

    // Read access to the back buffer, for tests and screenshots.
    const unsigned char* getBuffer() const { return buffer.data(); }

    // Stores the packed pixel of an 8-bit colour at dst (3 bytes): 6 bits per
    // component, red in bits 12-17, green 6-11, blue 0-5, low byte first.
    static void pack(unsigned char* dst, unsigned char red, unsigned char green,
                     unsigned char blue) {
        dst[0] = static_cast<unsigned char>((blue >> 2) | ((green << 4) & 0xC0));
        dst[1] = static_cast<unsigned char>((green >> 4) | ((red << 2) & 0xF0));
        dst[2] = static_cast<unsigned char>(red >> 6);
    }

    // Converts `count` source pixels to packed pixels at dst: R, G, B when
    // `channels` is 3, otherwise R, G, B, A blended against the background.
    static void convertRow(unsigned char* dst, const unsigned char* src, int count, int channels,
                           unsigned char bgRed, unsigned char bgGreen, unsigned char bgBlue);

private:
    void blit(PngImage* image, unsigned char* pixels, unsigned int srcX, unsigned int srcY,
              unsigned int columns, unsigned int rows, unsigned int dstX, unsigned int dstY,
              unsigned char red, unsigned char green, unsigned char blue);

    std::unique_ptr<DisplayOutput> output;
    int width, height;
    std::vector<unsigned char> buffer;
};

#endif
