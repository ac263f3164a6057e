// vmdevices: the devices a user has, made real inside the test machine that
// scripts/vm-test boots: the framebuffer's mode, a picture read back from it,
// and uinput devices driven line by line. The frame is 240 x 320 unless
// `--frame WxH` comes first (the classic layout's 275 x 240, say).
//
//   vmdevices mode WIDTH HEIGHT BITS     set /dev/fb0's mode, print what it took
//   vmdevices grab SCALE OUT             the frame's picture on /dev/fb0, drawn
//                                        SCALE times larger and centred, as 8-bit RGB
//   vmdevices decode FILE FORMAT OUT     a frame file (rgb565, bgr565, xrgb8888 or
//                                        xbgr8888) as 8-bit RGB
//   vmdevices input                      make a touch screen, keys and a lid; then
//                                        read commands from standard input:
//     tap X Y        touch and lift at frame pixel X, Y (the frame fills the screen)
//     key CODE       press and release a Linux key code
//     lid 1|0        close or open the lid
//     unplug NAME    remove touch, keys or lid; plug NAME makes it again
//   and answer each with one line "ok ..." (or "error ...") on standard output.
//
// Pixels are decoded from the colour fields the device itself reports, each
// component widened by shifting, so a picture drawn in the wrong colour order
// cannot match the frame file's. grab also fails when a scaled pixel's block
// is not one colour or the border around the picture is not black. Exit
// status 0 on success, 1 on failure, 2 on wrong usage.
#include <fcntl.h>
#include <linux/fb.h>
#include <linux/uinput.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The frame's size in frame pixels: 240 x 320 (the phone layout) unless told.
int WIDTH = 240, HEIGHT = 320;
const int TOUCH_MAX = 4095;  // the touch screen's raw axis range is 0 to this

struct Fields {
    int bytes;
    fb_bitfield red, green, blue;
};

int fail(const std::string& why) {
    fprintf(stderr, "vmdevices: %s\n", why.c_str());
    return 1;
}

unsigned pixelAt(const unsigned char* p, int bytes) {
    unsigned value = 0;
    for (int i = 0; i < bytes; ++i) value |= unsigned(p[i]) << (8 * i);  // little-endian
    return value;
}

void decodePixel(unsigned value, const Fields& f, unsigned char* rgb) {
    const fb_bitfield* fields[] = {&f.red, &f.green, &f.blue};
    for (int c = 0; c < 3; ++c) {
        const unsigned part = (value >> fields[c]->offset) & ((1u << fields[c]->length) - 1);
        rgb[c] = static_cast<unsigned char>(part << (8 - fields[c]->length));
    }
}

bool writeFile(const char* path, const std::vector<unsigned char>& data) {
    FILE* out = fopen(path, "wb");
    if (!out) return false;
    const bool good = fwrite(data.data(), 1, data.size(), out) == data.size();
    return fclose(out) == 0 && good;
}

int setMode(int width, int height, int bits) {
    const int fd = open("/dev/fb0", O_RDWR);
    if (fd < 0) return fail(std::string("/dev/fb0: ") + strerror(errno));
    fb_var_screeninfo var;
    if (ioctl(fd, FBIOGET_VSCREENINFO, &var) != 0) return fail("FBIOGET_VSCREENINFO failed");
    var.xres = var.xres_virtual = unsigned(width);
    var.yres = var.yres_virtual = unsigned(height);
    var.xoffset = var.yoffset = 0;
    var.bits_per_pixel = unsigned(bits);
    memset(&var.transp, 0, sizeof var.transp);
    var.activate = FB_ACTIVATE_NOW;
    if (ioctl(fd, FBIOPUT_VSCREENINFO, &var) != 0)
        return fail(std::string("FBIOPUT_VSCREENINFO: ") + strerror(errno));
    ioctl(fd, FBIOGET_VSCREENINFO, &var);
    // Black, as a freshly set mode should be, so grab's border check means something.
    fb_fix_screeninfo fix;
    if (ioctl(fd, FBIOGET_FSCREENINFO, &fix) != 0) return fail("FBIOGET_FSCREENINFO failed");
    void* memory = mmap(nullptr, fix.smem_len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) return fail(std::string("mmap: ") + strerror(errno));
    memset(memory, 0, fix.smem_len);
    munmap(memory, fix.smem_len);
    close(fd);
    printf("fb0 %ux%u %u bits, red %u/%u, green %u/%u, blue %u/%u, line %u\n", var.xres, var.yres,
           var.bits_per_pixel, var.red.offset, var.red.length, var.green.offset, var.green.length,
           var.blue.offset, var.blue.length, fix.line_length);
    return 0;
}

int grab(int scale, const char* outPath) {
    const int fd = open("/dev/fb0", O_RDONLY);
    if (fd < 0) return fail(std::string("/dev/fb0: ") + strerror(errno));
    fb_var_screeninfo var;
    fb_fix_screeninfo fix;
    if (ioctl(fd, FBIOGET_VSCREENINFO, &var) != 0 || ioctl(fd, FBIOGET_FSCREENINFO, &fix) != 0)
        return fail("cannot read the screen information");
    std::vector<unsigned char> memory(fix.smem_len);
    if (read(fd, memory.data(), memory.size()) != ssize_t(memory.size()))
        return fail("cannot read the framebuffer");
    close(fd);
    const Fields fields{int(var.bits_per_pixel + 7) / 8, var.red, var.green, var.blue};
    const int screenW = int(var.xres), screenH = int(var.yres);
    const int left = (screenW - WIDTH * scale) / 2, top = (screenH - HEIGHT * scale) / 2;
    if (left < 0 || top < 0) return fail("the picture does not fit the screen at this scale");
    auto at = [&](int x, int y) {
        return pixelAt(&memory[size_t(y) * fix.line_length + size_t(x) * fields.bytes],
                       fields.bytes);
    };
    std::vector<unsigned char> rgb(size_t(WIDTH) * HEIGHT * 3);
    for (int y = 0; y < screenH; ++y) {
        for (int x = 0; x < screenW; ++x) {
            const bool inside =
                x >= left && x < left + WIDTH * scale && y >= top && y < top + HEIGHT * scale;
            unsigned char colour[3];
            decodePixel(at(x, y), fields, colour);
            if (!inside) {
                if (colour[0] | colour[1] | colour[2])
                    return fail("the border at " + std::to_string(x) + "," + std::to_string(y) +
                                " is not black");
                continue;
            }
            const int px = (x - left) / scale, py = (y - top) / scale;
            if (at(x, y) != at(left + px * scale, top + py * scale))
                return fail("the block of pixel " + std::to_string(px) + "," + std::to_string(py) +
                            " is not one colour");
            memcpy(&rgb[(size_t(py) * WIDTH + px) * 3], colour, 3);
        }
    }
    return writeFile(outPath, rgb) ? 0 : fail(std::string("cannot write ") + outPath);
}

int decodeFile(const char* path, const std::string& format, const char* outPath) {
    Fields fields;
    if (format == "rgb565") {
        fields = {2, {11, 5, 0}, {5, 6, 0}, {0, 5, 0}};
    } else if (format == "bgr565") {
        fields = {2, {0, 5, 0}, {5, 6, 0}, {11, 5, 0}};
    } else if (format == "xrgb8888") {
        fields = {4, {16, 8, 0}, {8, 8, 0}, {0, 8, 0}};
    } else if (format == "xbgr8888") {
        fields = {4, {0, 8, 0}, {8, 8, 0}, {16, 8, 0}};
    } else {
        return fail("no format " + format + " (rgb565, bgr565, xrgb8888, xbgr8888)");
    }
    FILE* in = fopen(path, "rb");
    if (!in) return fail(std::string("cannot open ") + path);
    std::vector<unsigned char> frame(size_t(WIDTH) * HEIGHT * fields.bytes);
    const size_t got = fread(frame.data(), 1, frame.size(), in);
    fclose(in);
    if (got != frame.size()) return fail(std::string(path) + " holds no whole frame");
    std::vector<unsigned char> rgb(size_t(WIDTH) * HEIGHT * 3);
    for (size_t i = 0; i < size_t(WIDTH) * HEIGHT; ++i)
        decodePixel(pixelAt(&frame[i * fields.bytes], fields.bytes), fields, &rgb[i * 3]);
    return writeFile(outPath, rgb) ? 0 : fail(std::string("cannot write ") + outPath);
}

// ---- uinput ------------------------------------------------------------------

bool emit(int fd, int type, int code, int value) {
    input_event event;
    memset(&event, 0, sizeof event);
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    return write(fd, &event, sizeof event) == ssize_t(sizeof event);
}

bool sync(int fd) { return emit(fd, EV_SYN, SYN_REPORT, 0); }

// Makes the device called `name`; -1 when uinput refuses.
int makeDevice(const std::string& name) {
    const int fd = open("/dev/uinput", O_WRONLY | O_NONBLOCK);
    if (fd < 0) return -1;
    bool good = true;
    auto on = [&](unsigned long request, int value) {
        good = good && ioctl(fd, request, value) == 0;
    };
    uinput_setup setup;
    memset(&setup, 0, sizeof setup);
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = 0x1209;
    if (name == "touch") {
        on(UI_SET_EVBIT, EV_KEY);
        on(UI_SET_KEYBIT, BTN_TOUCH);
        on(UI_SET_EVBIT, EV_ABS);
        on(UI_SET_PROPBIT, INPUT_PROP_DIRECT);
        for (int axis : {ABS_X, ABS_Y}) {
            on(UI_SET_ABSBIT, axis);
            uinput_abs_setup abs;
            memset(&abs, 0, sizeof abs);
            abs.code = static_cast<__u16>(axis);
            abs.absinfo.maximum = TOUCH_MAX;
            good = good && ioctl(fd, UI_ABS_SETUP, &abs) == 0;
        }
    } else if (name == "keys") {
        on(UI_SET_EVBIT, EV_KEY);
        for (int key : {KEY_NEXTSONG, KEY_PREVIOUSSONG, KEY_PLAYPAUSE, KEY_VOLUMEUP})
            on(UI_SET_KEYBIT, key);
    } else if (name == "lid") {
        on(UI_SET_EVBIT, EV_SW);
        on(UI_SET_SWBIT, SW_LID);
    } else {
        good = false;
    }
    snprintf(setup.name, sizeof setup.name, "vm test %s", name.c_str());
    good = good && ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ioctl(fd, UI_DEV_CREATE) == 0;
    if (!good) {
        close(fd);
        return -1;
    }
    return fd;
}

// The raw reading for screen pixel `pixel` on an axis `size` pixels long.
int raw(int pixel, int size) { return (pixel * TOUCH_MAX + (size - 1) / 2) / (size - 1); }

std::string command(std::map<std::string, int>& devices, const std::string& line) {
    std::istringstream words(line);
    std::string verb, name;
    words >> verb;
    auto device = [&](const std::string& n) { return devices.count(n) ? devices[n] : -1; };
    if (verb == "tap") {
        int x = -1, y = -1;
        words >> x >> y;
        const int fd = device("touch");
        const bool good = fd >= 0 && emit(fd, EV_ABS, ABS_X, raw(x, WIDTH)) &&
                          emit(fd, EV_ABS, ABS_Y, raw(y, HEIGHT)) &&
                          emit(fd, EV_KEY, BTN_TOUCH, 1) && sync(fd) &&
                          emit(fd, EV_KEY, BTN_TOUCH, 0) && sync(fd);
        return good ? "ok tap" : "error tap";
    }
    if (verb == "key") {
        int code = 0;
        words >> code;
        const int fd = device("keys");
        const bool good = fd >= 0 && emit(fd, EV_KEY, code, 1) && sync(fd) &&
                          emit(fd, EV_KEY, code, 0) && sync(fd);
        return good ? "ok key" : "error key";
    }
    if (verb == "lid") {
        int closed = 0;
        words >> closed;
        const int fd = device("lid");
        return fd >= 0 && emit(fd, EV_SW, SW_LID, closed ? 1 : 0) && sync(fd) ? "ok lid"
                                                                              : "error lid";
    }
    words >> name;
    if (verb == "unplug" && device(name) >= 0) {
        ioctl(devices[name], UI_DEV_DESTROY);
        close(devices[name]);
        devices.erase(name);
        return "ok unplug";
    }
    if (verb == "plug" && device(name) < 0) {
        const int fd = makeDevice(name);
        if (fd < 0) return "error plug";
        devices[name] = fd;
        return "ok plug";
    }
    return "error " + line;
}

int input() {
    std::map<std::string, int> devices;
    for (const char* name : {"touch", "keys", "lid"}) {
        const int fd = makeDevice(name);
        if (fd < 0) return fail(std::string("cannot make the ") + name + " device");
        devices[name] = fd;
    }
    std::cout << "ok devices" << std::endl;
    for (std::string line; std::getline(std::cin, line);)
        std::cout << command(devices, line) << std::endl;
    for (const auto& d : devices) {
        ioctl(d.second, UI_DEV_DESTROY);
        close(d.second);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // `--frame WxH` first: the frame's size, for grab, decode and taps.
    if (argc > 2 && std::string(argv[1]) == "--frame") {
        if (sscanf(argv[2], "%dx%d", &WIDTH, &HEIGHT) != 2 || WIDTH < 2 || HEIGHT < 2)
            return fail(std::string("no frame size ") + argv[2]);
        argc -= 2;
        argv += 2;
    }
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "mode" && argc == 5) return setMode(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    if (verb == "grab" && argc == 4) return grab(atoi(argv[2]), argv[3]);
    if (verb == "decode" && argc == 5) return decodeFile(argv[2], argv[3], argv[4]);
    if (verb == "input" && argc == 2) return input();
    fprintf(stderr,
            "usage: vmdevices [--frame WxH] mode WIDTH HEIGHT BITS | grab SCALE OUT | "
            "decode FILE FORMAT OUT | input\n");
    return 2;
}
