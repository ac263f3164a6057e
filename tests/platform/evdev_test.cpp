// Linux input: the translation of event records into user events
// (touch, multi-touch, calibration, rotation, keys, lid, dropped records),
// device classification and axis ranges from in-memory device descriptions,
// the environment's options, and the source reading recordings from files
// and FIFOs, with its reports of devices that fail.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libevdev/libevdev.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "config/log.h"
#include "platform/evdevsource.h"
#include "tests/platform/describe.h"

namespace {

using Lines = std::vector<std::string>;

// Test queue that keeps each pushed command as one line: a delivered user event through describe,
// anything else as "other". The source and the number passed with it are ignored, so tests compare
// only what was queued and in what order.
class RecordingQueue : public EventQueue {
public:
    void push(const Command& command, InputSource*, unsigned long) override {
        lines.push_back(command.kind == Command::Deliver ? describe(command.event) : "other");
    }
    // Counts only the lines recorded so far.
    std::size_t size() const override { return lines.size(); }
    Lines lines;
};

// Only type, code and value are set; the timestamp and every other field stay zero.
input_event record(unsigned short type, unsigned short code, int value) {
    input_event event = {};
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

// Records written as words: "T 1" BTN_TOUCH, "X 10"/"Y 20" ABS_X/ABS_Y,
// "slot 0", "id 7", "mx 5"/"my 6" multi-touch, "K code value" a key, "L 1"
// the lid, "S" SYN_REPORT, "D" SYN_DROPPED.
std::vector<input_event> records(const std::string& text) {
    std::istringstream in(text);
    std::vector<input_event> out;
    std::string word;
    // Both are read fresh for each word that takes numbers, so one word's numbers never carry over
    // to the next.
    int value, code;
    while (in >> word) {
        if (word == "S") {
            out.push_back(record(EV_SYN, SYN_REPORT, 0));
        } else if (word == "D") {
            out.push_back(record(EV_SYN, SYN_DROPPED, 0));
        } else if (word == "K") {
            in >> code >> value;
            out.push_back(record(EV_KEY, static_cast<unsigned short>(code), value));
        } else {
            in >> value;
            const struct {
                const char* word;
                unsigned short type, code;
            } kinds[] = {{"T", EV_KEY, BTN_TOUCH},
                         {"X", EV_ABS, ABS_X},
                         {"Y", EV_ABS, ABS_Y},
                         {"slot", EV_ABS, ABS_MT_SLOT},
                         {"id", EV_ABS, ABS_MT_TRACKING_ID},
                         {"mx", EV_ABS, ABS_MT_POSITION_X},
                         {"my", EV_ABS, ABS_MT_POSITION_Y},
                         {"L", EV_SW, SW_LID}};
            // An unknown word fails the test but adds no record, so the rest of the text still
            // parses in step.
            bool known = false;
            for (const auto& k : kinds)
                if (word == k.word) {
                    out.push_back(record(k.type, k.code, value));
                    known = true;
                }
            EXPECT_TRUE(known) << word;
        }
    }
    return out;
}

// The translator is taken by value, so each call feeds a copy and the case table's translator
// keeps its starting state for the next case.
Lines translate(InputTranslator translator, const std::string& text) {
    RecordingQueue queue;
    // Records go in one at a time, in text order; the translator decides when a report becomes
    // queued events.
    for (const input_event& event : records(text)) translator.feed(event, queue);
    return queue.lines;
}

// In the first case the bare "S" with no change queues nothing, and the release is reported at the
// last position, 12 20, not at the press.
TEST(InputTranslator, TouchesBecomeMouseEventsOnTheScreen) {
    // The turned device runs x from 3900 down to 200 with swap set; the expected points fit device
    // Y read against xmin..xmax and device X against ymin..ymax, so Y 3900 and X 100 both land on
    // 0, giving "touch down 0 0".
    const TouchCalibration device = {0, 4095, 0, 4095, false};
    const TouchCalibration turned = {3900, 200, 100, 3800, true};
    const struct {
        const char* name;
        InputTranslator translator;
        const char* records;
        Lines events;
    } cases[] = {
        {"press, move, still, release",
         InputTranslator(240, 320),
         "T 1 X 10 Y 20 S X 12 S S T 0 S",
         {"touch down 10 20", "touch move 12 20", "touch up 12 20"}},
        {"positions without a touch are silent",
         InputTranslator(240, 320),
         "X 5 Y 5 S X 6 S T 1 S",
         {"touch down 6 5"}},
        {"clamped to the edges",
         InputTranslator(240, 320),
         "X -5 Y 400 T 1 S X 300 Y -1 S",
         {"touch down 0 319", "touch move 239 0"}},
        {"device range scaled to the screen",
         InputTranslator(device, device, 240, 320),
         "X 0 Y 4095 T 1 S X 4095 Y 0 S X 2048 Y 2048 S X 2049 S",
         {"touch down 0 319", "touch move 239 0", "touch move 120 160"}},
        {"inverted and swapped axes",
         InputTranslator(turned, turned, 240, 320),
         "X 100 Y 3900 T 1 S X 3800 Y 200 S X 1950 Y 2050 S",
         {"touch down 0 0", "touch move 239 319", "touch move 120 160"}},
        {"a 320 x 240 screen: screen pixels, whatever the picture's turn",
         InputTranslator(320, 240),
         "X 0 Y 0 T 1 S X 319 Y 239 S X 400 Y 400 S",
         {"touch down 0 0", "touch move 319 239"}},
        {"device range scaled to an 800 x 480 screen",
         InputTranslator(device, device, 800, 480),
         "X 4095 Y 4095 T 1 S X 2048 Y 2048 S",
         {"touch down 799 479", "touch move 400 240"}},
        {"records after SYN_DROPPED wait for the next report",
         InputTranslator(240, 320),
         "T 1 X 10 Y 10 S D X 50 K 28 1 T 0 S X 60 S",
         {"touch down 10 10", "touch move 60 10"}},
    };
    // In the scaled case X 2048 and X 2049 both land on pixel 120, so the last report queues
    // nothing. On the 320 x 240 screen, X 400 Y 400 clamps to 319 239, the point already held, so
    // it too is silent. After SYN_DROPPED the X 50, the key and the release are all discarded up
    // to the next report, so the touch is still down when X 60 moves it.
    for (const auto& c : cases) EXPECT_EQ(translate(c.translator, c.records), c.events) << c.name;
}

// Only one contact drives the mouse: single-touch X/Y copies are ignored once slots are in use, a
// second finger is ignored, and lifting the driving finger releases even while another stays down.
TEST(InputTranslator, TheFirstContactOfAMultiTouchScreenDrivesTheMouse) {
    const struct {
        const char* name;
        const char* records;
        Lines events;
    } cases[] = {
        {"a second finger and the single-touch copies change nothing",
         "slot 0 id 7 mx 30 my 40 T 1 X 200 Y 200 S slot 1 id 8 mx 100 my 100 S "
         "slot 0 mx 31 slot 1 mx 101 S slot 0 id -1 S",
         {"touch down 30 40", "touch move 31 40", "touch up 31 40"}},
        {"a finger left behind stays silent, a new one presses",
         "slot 0 id 1 mx 5 my 5 S slot 1 id 2 mx 9 my 9 S slot 0 id -1 S slot 1 mx 10 S "
         "slot 1 id -1 S slot 0 id 3 mx 50 my 60 S",
         {"touch down 5 5", "touch up 5 5", "touch down 50 60"}},
        {"slots out of range are ignored", "slot 99 id 1 mx 5 my 5 S slot -1 id 2 mx 6 my 6 S", {}},
        {"two contacts at once: the lower slot",
         "slot 3 id 1 mx 5 my 5 slot 2 id 2 mx 7 my 7 S",
         {"touch down 7 7"}},
    };
    // The second case shows the leftover finger in slot 1 moving without an event; only after it
    // lifts does a new contact in slot 0 press again. Slots 99 and -1 are dropped outright, and
    // when slots 3 and 2 arrive in one report, slot 2 wins.
    for (const auto& c : cases)
        EXPECT_EQ(translate(InputTranslator(240, 320), c.records), c.events) << c.name;
}

TEST(InputTranslator, KeysAndTheLid) {
    const struct {
        int code;
        const char* action;  // the key's user event, or nullptr
    } keys[] = {
        {KEY_ENTER, "play/pause"}, {KEY_PLAYPAUSE, "play/pause"},   {KEY_PLAY, "play/pause"},
        {KEY_LEFT, "previous"},    {KEY_PREVIOUSSONG, "previous"},  {KEY_RIGHT, "next"},
        {KEY_NEXTSONG, "next"},    {KEY_UP, "volume up"},           {KEY_VOLUMEUP, "volume up"},
        {KEY_DOWN, "volume down"}, {KEY_VOLUMEDOWN, "volume down"}, {KEY_A, "text a"},
        {KEY_KPENTER, nullptr},    {KEY_STOPCD, nullptr},           {BTN_LEFT, nullptr},
    };
    // Each key gets a press, an auto-repeat and a release, each in its own report, through a fresh
    // translator.
    for (const auto& k : keys) {
        const std::string code = std::to_string(k.code);
        Lines expected;
        // Two events, one for the press and one for the repeat; keys without an action, such as
        // the keypad enter or a mouse button, queue nothing.
        if (k.action) expected = {k.action, k.action};
        // Press and auto-repeat act; the release means nothing.
        EXPECT_EQ(translate(InputTranslator(240, 320),
                            "K " + code + " 1 S K " + code + " 2 S K " + code + " 0 S"),
                  expected)
            << k.code;
    }
    // Lid value 1 is closed and 0 opened, each queued once per report.
    EXPECT_EQ(translate(InputTranslator(240, 320), "L 1 S L 0 S"),
              (Lines{"flip closed", "flip opened"}));
}

// The text is four whole numbers and an optional trailing "swap", split on any whitespace
// including tabs, with negatives allowed. A missing number, any other or extra trailing word, hex,
// equal minimum and maximum on either axis, a number out of range and empty text are all refused.
TEST(TouchCalibration, Parsing) {
    const struct {
        const char* text;
        const char* parsed;  // "xmin xmax ymin ymax swap", or nullptr when refused
    } cases[] = {
        {"0 4095 0 4095", "0 4095 0 4095 0"},
        {"  3900\t200 -10 3800 swap ", "3900 200 -10 3800 1"},
        {"0 4095 0", nullptr},
        {"0 4095 0 4095 flip", nullptr},
        {"0 4095 0 4095 swap x", nullptr},
        {"0 0x10 0 4095", nullptr},
        {"0 4095 7 7", nullptr},
        {"5 5 0 100", nullptr},
        {"0 99999999999 0 1", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Read only when parsing succeeds, so its state after a refusal is never checked.
        TouchCalibration calibration;
        std::string error;
        const bool ok = parseTouchCalibration(c.text, calibration, error);
        ASSERT_EQ(ok, c.parsed != nullptr) << c.text;
        if (ok) {
            std::ostringstream out;
            out << calibration.xmin << " " << calibration.xmax << " " << calibration.ymin << " "
                << calibration.ymax << " " << calibration.swap;
            EXPECT_EQ(out.str(), c.parsed);
        } else {
            // Every refusal gives the same message, with the rejected text quoted at its start.
            EXPECT_EQ(error, "\"" + std::string(c.text) +
                                 "\" is not \"xmin xmax ymin ymax [swap]\" in whole numbers with "
                                 "xmin != xmax and ymin != ymax");
        }
    }
}

// An in-memory device description.
struct FakeDevice {
    // Holds one libevdev description for its lifetime, freed on destruction; the builders return
    // the device itself so calls can be chained.
    FakeDevice() : device(libevdev_new()) {}
    ~FakeDevice() { libevdev_free(device); }
    // Enables an absolute axis with just its minimum and maximum; the other range fields stay
    // zero.
    FakeDevice& axis(unsigned code, int minimum, int maximum) {
        input_absinfo info = {};
        info.minimum = minimum;
        info.maximum = maximum;
        libevdev_enable_event_code(device, EV_ABS, code, &info);
        return *this;
    }
    // Enables a code with no extra data, as used for keys, switches and relative axes.
    FakeDevice& code(unsigned type, unsigned code) {
        libevdev_enable_event_code(device, type, code, nullptr);
        return *this;
    }
    FakeDevice& property(unsigned property) {
        libevdev_enable_property(device, property);
        return *this;
    }
    libevdev* device;
};

// A screen needs both position axes and BTN_TOUCH: the touch pad is refused for its pointer
// property, the joystick for lacking BTN_TOUCH and one axis alone is not enough. Mouse buttons
// don't count as keys, and only the lid switch counts, its closed state read from the switch's
// current value.
TEST(EvdevDevices, ClassifiedByWhatTheyOffer) {
    const struct {
        const char* name;
        void (*describe)(FakeDevice&);
        const char* kinds;  // touch, keys, lid, lid closed
    } cases[] = {
        {"single-touch screen",
         [](FakeDevice& d) { d.axis(ABS_X, 0, 4095).axis(ABS_Y, 0, 4095).code(EV_KEY, BTN_TOUCH); },
         "1000"},
        {"multi-touch screen",
         [](FakeDevice& d) {
             d.axis(ABS_MT_POSITION_X, 0, 799).axis(ABS_MT_POSITION_Y, 0, 479);
             d.code(EV_KEY, BTN_TOUCH).property(INPUT_PROP_DIRECT);
         },
         "1000"},
        {"touch pad",
         [](FakeDevice& d) {
             d.axis(ABS_X, 0, 1000).axis(ABS_Y, 0, 1000).code(EV_KEY, BTN_TOUCH);
             d.property(INPUT_PROP_POINTER);
         },
         "0000"},
        {"joystick: axes without a touch button",
         [](FakeDevice& d) {
             d.axis(ABS_X, -127, 127).axis(ABS_Y, -127, 127).code(EV_KEY, BTN_TRIGGER);
         },
         "0000"},
        {"only one axis", [](FakeDevice& d) { d.axis(ABS_X, 0, 4095).code(EV_KEY, BTN_TOUCH); },
         "0000"},
        {"keyboard", [](FakeDevice& d) { d.code(EV_KEY, KEY_A).code(EV_KEY, KEY_ENTER); }, "0100"},
        {"media keys", [](FakeDevice& d) { d.code(EV_KEY, KEY_NEXTSONG); }, "0100"},
        {"mouse",
         [](FakeDevice& d) { d.code(EV_REL, REL_X).code(EV_REL, REL_Y).code(EV_KEY, BTN_LEFT); },
         "0000"},
        {"lid switch, open", [](FakeDevice& d) { d.code(EV_SW, SW_LID); }, "0010"},
        {"lid switch, closed",
         [](FakeDevice& d) {
             d.code(EV_SW, SW_LID);
             libevdev_set_event_value(d.device, EV_SW, SW_LID, 1);
         },
         "0011"},
        {"other switch", [](FakeDevice& d) { d.code(EV_SW, SW_TABLET_MODE); }, "0000"},
    };
    for (const auto& c : cases) {
        FakeDevice device;
        c.describe(device);
        const DeviceKinds kinds = classifyDevice(device.device);
        // Four digits in the order touch, keys, lid, lid closed, matching the table's strings,
        // e.g. "0011" for a closed lid.
        const std::string found = std::to_string(kinds.touch) + std::to_string(kinds.keys) +
                                  std::to_string(kinds.lid) + std::to_string(kinds.lidClosed);
        EXPECT_EQ(found, c.kinds) << c.name;
        // any() must be true exactly when at least one of the four flags is set.
        EXPECT_EQ(kinds.any(), found != "0000") << c.name;
    }
}

// When a device has only one kind of axis, both ranges take it; when it has both, each range keeps
// its own.
TEST(EvdevDevices, AxisRangesOfSingleAndMultiTouch) {
    auto text = [](const TouchCalibration& c) {
        return std::to_string(c.xmin) + " " + std::to_string(c.xmax) + " " +
               std::to_string(c.ymin) + " " + std::to_string(c.ymax);
    };
    {
        FakeDevice d;
        d.axis(ABS_X, 100, 3900).axis(ABS_Y, 200, 3800);
        TouchCalibration single, multi;
        deviceAxes(d.device, single, multi);
        EXPECT_EQ(text(single), "100 3900 200 3800");
        EXPECT_EQ(text(multi), "100 3900 200 3800");
    }
    {
        FakeDevice d;
        d.axis(ABS_X, 0, 1023).axis(ABS_Y, 0, 767);
        d.axis(ABS_MT_POSITION_X, 0, 4095).axis(ABS_MT_POSITION_Y, 0, 3071);
        TouchCalibration single, multi;
        deviceAxes(d.device, single, multi);
        EXPECT_EQ(text(single), "0 1023 0 767");
        EXPECT_EQ(text(multi), "0 4095 0 3071");
    }
    {
        FakeDevice d;
        d.axis(ABS_MT_POSITION_X, 0, 479).axis(ABS_MT_POSITION_Y, 0, 799);
        TouchCalibration single, multi;
        deviceAxes(d.device, single, multi);
        EXPECT_EQ(text(single), "0 479 0 799");
        EXPECT_EQ(text(multi), "0 479 0 799");
    }
}

// An empty list means discovery and "none" means no devices and no discovery; commas separate
// paths and empty entries are dropped.
TEST(EvdevOptions, DeviceListNamesDevicesNoneOrDiscovery) {
    const struct {
        const char* list;
        const char* outcome;  // "discover" or the devices, space-separated
    } cases[] = {
        {"", "discover"},
        {"none", ""},
        {"/dev/input/event2", "/dev/input/event2"},
        {"/dev/input/event2,,/tmp/touch.fifo,", "/dev/input/event2 /tmp/touch.fifo"},
    };
    for (const auto& c : cases) {
        EvdevOptions options;
        setDeviceList(options, c.list);
        std::string outcome = options.discover ? "discover" : "";
        for (size_t i = 0; i < options.devices.size(); ++i)
            outcome += (i ? " " : "") + options.devices[i];
        EXPECT_EQ(outcome, c.outcome) << c.list;
    }
}

// ---- The source, on recordings -------------------------------------------

std::string bytesOf(const std::vector<input_event>& events) {
    // The records' raw bytes, laid out as a device delivers them, to be written to files and
    // FIFOs.
    return std::string(reinterpret_cast<const char*>(events.data()),
                       events.size() * sizeof(input_event));
}

// A directory made by mkdtemp under /tmp, removed with everything in it on destruction; write puts
// bytes into a named file there and returns its path.
class TempDirectory {
public:
    TempDirectory() {
        char name[] = "/tmp/brelko-evdev-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDirectory() { EXPECT_EQ(std::system(("rm -rf " + path).c_str()), 0); }
    std::string write(const std::string& name, const std::string& bytes) const {
        FILE* f = fopen((path + "/" + name).c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        return path + "/" + name;
    }
    std::string path;
};

// One turn of the event loop without waiting: what the source queues.
Lines turn(EvdevSource& source) {
    // The source lists its descriptors, poll fills in what is ready with a zero timeout, and read
    // gets the same array, so each call reads once at most.
    std::vector<pollfd> fds;
    source.pollDescriptors(fds);
    EXPECT_GE(poll(fds.data(), fds.size(), 0), 0);
    RecordingQueue queue;
    source.read(fds, queue);
    return queue.lines;
}

// Discovery is off, so only the listed paths are opened; calibration, width and height are passed
// through, and any error text fails the test.
std::unique_ptr<EvdevSource> openSource(const std::vector<std::string>& devices,
                                        const std::string& calibration = "", int width = 240,
                                        int height = 320) {
    EvdevOptions options;
    options.discover = false;
    options.devices = devices;
    options.calibration = calibration;
    options.screenWidth = width;
    options.screenHeight = height;
    std::string error;
    std::unique_ptr<EvdevSource> source = EvdevSource::open(options, error);
    EXPECT_EQ(error, "");
    return source;
}

// The file is longer than one read, so several turns are needed; once its end is reached the path
// is dropped and the timeout is -1. The calibrated points fit rounding (value minus min) times
// (size minus 1) over the range: Y 95 on 1000..0 with 320 rows gives 905 times 319 over 1000,
// 288.7, so 289.
TEST(EvdevSource, RecordedFileIsReadToItsEndThenDropped) {
    const struct {
        const char* calibration;
        int width, height;
        Lines events;
    } cases[] = {
        {"", 240, 320, {"touch down 45 95", "next", "touch up 45 95"}},
        {"0 1000 1000 0", 240, 320, {"touch down 11 289", "next", "touch up 11 289"}},
        {"0 1000 1000 0", 800, 480, {"touch down 36 433", "next", "touch up 36 433"}},
    };
    for (const auto& c : cases) {
        TempDirectory dir;
        // Longer than one read, so it takes several turns.
        std::string bytes = bytesOf(records("T 1 X 45 Y 95 S K 163 1 S K 163 0 S"));
        // A hundred bare reports pad the file; they change nothing, so no events come from them.
        for (int i = 0; i < 100; ++i) bytes += bytesOf(records("S"));
        bytes += bytesOf(records("T 0 S"));
        const std::string file = dir.write("recording", bytes);
        auto source = openSource({file}, c.calibration, c.width, c.height);
        ASSERT_EQ(source->devicePaths(), Lines{file});
        Lines events;
        // Stops as soon as the file is dropped, with ten turns as a limit so a source that never
        // drops it still ends the test.
        for (int i = 0; i < 10 && !source->devicePaths().empty(); ++i) {
            Lines more = turn(*source);
            events.insert(events.end(), more.begin(), more.end());
        }
        EXPECT_EQ(events, c.events) << c.calibration << " " << c.width << "x" << c.height;
        EXPECT_TRUE(source->devicePaths().empty());
        EXPECT_EQ(source->timeoutMs(), -1);
    }
}

// A record split across writes waits until it is whole, and a writer closing leaves the FIFO in
// use for the next writer.
TEST(EvdevSource, FifoTakesRecordsInPiecesFromWritersThatComeAndGo) {
    TempDirectory dir;
    const std::string fifo = dir.path + "/input";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto source = openSource({fifo});
    const std::string press = bytesOf(records("K 164 1 S"));
    const std::string next = bytesOf(records("K 165 1 S"));
    {
        int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        // Five bytes are less than one record, so this turn must queue nothing.
        ASSERT_EQ(write(writer, press.data(), 5), 5);
        EXPECT_EQ(turn(*source), Lines());
        ASSERT_EQ(write(writer, press.data() + 5, press.size() - 5), long(press.size() - 5));
        EXPECT_EQ(turn(*source), Lines{"play/pause"});
        close(writer);
    }
    // With no writer left, the turn queues nothing and the FIFO is kept, as the final check
    // confirms.
    EXPECT_EQ(turn(*source), Lines());
    {
        int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_EQ(write(writer, next.data(), next.size()), long(next.size()));
        close(writer);
    }
    EXPECT_EQ(turn(*source), Lines{"previous"});
    EXPECT_EQ(source->devicePaths(), Lines{fifo});
}

// Each bad path gets one log line, in the order given, and is left out; the good file is still
// read. As root the unreadable file opens and is kept.
TEST(EvdevSource, DevicesThatFailAreReportedInOneLineAndSkipped) {
    TempDirectory dir;
    const std::string good = dir.write("good", bytesOf(records("L 1 S")));
    const std::string unreadable = dir.write("unreadable", "");
    chmod(unreadable.c_str(), 0);
    const bool root = geteuid() == 0;  // root reads it all the same
    LogCapture log;
    auto source = openSource({dir.path + "/missing", dir.path, "/dev/null", unreadable, good});
    std::string expected = "brelko: input " + dir.path +
                           "/missing: No such file or directory\n"
                           "brelko: input " +
                           dir.path +
                           ": not an input device, FIFO or file\n"
                           "brelko: input /dev/null: not an input device: Inappropriate ioctl "
                           "for device\n";
    if (!root) expected += "brelko: input " + unreadable + ": Permission denied\n";
    EXPECT_EQ(log.err(), expected);
    EXPECT_EQ(source->devicePaths(), root ? Lines({unreadable, good}) : Lines({good}));
    EXPECT_EQ(turn(*source), Lines{"flip closed"});
}

// The first descriptor is swapped for one on a directory so its read fails; the FIFO is logged as
// gone and dropped while the file's record is still queued in the same call. The swap relies on
// the descriptors coming in the order the paths were given.
TEST(EvdevSource, DeviceThatGoesAwayIsDroppedAndTheOthersGoOn) {
    TempDirectory dir;
    const std::string fifo = dir.path + "/input";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = dir.write("recording", bytesOf(records("K 108 1 S")));
    auto source = openSource({fifo, file});
    std::vector<pollfd> fds;
    source->pollDescriptors(fds);
    ASSERT_EQ(fds.size(), 2u);
    // The FIFO's descriptor now reaches a directory, whose reads fail.
    const int directory = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(dup2(directory, fds[0].fd), fds[0].fd);
    close(directory);
    // Marked ready by hand, with no poll, so read tries both descriptors.
    fds[0].revents = POLLIN;
    fds[1].revents = POLLIN;
    RecordingQueue queue;
    LogCapture log;
    source->read(fds, queue);
    EXPECT_EQ(log.err(), "brelko: input " + fifo + ": went away: Is a directory\n");
    EXPECT_EQ(queue.lines, Lines{"volume down"});
    EXPECT_EQ(source->devicePaths(), Lines{file});
}

// The regular file and the FIFO named event0 and event1 are passed over without a word, mouse0 is
// not looked at at all, and a missing directory still yields a source with no devices.
TEST(EvdevSource, DiscoveryTakesOnlyInputDevicesNamedEvent) {
    // Files and FIFOs named like devices are not devices; /dev/null is a
    // character device but no input device, so it is reported.
    TempDirectory dir;
    dir.write("event0", bytesOf(records("K 28 1 S")));
    ASSERT_EQ(mkfifo((dir.path + "/event1").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", (dir.path + "/event7").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", (dir.path + "/mouse0").c_str()), 0);
    EvdevOptions options;
    options.directory = dir.path;
    std::string error;
    LogCapture log;
    auto source = EvdevSource::open(options, error);
    EXPECT_EQ(log.err(), "brelko: input " + dir.path +
                             "/event7: not an input device: Inappropriate ioctl for device\n");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->devicePaths(), Lines());

    options.directory = dir.path + "/none";
    EXPECT_NE(EvdevSource::open(options, error), nullptr) << "no input devices at all is fine";
}

// The first turn finds nothing; after the nodes appear, the next turn looks at them as discovery
// at start would, reporting only event3.
TEST(EvdevSource, DiscoveryLooksAtDevicesThatAppearLater) {
    // A node named like a device that appears after start is looked at as at
    // start: /dev/null is no input device, so it is reported; others are not.
    TempDirectory dir;
    EvdevOptions options;
    options.directory = dir.path;
    std::string error;
    auto source = EvdevSource::open(options, error);
    ASSERT_NE(source, nullptr);
    LogCapture log;
    EXPECT_EQ(turn(*source), Lines());
    ASSERT_EQ(symlink("/dev/null", (dir.path + "/mouse0").c_str()), 0);
    dir.write("event2", bytesOf(records("K 28 1 S")));
    ASSERT_EQ(symlink("/dev/null", (dir.path + "/event3").c_str()), 0);
    EXPECT_EQ(turn(*source), Lines());
    EXPECT_EQ(log.err(), "brelko: input " + dir.path +
                             "/event3: not an input device: Inappropriate ioctl for device\n");
    EXPECT_EQ(source->devicePaths(), Lines());
}

// The self-check's view of each path: what the source would do with it and
// why, the same whether named or found by discovery.
TEST(InputProbe, SaysWhyAPathIsSkippedAndWhetherARunReportsIt) {
    // A named FIFO or file is used as a recording, but a discovered one is skipped quietly. Open
    // failures are reported either way and carry their errno, a directory is reported only when
    // named, and a descriptor is open exactly when the path is used.
    TempDirectory dir;
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = dir.write("recording", "");
    const std::string unreadable = dir.write("unreadable", "");
    chmod(unreadable.c_str(), 0);
    const bool root = geteuid() == 0;
    const struct {
        std::string path;
        bool discovered;
        const char* outcome;  // "used", "used recording", or "skipped: WHY" (+ " [reported]")
        int openError;
    } cases[] = {
        {fifo, false, "used recording", 0},
        {file, false, "used recording", 0},
        {fifo, true, "skipped: not an input device", 0},
        {dir.path + "/missing", false, "skipped: No such file or directory [reported]", ENOENT},
        {dir.path + "/missing", true, "skipped: No such file or directory [reported]", ENOENT},
        {dir.path, false, "skipped: not an input device, FIFO or file [reported]", 0},
        {dir.path, true, "skipped: not an input device, FIFO or file", 0},
        {"/dev/null", true,
         "skipped: not an input device: Inappropriate ioctl for device [reported]", 0},
        {unreadable, false, root ? "used recording" : "skipped: Permission denied [reported]",
         root ? 0 : EACCES},
    };
    for (const auto& c : cases) {
        const InputProbe probe = probeInput(c.path, c.discovered);
        std::string outcome = probe.used() ? "used" : "skipped: " + probe.skipped;
        if (probe.used() && probe.recording) outcome += " recording";
        if (probe.reported) outcome += " [reported]";
        EXPECT_EQ(outcome, c.outcome) << c.path << (c.discovered ? " (discovered)" : "");
        EXPECT_EQ(probe.openError, c.openError) << c.path;
        EXPECT_EQ(probe.fd >= 0, probe.used()) << c.path;
    }

    // The same touch pad as in the classification test: refused as a screen, it has its pointer
    // flag set.
    FakeDevice pad;
    pad.axis(ABS_X, 0, 1000).axis(ABS_Y, 0, 1000).code(EV_KEY, BTN_TOUCH);
    pad.property(INPUT_PROP_POINTER);
    EXPECT_TRUE(classifyDevice(pad.device).pointer);
}

// With no list, only names of "event" followed by digits are taken, in number order (0, 2, 10)
// rather than text order; a named list keeps its own order and ignores the directory.
TEST(EvdevOptions, InputPathsAreTheNamedOnesOrTheEventDevicesInNumberOrder) {
    TempDirectory dir;
    for (const char* name : {"event10", "event2", "mouse0", "eventX", "event0"})
        dir.write(name, "");
    EvdevOptions options;
    options.directory = dir.path;
    EXPECT_EQ(inputPaths(options),
              Lines({dir.path + "/event0", dir.path + "/event2", dir.path + "/event10"}));
    setDeviceList(options, "/b,/a");
    EXPECT_EQ(inputPaths(options), Lines({"/b", "/a"}));
}

// Discovery is off and no devices are named, so the calibration is the only thing refused; open
// returns null with the parser's message.
TEST(EvdevSource, OptionsItCannotUseAreRefused) {
    EvdevOptions options;
    options.discover = false;
    options.calibration = "1 2";
    std::string error;
    EXPECT_EQ(EvdevSource::open(options, error), nullptr);
    EXPECT_EQ(error,
              "\"1 2\" is not \"xmin xmax ymin ymax [swap]\" in whole numbers with xmin != xmax "
              "and ymin != ymax");
}

}  // namespace
