// libFuzzer target for InputTranslator: recordings and devices may send any
// records, so translation must never fail and what it sends must stay sane:
// touches on the screen, a landing only while up, a move or lift only while
// down and a lift where the touch was, and only what keys and the lid bring
// (typed characters among them).
//
// Input: one byte of settings (bits 0-1 the screen: 240 x 320, 320 x 240,
// 480 x 320 or 800 x 480, bit 2 a calibration in
// the next 16 bytes as four little-endian int32, bit 3 its swap), then
// records of 8 bytes: type selector, code (16 bits), value (32 bits).
#include <linux/input.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/evdevsource.h"

namespace {

class CheckingQueue : public EventQueue {
public:
    CheckingQueue(int width, int height) : width(width), height(height) {}
    void push(const Command& command, InputSource*, unsigned long) override {
        const UserEvent& e = command.event;
        if (command.kind != Command::Deliver) abort();
        switch (e.kind) {
            case UserEvent::TouchDown:
            case UserEvent::TouchMove:
            case UserEvent::TouchUp:
                if (e.x < 0 || e.x >= width || e.y < 0 || e.y >= height) abort();
                if ((e.kind == UserEvent::TouchDown) == pressed) abort();
                if (e.kind == UserEvent::TouchUp && (e.x != x || e.y != y)) abort();
                pressed = e.kind != UserEvent::TouchUp;
                x = e.x;
                y = e.y;
                break;
            case UserEvent::PlayPause:
            case UserEvent::Previous:
            case UserEvent::Next:
            case UserEvent::VolumeUp:
            case UserEvent::VolumeDown:
            case UserEvent::FlipClosed:
            case UserEvent::FlipOpened:
                break;
            case UserEvent::Text: {
                // Keyboards type letters, digits, space and delete only.
                const char c = e.character;
                const bool typed =
                    (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '\b';
                if (!typed) abort();
                break;
            }
            default:
                abort();
        }
        ++count;
    }
    std::size_t size() const override { return count; }

private:
    int width, height;
    bool pressed = false;
    int x = 0, y = 0;
    std::size_t count = 0;
};

int32_t word(const uint8_t* p) {
    uint32_t w = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    int32_t value;
    std::memcpy(&value, &w, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t settings = data[0];
    static const int screens[4][2] = {{240, 320}, {320, 240}, {480, 320}, {800, 480}};
    const int width = screens[settings & 3][0], height = screens[settings & 3][1];
    ++data;
    --size;
    TouchCalibration calibration;
    bool calibrated = false;
    if ((settings & 4) && size >= 16) {
        calibration = {word(data), word(data + 4), word(data + 8), word(data + 12),
                       (settings & 8) != 0};
        calibrated = calibration.xmin != calibration.xmax && calibration.ymin != calibration.ymax;
        data += 16;
        size -= 16;
    }
    InputTranslator translator = calibrated
                                     ? InputTranslator(calibration, calibration, width, height)
                                     : InputTranslator(width, height);
    CheckingQueue queue(width, height);
    // The types the translator reads, and one it must ignore; codes folded
    // into each type's range so records often mean something.
    const struct {
        uint16_t type, codes;
    } types[] = {{EV_SYN, 4}, {EV_KEY, KEY_CNT}, {EV_ABS, ABS_CNT}, {EV_SW, SW_CNT}, {EV_REL, 0}};
    for (; size >= 8; data += 8, size -= 8) {
        const auto& t = types[data[0] % 5];
        const uint16_t code = uint16_t(data[2] | data[3] << 8);
        input_event event = {};
        event.type = t.type;
        event.code = t.codes ? code % t.codes : code;
        event.value = word(data + 4);
        translator.feed(event, queue);
    }
    return 0;
}
