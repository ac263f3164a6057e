// Framebuffer canvas: the back buffer, single-pixel writes and the copy of
// the whole frame to the device.
#include "display/canvas.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

pthread_mutex_t mutex1 = PTHREAD_MUTEX_INITIALIZER;

namespace {

const char* devicePath() {
    const char* path = getenv("FRAMEBUFFER");
    return (path && *path) ? path : "/dev/fb0";
}

}  // namespace

Canvas::Canvas() {
    memset(buffer, 0, sizeof buffer);
    printf("Open FrameBuffer ... \n");
    fd = open(devicePath(), O_WRONLY | O_CLOEXEC);
    printf("FrameBuffer: %d\n", fd);
}

Canvas::~Canvas() {
    printf("Destroying canvas ... \n");
    pthread_mutex_lock(&mutex1);
    // Descriptor 0 counts as "no device", as in paint().
    if (fd > 0) {
        close(fd);
        fd = -1;
    }
    pthread_mutex_unlock(&mutex1);
    printf("Destroyed canvas ... \n");
}

void Canvas::clear(unsigned char red, unsigned char green, unsigned char blue) {
    unsigned char pixel[BYTES_PER_PIXEL];
    pack(pixel, red, green, blue);
    for (int i = 0; i < BUFFER_SIZE; i += BYTES_PER_PIXEL)
        memcpy(buffer + i, pixel, BYTES_PER_PIXEL);
}

void Canvas::setPixel(unsigned short x, unsigned short y, unsigned char red, unsigned char green,
                      unsigned char blue) {
    if (x < WIDTH && y < HEIGHT)
        pack(buffer + y * ROW_BYTES + x * BYTES_PER_PIXEL, red, green, blue);
}

void Canvas::setPixelWhite(unsigned short x, unsigned short y) {
    if (x < WIDTH && y < HEIGHT) {
        unsigned char* p = buffer + y * ROW_BYTES + x * BYTES_PER_PIXEL;
        p[0] = 0xFF;
        p[1] = 0xFF;
        p[2] = 0x03;
    }
}

void Canvas::paint() {
    pthread_mutex_lock(&mutex1);
    if (fd > 0) {
        // Always the whole frame from offset 0; a failed or short write just
        // leaves the previous picture partly in place until the next paint.
        lseek(fd, 0, SEEK_SET);
        ssize_t written = write(fd, buffer, sizeof buffer);
        (void)written;
    }
    pthread_mutex_unlock(&mutex1);
}
