// The stand-in's equalizer as configuration values: the keys of a fresh daemon, what
// naming an effect in the chain registers, clamping only while a track plays through
// the equalizer (echoed twice), the band count's resets, and the values our own client
// must never send (faults).
#include <gtest/gtest.h>

#include "tests/standin/rawclient.h"
#include "tests/support/standin.h"

using xmmsipc::Value;
namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;

namespace {

// Every config key and value in these tests travels as a protocol string, numbers included, so
// "50" and "-12.5" are sent as text.
Value s(const char* text) { return Value::string(text); }

// A client subscribed to the config broadcast (cookie 1) that collects, per request,
// the changes heard before the reply.
class ConfigListener {
public:
    // Subscribes with cookie 1 without waiting for an answer, which is why `cookie` starts at 2
    // and the first call's reply is matched after any broadcasts.
    explicit ConfigListener(const std::string& path) : client(path) {
        EXPECT_TRUE(client.hello());
        client.send(
            xmmsipc::encodeRequest(obj::kSignal, cmd::kBroadcast, 1,
                                   {Value::int64(xmmsipc::broadcast::kConfigValueChanged)}));
    }

    // The broadcasts as "key=value", then the reply as "reply: ...".
    std::vector<std::string> call(uint32_t object, uint32_t command, std::vector<Value> args) {
        // The cookie advances only once a reply arrives, so consecutive calls use 2, 3, 4 and so
        // on.
        client.send(xmmsipc::encodeRequest(object, command, cookie, std::move(args)));
        std::vector<std::string> heard;
        for (;;) {
            RawClient::Reply r = client.read();
            if (!r.received) {
                heard.push_back("closed");
                return heard;
            }
            // Config broadcasts carry a dict; only its first entry is rendered, so
            // {"equalizer.legacy4": "20"} becomes "equalizer.legacy4=20". `.at(0)` throws on an
            // empty dict.
            if (r.object == obj::kSignal) {
                const Value& entry = r.value.entries.at(0).value;
                heard.push_back(r.value.entries.at(0).key + "=" + entry.text);
                continue;
            }
            // Any message not on the signal object is taken as the reply; its cookie is not
            // compared.
            ++cookie;
            heard.push_back("reply: " + xmmsipc::describe(r.value));
            return heard;
        }
    }

    RawClient client;
    uint32_t cookie = 2;
};

// The text `describe` gives a successful set or playback command's reply.
const char kNone[] = "reply: none";

// One request and every line the listener should hear for it, broadcasts in order and the reply
// last.
struct Step {
    const char* name;
    uint32_t object, command;
    std::vector<Value> args;
    std::vector<std::string> heard;
};

Step set(const char* name, const char* key, const char* value, std::vector<std::string> heard) {
    return {name, obj::kConfig, cmd::kConfigSetValue, {s(key), s(value)}, std::move(heard)};
}

// A get expects no broadcast, only its reply; stored values print quoted, so the reply for 15
// bands is "\"15\"".
Step get(const char* name, const char* key, std::string reply) {
    return {name, obj::kConfig, cmd::kConfigGetValue, {s(key)}, {"reply: " + reply}};
}

// Playback commands take no arguments and are expected to cause no config broadcast.
Step playback(const char* name, uint32_t command) {
    return {name, obj::kPlayback, command, {}, {kNone}};
}

TEST(StandinEqualizer, FollowsTheDaemonsChainClampingAndBandRules) {
    // The steps share one daemon and run in order, each relying on earlier ones: clamping needs
    // the equalizer named in effect.order.0 and a track started, and the band-count steps rely on
    // the writes to gain08 and legacy3.
    const std::vector<Step> steps = {
        get("the switch is missing before the chain names the equalizer", "equalizer.enabled",
            "error \"Trying to get non-existent property\""),
        set("and cannot be set", "equalizer.enabled", "1",
            {"reply: error \"Trying to set non-existent config property\""}),
        get("the legacy layout is the default", "equalizer.use_legacy", "\"1\""),
        get("bands default to 15", "equalizer.bands", "\"15\""),
        set("naming it registers its switch and the next slot first", "effect.order.0", "equalizer",
            {"equalizer.enabled=1", "effect.order.1=", "effect.order.0=equalizer", kNone}),
        set("the same value again changes nothing", "effect.order.0", "equalizer", {kNone}),
        set("stopped: no clamping", "equalizer.legacy4", "50", {"equalizer.legacy4=50", kNone}),
        get("and the text is kept", "equalizer.legacy4", "\"50\""),
        playback("a track starts through the equalizer", cmd::kPlaybackStart),
        set("playing: clamped, heard twice, never as sent", "equalizer.legacy4", "25",
            {"equalizer.legacy4=20", "equalizer.legacy4=20", kNone}),
        get("the clamped value is stored", "equalizer.legacy4", "\"20\""),
        set("the preamp clamps downwards", "equalizer.preamp", "-100",
            {"equalizer.preamp=-20", "equalizer.preamp=-20", kNone}),
        set("a value in range is stored as sent", "equalizer.legacy0", "-12.5",
            {"equalizer.legacy0=-12.5", kNone}),
        set("a key of the layout not in use is not clamped", "equalizer.gain08", "50",
            {"equalizer.gain08=50", kNone}),
        set("words are stored and act as 0", "equalizer.legacy3", "abc",
            {"equalizer.legacy3=abc", kNone}),
        set("an invalid band count resets the gains and is put back", "equalizer.bands", "12",
            {"equalizer.gain08=0.0", "equalizer.bands=15", "equalizer.bands=15", kNone}),
        set("a valid count is taken", "equalizer.bands", "25", {"equalizer.bands=25", kNone}),
        playback("stopped", cmd::kPlaybackStop),
        set("another effect takes the next slot", "effect.order.1", "visualization",
            {"visualization.enabled=1", "effect.order.2=", "effect.order.1=visualization", kNone}),
        playback("the next track starts", cmd::kPlaybackStart),
        set("the equalizer still clamps", "equalizer.legacy9", "21",
            {"equalizer.legacy9=20", "equalizer.legacy9=20", kNone}),
        playback("stopped again", cmd::kPlaybackStop),
        set("removed from the chain", "effect.order.0", "", {"effect.order.0=", kNone}),
        playback("a track without it", cmd::kPlaybackStart),
        set("nothing clamps", "equalizer.legacy9", "30", {"equalizer.legacy9=30", kNone}),
    };
    Standin daemon("[1]\n", {"--any-effect-values"});
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    ConfigListener listener(daemon.path());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Comparing whole vectors checks the order of the broadcasts relative to the reply, not
        // just which ones arrive.
        EXPECT_EQ(listener.call(step.object, step.command, step.args), step.heard);
    }
}

struct FaultCase {
    const char* name;
    // Start playback after the `before` writes and before the tested write.
    bool playing;
    std::vector<std::pair<const char*, const char*>> before;  // sound writes first
    const char* key;
    const char* value;
    const char* fault;  // part of the FAULT line; null: no fault
};

// Each case ends in a fault (the connection closed and a log line containing `fault`) or, when
// `fault` is null, a normal reply of none.
TEST(StandinEqualizer, TakesValuesOurClientMustNotSendAsFaults) {
    // Naming the equalizer first is what makes equalizer.enabled exist, as the first test shows.
    const std::pair<const char*, const char*> named = {"effect.order.0", "equalizer"};
    const FaultCase cases[] = {
        {"a gain beyond 20", false, {}, "equalizer.legacy4", "20.5", "a plain decimal"},
        {"a gain with a unit", false, {}, "equalizer.preamp", "12dB", "a plain decimal"},
        {"a gain in exponent form", false, {}, "equalizer.legacy1", "1e1", "a plain decimal"},
        {"a switch as a word", false, {named}, "equalizer.enabled", "true", "\"0\" or \"1\""},
        {"an invalid band count", false, {}, "equalizer.bands", "12", "10, 15, 25 or 31"},
        {"a band of the layout not in use", false, {}, "equalizer.gain03", "1", "not in use"},
        {"the layout changed while playing",
         true,
         {},
         "equalizer.use_legacy",
         "0",
         "only while stopped"},
        {"the equalizer named twice",
         false,
         {named},
         "effect.order.1",
         "equalizer",
         "already holds"},
        {"the equalizer over another effect",
         false,
         {{"effect.order.0", "replaygain"}},
         "effect.order.0",
         "equalizer",
         "not empty"},
        {"a sound gain", true, {named}, "equalizer.legacy4", "-20", nullptr},
        {"a sound decimal", false, {}, "equalizer.preamp", "12.5", nullptr},
        {"a gain of the 31-band layout",
         false,
         {{"equalizer.use_legacy", "0"}, {"equalizer.bands", "31"}},
         "equalizer.gain30",
         "3",
         nullptr},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Standin daemon("[1]\n");
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        RawClient client(daemon.path());
        ASSERT_TRUE(client.hello());
        // The setup writes must themselves be accepted, or a fault would come from them instead of
        // the tested write.
        for (const auto& [key, value] : c.before)
            EXPECT_EQ(client.call(obj::kConfig, cmd::kConfigSetValue, {s(key), s(value)}).value,
                      Value::none());
        if (c.playing) client.call(obj::kPlayback, cmd::kPlaybackStart);
        if (!c.fault) {
            EXPECT_EQ(client.call(obj::kConfig, cmd::kConfigSetValue, {s(c.key), s(c.value)}).value,
                      Value::none());
            continue;
        }
        // Sent raw rather than through `call` because no reply is expected; `nextCookie` keeps the
        // cookie in sequence after the earlier calls.
        client.send(xmmsipc::encodeRequest(obj::kConfig, cmd::kConfigSetValue, client.nextCookie(),
                                           {s(c.key), s(c.value)}));
        EXPECT_TRUE(client.closedByPeer());
        std::vector<std::string> log = daemon.log();
        ASSERT_FALSE(log.empty());
        // The fault text is looked for in the daemon's last log line only, e.g. "a plain decimal"
        // for "12dB".
        EXPECT_NE(log.back().find(c.fault), std::string::npos) << log.back();
    }
}

TEST(StandinEqualizer, ListsEveryValue) {
    Standin daemon("[1]\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    RawClient::Reply all = client.call(obj::kConfig, cmd::kConfigListValues);
    ASSERT_TRUE(all.value.is(xmmsipc::Type::Dict)) << xmmsipc::describe(all.value);
    std::map<std::string, std::string> values;
    // `operator[]` below inserts an empty string for a missing key, so the check on effect.order.0
    // passes whether or not the key is listed; absence is tested with `count`.
    for (const xmmsipc::DictEntry& e : all.value.entries) values[e.key] = e.value.text;
    EXPECT_EQ(values["effect.order.0"], "");
    EXPECT_EQ(values["equalizer.legacy9"], "0.0");
    // Both layouts' keys are listed even with the default 15 bands, including the 31st gain.
    EXPECT_EQ(values["equalizer.gain30"], "0.0");
    EXPECT_EQ(values["playlist.repeat_all"], "0");
    EXPECT_EQ(values.count("equalizer.enabled"), 0u);
}

}  // namespace
