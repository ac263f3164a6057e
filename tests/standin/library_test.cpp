// The stand-in's media library as a remote's library views use it, on the 13-entry
// fixture (fixture.h): search patterns, browsing by artist, album and track with
// grouping and paging, exact values and digits, sorting and combining collections, the
// daemon's error texts, queueing with its broadcasts, managing playlists, and query.
// The expected values are those the real daemon gave on the same library.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "player/xmmsclient/collections.h"
#include "tests/standin/fixture.h"
#include "tests/standin/rawclient.h"
#include "tests/support/standin.h"

using xmmsipc::DictEntry;
using xmmsipc::Value;
namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;
namespace change = xmmsipc::playlistChange;

namespace {

// Shorthands for the wire's integer and string values. Every number sent to the daemon, including
// page starts, ids and playlist positions, goes through i().
Value i(int64_t v) { return Value::int64(v); }
Value s(const std::string& text) { return Value::string(text); }
// Builds a list of string values in the given order. It is used both for the keys and groups of a
// query_infos request and for expected string-list replies.
Value strings(std::vector<std::string> names) {
    std::vector<Value> items;
    for (const std::string& n : names) items.push_back(s(n));
    return Value::list(items);
}

// A collection exactly as given: attributes in this order, operands, ids.
Value coll(uint32_t type, std::vector<DictEntry> attributes, std::vector<Value> operands = {},
           std::vector<int64_t> ids = {}) {
    // The ids become an Int64 list and the operands a Coll list. Both typed lists are built even
    // when they are empty, so every collection is encoded with both parts present.
    std::vector<Value> idValues;
    for (int64_t id : ids) idValues.push_back(i(id));
    return Value::coll(type, std::move(attributes), Value::list(idValues, xmmsipc::Type::Int64),
                       Value::list(std::move(operands), xmmsipc::Type::Coll));
}

// A reference to the whole library. It is the default operand of filter() and exactly(), so a
// filter without an explicit operand searches all 13 entries.
Value allMedia() {
    return coll(xmmscoll::kReference,
                {{"reference", s("All Media")}, {"namespace", s("Collections")}});
}
// The universe has no attributes and no operands. The pattern tests use it as their operand
// instead of allMedia(), so the filter's input is not itself a reference.
Value universe() { return coll(xmmscoll::kUniverse, {}); }
// Wraps exactly one operand. That single-operand shape is what the daemon requires of a FILTER;
// the error test for two operands builds one by hand to break it.
Value filter(uint32_t type, std::vector<DictEntry> attributes, Value of = allMedia()) {
    return coll(type, std::move(attributes), {std::move(of)});
}
// "field" always comes first and "direction" is added only when one is given. Without it the
// daemon's default direction applies, which the sort test shows to be ascending.
Value orderBy(Value field, Value of, const char* direction = nullptr) {
    std::vector<DictEntry> attributes = {{"field", std::move(field)}};
    if (direction) attributes.push_back({"direction", s(direction)});
    return coll(xmmscoll::kOrder, std::move(attributes), {std::move(of)});
}
// Lets a single key be written as text. The other overload takes a Value, so a list of keys can be
// passed when the first key an entry has should decide its place.
Value orderBy(const char* field, Value of, const char* direction = nullptr) {
    return orderBy(s(field), std::move(of), direction);
}
// An equals filter with BINARY collation, which makes the comparison case-sensitive. By contrast,
// an equals filter on "alpha band" without a collation also finds entry 13, whose artist is "ALPHA
// BAND".
Value exactly(const char* field, const char* value, Value of = allMedia()) {
    return filter(xmmscoll::kEquals,
                  {{"field", s(field)}, {"value", s(value)}, {"collation", s("BINARY")}},
                  std::move(of));
}

// Each test gets a fresh daemon on the library fixture and one connected client. Tests may change
// playlists freely, because nothing carries over between them.
class Library : public ::testing::Test {
protected:
    // ASSERT here stops the test before any request is sent if the daemon failed to start or the
    // handshake failed.
    void SetUp() override {
        ASSERT_TRUE(daemon.ok()) << daemon.error();
        ASSERT_TRUE(client.hello());
    }

    // The arguments go in the order query_infos expects: collection, start, length, keys, groups.
    // Length 0 returns every row, and no groups returns one row per entry.
    RawClient::Reply infos(const Value& collection, std::vector<std::string> keys,
                           std::vector<std::string> groups = {}, int64_t start = 0,
                           int64_t length = 0) {
        return client.call(obj::kCollection, cmd::kCollectionQueryInfos,
                           {collection, i(start), i(length), strings(keys), strings(groups)});
    }
    // The values of one key in the reply's order (NONE as "-").
    std::vector<std::string> column(const RawClient::Reply& reply, const char* key) {
        std::vector<std::string> out;
        EXPECT_EQ(reply.command, cmd::kReply) << xmmsipc::describe(reply.value);
        for (const Value& row : reply.value.items) {
            const Value* v = row.find(key);
            // A missing key and a NONE value both show as "-". Integers are turned into their
            // decimal text, so rows can be compared as plain strings.
            out.push_back(!v || v->is(xmmsipc::Type::None) ? "-"
                          : v->is(xmmsipc::Type::Int64)    ? std::to_string(v->integer)
                                                           : v->text);
        }
        return out;
    }
    // Runs query_infos for "id" and parses each row. The ids come back in the order the daemon
    // gave them.
    std::vector<int64_t> ids(const Value& collection) {
        std::vector<int64_t> out;
        for (const std::string& id : column(infos(collection, {"id"}), "id"))
            out.push_back(std::stoll(id));
        return out;
    }
    // Sorting throws the daemon's order away. This is for tests that check which entries were
    // found, not the order they came in.
    std::vector<int64_t> sortedIds(const Value& collection) {
        std::vector<int64_t> out = ids(collection);
        std::sort(out.begin(), out.end());
        return out;
    }

    // The daemon must be declared before the client. Members are built in declaration order, and
    // the client connects to the daemon's path.
    Standin daemon{kLibraryFixture};
    RawClient client{daemon.path()};
};

// Each case runs a MATCH filter over the universe and compares the sorted ids. Together the cases
// show whole-value patterns, case folding without accent folding, byte-wise '?', and literal '%',
// '_', '[' and '\\'.
TEST_F(Library, MatchesPatternsAsTheDaemonDoes) {
    struct Case {
        const char* field;  // null: no field, every property
        const char* pattern;
        const char* collation;  // null: the default
        std::vector<int64_t> found;
    };
    // Id 12 is the only entry with no title, so "*" on title finds all entries but 12. The empty
    // pattern finds none, and without a field the pattern is tried against every property.
    const Case cases[] = {
        {"artist", "*alpha*", nullptr, {1, 2, 3, 7, 8, 10, 13}},
        {"artist", "alpha", nullptr, {}},  // the pattern covers the whole value
        {"artist", "alpha band", nullptr, {1, 2, 3, 7, 8, 10, 13}},
        {"artist", "*MÜLLER*", nullptr, {9}},  // folding beyond ASCII
        {"artist", "*muller*", nullptr, {}},   // accents are not folded
        {"artist", "*cafe*", nullptr, {}},
        {"artist", "caf? müller", nullptr, {}},  // '?' is one byte, "é" two
        {"artist", "caf?? müller", nullptr, {9}},
        {"title", "*100%*", nullptr, {9}},
        {"title", "*_wave*", nullptr, {10}},
        {"title", "*[a]*", nullptr, {}},
        {"title", "*\\**", nullptr, {}},  // no escape character
        {"title", "beach*life", nullptr, {11}},
        {"title", "*", nullptr, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}},
        {"title", "", nullptr, {}},
        {"tracknr", "1*", nullptr, {2, 4, 6, 7, 9}},  // integers through their decimal text
        {"artist", "*alpha*", "BINARY", {}},
        {"artist", "*Alpha*", "BINARY", {1, 2, 3, 7, 8, 10}},
        {nullptr, "*summer*", nullptr, {9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field ? c.field : "(any)") + " " + c.pattern);
        // The field is inserted at the front, so the attributes are always in the order field,
        // value, collation, whichever of them are present.
        std::vector<DictEntry> attributes = {{"value", s(c.pattern)}};
        if (c.field) attributes.insert(attributes.begin(), {"field", s(c.field)});
        if (c.collation) attributes.push_back({"collation", s(c.collation)});
        EXPECT_EQ(sortedIds(filter(xmmscoll::kMatch, attributes, universe())), c.found);
    }
}

TEST_F(Library, BrowsesByArtistAlbumAndTrackInGroupsAndPages) {
    // Ordered by artist and grouped by artist, each row holds one distinct artist. The entry with
    // no artist sorts first as "-", and the two differently cased "Alpha Band" spellings stay
    // separate groups.
    const Value artists = orderBy("artist", allMedia());
    EXPECT_EQ(
        column(infos(artists, {"artist"}, {"artist"}), "artist"),
        (std::vector<std::string>{"-", "ALPHA BAND", "Alpha Band", "Café Müller", "beta quartet"}));
    // exactly() is case-sensitive, so "ALPHA BAND" (entry 13) is left out. Grouping by album then
    // gives the three albums of "Alpha Band" in album order.
    EXPECT_EQ(column(infos(orderBy("album", exactly("artist", "Alpha Band")), {"album"}, {"album"}),
                     "album"),
              (std::vector<std::string>{"First Light", "Second Wind", "Summer Hits"}));
    // An intersection of two case-sensitive equals filters, ordered by track number. The result is
    // compared as whole dicts, so the key order and the value types must match too.
    const RawClient::Reply tracks =
        infos(orderBy("tracknr",
                      coll(xmmscoll::kIntersection, {},
                           {exactly("artist", "Alpha Band"), exactly("album", "First Light")})),
              {"id", "tracknr", "title", "duration"});
    EXPECT_EQ(
        tracks.value,
        Value::list(
            {Value::dict(
                 {{"id", i(2)}, {"tracknr", i(1)}, {"title", s("Dawn")}, {"duration", i(2000)}}),
             Value::dict(
                 {{"id", i(3)}, {"tracknr", i(2)}, {"title", s("Noon")}, {"duration", i(2500)}}),
             Value::dict(
                 {{"id", i(1)}, {"tracknr", i(3)}, {"title", s("Dusk")}, {"duration", i(1500)}})}));

    // Pages count groups; past the end the list is empty.
    const struct {
        int64_t start;
        std::vector<std::string> artists;
    } pages[] = {{0, {"-", "ALPHA BAND"}},
                 {2, {"Alpha Band", "Café Müller"}},
                 {4, {"beta quartet"}},
                 {5, {}}};
    // With length 2 the start counts groups. Starts 0, 2 and 4 walk the five artist groups, and
    // start 5 is past the last group, so the reply is empty.
    for (const auto& page : pages)
        EXPECT_EQ(column(infos(artists, {"artist"}, {"artist"}, page.start, 2), "artist"),
                  page.artists)
            << "start " << page.start;
    // Without grouping they count entries, in the collection's order.
    EXPECT_EQ(column(infos(coll(xmmscoll::kIdList, {}, {}, {3, 1, 2, 4}), {"id"}, {}, 1, 2), "id"),
              (std::vector<std::string>{"1", "2"}));

    // A page of a playlist, in playlist order.
    const Value active =
        coll(xmmscoll::kReference, {{"namespace", s("Playlists")}, {"reference", s("_active")}});
    // The active playlist holds 2 then 3, so start 1 with length 1 picks the second entry, id 3.
    EXPECT_EQ(column(infos(active, {"id"}, {}, 1, 1), "id"), std::vector<std::string>{"3"});

    // A group holds its first entry's values: "ALPHA BAND" (13) comes first by album.
    const RawClient::Reply albums = infos(
        orderBy("album",
                filter(xmmscoll::kEquals, {{"field", s("artist")}, {"value", s("alpha band")}})),
        {"album", "artist"}, {"album"});
    // Equals without a collation ignores case, so entry 13's "ALPHA BAND" joins the "Alpha Band"
    // entries. It comes first when ordered by album, so its artist spelling is the one the first
    // group shows.
    EXPECT_EQ(column(albums, "album"),
              (std::vector<std::string>{"First Light", "Second Wind", "Summer Hits"}));
    EXPECT_EQ(column(albums, "artist")[0], "ALPHA BAND");
    // One dict per artist and album pair.
    EXPECT_EQ(infos(allMedia(), {"id"}, {"artist", "album"}).value.items.size(), 8u);
}

// Equals and the ordering filters compare numerically where the value is an integer. A match
// compares text, and the "comment" key holds digits as a string, so equals on "1989" finds nothing
// while match finds 12.
TEST_F(Library, ComparesDigitsAsNumbersInEqualsOnly) {
    EXPECT_EQ(sortedIds(exactly("artist", "Alpha Band")),
              (std::vector<int64_t>{1, 2, 3, 7, 8, 10}));
    const struct {
        const char* name;
        uint32_t type;
        const char* field;
        const char* value;
        std::vector<int64_t> found;
    } cases[] = {
        {"equals on a string of digits", xmmscoll::kEquals, "comment", "1989", {}},
        {"match on a string of digits", xmmscoll::kMatch, "comment", "1989", {12}},
        {"leading zeros are lost", xmmscoll::kMatch, "comment", "01989", {12}},
        {"equals on an integer", xmmscoll::kEquals, "tracknr", "02", {3, 5, 8, 10}},
        {"equals ignores case", xmmscoll::kEquals, "artist", "alpha band", {1, 2, 3, 7, 8, 10, 13}},
        {"notequal", xmmscoll::kNotEqual, "album", "first light", {4, 5, 6, 7, 8, 9, 10, 11}},
        {"greater as numbers", xmmscoll::kGreater, "duration", "2000", {3, 7, 11}},
        {"smaller as numbers", xmmscoll::kSmaller, "tracknr", "2", {2, 6, 7, 9}},
        {"token", xmmscoll::kToken, "artist", "band", {1, 2, 3, 7, 8, 10, 13}},
        {"token prefix", xmmscoll::kToken, "artist", "ban*", {1, 2, 3, 7, 8, 10, 13}},
        {"token is one word", xmmscoll::kToken, "title", "life", {}},
    };
    // Each filter runs over all media with just field and value. No collation is given, so the
    // daemon's default case-insensitive folding applies; only the sorted ids are compared.
    for (const auto& c : cases)
        EXPECT_EQ(sortedIds(filter(c.type, {{"field", s(c.field)}, {"value", s(c.value)}})),
                  c.found)
            << c.name;
    // HAS needs no "value". Only entry 12 carries a "comment" key.
    EXPECT_EQ(sortedIds(filter(xmmscoll::kHas, {{"field", s("comment")}})),
              std::vector<int64_t>{12});
}

// Unlike the searches, these cases compare ids() unsorted, so the order is the result. They show
// that a filter without an order gives the newest id first (First Light's 1, 2, 3, 13 come as 13,
// 3, 2, 1), that unknown id 999 is dropped, and that nested orders sort by the outermost key
// first.
TEST_F(Library, SortsAndCombinesInTheDaemonsOrder) {
    const Value blueDays = exactly("album", "Blue Days");
    const Value firstLight =
        filter(xmmscoll::kEquals, {{"field", s("album")}, {"value", s("First Light")}});
    const struct {
        const char* name;
        Value collection;
        std::vector<int64_t> order;
    } cases[] = {
        {"newest first without an order", firstLight, {13, 3, 2, 1}},
        {"an id list keeps its order and repetitions",
         coll(xmmscoll::kIdList, {}, {}, {3, 999, 3, 1}),
         {3, 3, 1}},
        {"a playlist in playlist order",
         coll(xmmscoll::kReference, {{"namespace", s("Playlists")}, {"reference", s("_active")}}),
         {2, 3}},
        {"numbers sort as numbers", orderBy("tracknr", blueDays), {6, 5, 4}},
        {"descending", orderBy("tracknr", blueDays, "DESC"), {4, 5, 6}},
        {"the outermost order first",
         orderBy("album", orderBy("tracknr", firstLight)),
         {2, 3, 1, 13}},
        {"entries without the key first",
         orderBy("comment", coll(xmmscoll::kIdList, {}, {}, {1, 12})),
         {1, 12}},
        {"and last descending",
         orderBy("comment", coll(xmmscoll::kIdList, {}, {}, {12, 1}), "DESC"),
         {12, 1}},
        {"the first key of a list an entry has",
         orderBy(strings({"album_artist", "artist"}),
                 coll(xmmscoll::kIdList, {}, {}, {9, 4, 1, 13})),
         {13, 1, 9, 4}},
        {"by id", coll(xmmscoll::kOrder, {{"type", s("id")}}, {blueDays}), {4, 5, 6}},
        {"an intersection in its first operand's order",
         coll(xmmscoll::kIntersection, {},
              {coll(xmmscoll::kIdList, {}, {}, {11, 4, 9, 5}), blueDays}),
         {4, 5}},
        {"a union of ordered operands one after the other",
         coll(xmmscoll::kUnion, {},
              {orderBy("tracknr", blueDays), coll(xmmscoll::kIdList, {}, {}, {5, 1})}),
         {6, 5, 4, 1}},
        {"a complement",
         coll(xmmscoll::kComplement, {}, {filter(xmmscoll::kHas, {{"field", s("artist")}})}),
         {12}},
        {"a window",
         coll(xmmscoll::kLimit, {{"start", s("1")}, {"length", s("2")}},
              {orderBy("tracknr", blueDays)}),
         {5, 4}},
    };
    // A union keeps each entry at its first appearance. Blue Days by track number gives 6, 5, 4,
    // and then only 1 is new from {5, 1}, giving 6, 5, 4, 1.
    for (const auto& c : cases) EXPECT_EQ(ids(c.collection), c.order) << c.name;

    // A union of searches over several properties.
    const Value summer =
        coll(xmmscoll::kUnion, {},
             {filter(xmmscoll::kMatch, {{"field", s("artist")}, {"value", s("*summer*")}}),
              filter(xmmscoll::kMatch, {{"field", s("album")}, {"value", s("*summer*")}}),
              filter(xmmscoll::kMatch, {{"field", s("title")}, {"value", s("*summer*")}})});
    // The three searches are united with their duplicates dropped, and the result comes back as
    // 11, 10, 9.
    EXPECT_EQ(ids(summer), (std::vector<int64_t>{11, 10, 9}));
}

// Each invalid collection must get an error reply with the daemon's exact text, spelling and
// missing final periods included. After every error the same client keeps sending requests.
TEST_F(Library, AnswersInvalidCollectionsWithTheDaemonsTexts) {
    const Value one = coll(xmmscoll::kIdList, {}, {}, {1});
    const struct {
        const char* name;
        Value collection;
        const char* error;
    } cases[] = {
        {"unknown playlist",
         coll(xmmscoll::kReference, {{"namespace", s("Playlists")}, {"reference", s("Nope")}}),
         "Invalid collection: REFERENCE refers to inexistent collection."},
        {"unknown namespace",
         coll(xmmscoll::kReference, {{"namespace", s("Other")}, {"reference", s("Nope")}}),
         "Invalid collection: REFERENCE with invalid \"namespace\"-attribute."},
        {"union without operands", coll(xmmscoll::kUnion, {}),
         "Invalid collection: UNION or INTERSECTION with zero operands."},
        {"filter with two operands", coll(xmmscoll::kHas, {{"field", s("artist")}}, {one, one}),
         "Invalid collection: FILTER with fewer or more than one operand."},
        {"match without value", filter(xmmscoll::kMatch, {{"field", s("artist")}}),
         "Invalid collection: non-HAS FILTER without \"value\"-attribute."},
        {"filter type",
         filter(xmmscoll::kEquals, {{"field", s("artist")}, {"value", s("x")}, {"type", s("x")}}),
         "Invalid collection: FILTER with invalid \"type\"-attribute."},
        {"complement of two", coll(xmmscoll::kComplement, {}, {one, one}),
         "Invalid collection: COMPLEMENT with fewer or more than one operand."},
        {"order without field", coll(xmmscoll::kOrder, {}, {one}),
         "Invalid collection: ORDER without required \"field\"-attribute"},
        {"order direction", orderBy("artist", one, "UP"),
         "Invalid collection: ORDER with invalid \"order\"-attribute."},
        {"order type", coll(xmmscoll::kOrder, {{"type", s("size")}}, {one}),
         "Invalid collection: ORDER must have \"type\" set to either \"id\", \"value\", or "
         "\"random\""},
        {"collection type above 17", coll(18, {}), "Wrong number of arguments to query_infos"},
    };
    // Both the reply's command and its value are checked, because an error value sent as a normal
    // reply would pass a value-only check.
    for (const auto& c : cases) {
        RawClient::Reply reply = infos(c.collection, {"id"});
        EXPECT_EQ(reply.command, cmd::kError) << c.name;
        EXPECT_EQ(reply.value, Value::error(c.error)) << c.name;
    }
    // A negative start is rejected with this text, even though the collection itself is valid.
    EXPECT_EQ(infos(allMedia(), {"id"}, {}, -1, 0).value,
              Value::error("Invalid collection: operator with invalid type."));
    // An integer where the collection belongs fails while the arguments are being parsed, so the
    // reply names argument 0 instead of describing the collection.
    EXPECT_EQ(client
                  .call(obj::kCollection, cmd::kCollectionQueryInfos,
                        {i(1), i(0), i(0), strings({"id"}), strings({})})
                  .value,
              Value::error("Error parsing arg 0 in query_infos"));

    // What crashes the real daemon is refused with an error and logged; the connection stays.
    const struct {
        const char* name;
        Value collection;
        const char* logged;
    } crashes[] = {
        {"unknown collation",
         filter(xmmscoll::kMatch,
                {{"field", s("artist")}, {"value", s("a")}, {"collation", s("LOCALE")}}),
         "REFUSED: connection 1: unknown collation \"LOCALE\""},
        {"reference without namespace", coll(xmmscoll::kReference, {{"reference", s("Default")}}),
         "REFUSED: connection 1: REFERENCE without \"namespace\" naming something other than All "
         "Media"},
    };
    // These inputs get an error reply and one log line, with the connection numbered 1.
    // waitForLine waits for that line in the Standin's output.
    for (const auto& c : crashes) {
        RawClient::Reply reply = infos(c.collection, {"id"});
        EXPECT_EQ(reply.command, cmd::kError) << c.name;
        // The check after this loop uses the same client, which shows the connection was kept
        // open.
        EXPECT_TRUE(daemon.waitForLine(c.logged)) << c.name;
    }
    // "All Media" without a namespace is fine.
    EXPECT_EQ(ids(coll(xmmscoll::kReference, {{"reference", s("All Media")}})).size(), 13u);
}

// A client subscribed to the playlist and collection broadcasts; call() returns what it
// heard up to its request's reply, the reply last.
class Listener {
public:
    // Subscribes to four broadcasts, using cookies 1 to 4 in this order. The helpers below rely on
    // that: playlist changed is @1, current position @2, loaded @3 and collection changed @4. The
    // first call() then uses cookie 5.
    explicit Listener(const std::string& path) : client(path) {
        EXPECT_TRUE(client.hello());
        for (uint32_t id :
             {xmmsipc::broadcast::kPlaylistChanged, xmmsipc::broadcast::kPlaylistCurrentPos,
              xmmsipc::broadcast::kPlaylistLoaded, xmmsipc::broadcast::kCollectionChanged})
            client.send(xmmsipc::encodeRequest(obj::kSignal, cmd::kBroadcast, cookie++, {i(id)}));
    }
    // Nothing here waits for the subscriptions to be confirmed, because broadcasts arrive as
    // messages from the signal object. Each one is recorded and the loop continues, and the first
    // message from any other object is taken as the reply and ends the call.
    std::vector<std::string> call(uint32_t object, uint32_t command, std::vector<Value> args) {
        client.send(xmmsipc::encodeRequest(object, command, cookie++, std::move(args)));
        std::vector<std::string> heard;
        for (;;) {
            RawClient::Reply r = client.read();
            // If reading fails, call() returns what it has heard so far. A failed step then shows
            // up as a shorter list, not as a hang.
            if (!r.received) return heard;
            heard.push_back((r.object == obj::kSignal ? "@" + std::to_string(r.cookie) + " " : "") +
                            xmmsipc::describe(r.value));
            if (r.object != obj::kSignal) return heard;
        }
    }
    // Any broadcast still waiting would be read here instead of the entries reply. Tests call this
    // only after a call() has already read up to its reply.
    Value entries(const char* playlist) {
        client.send(xmmsipc::encodeRequest(obj::kPlaylist, cmd::kPlaylistListEntries, cookie++,
                                           {s(playlist)}));
        return client.read().value;
    }

    RawClient client;
    uint32_t cookie = 1;
};

// How the listener hears broadcasts: "@<cookie> <value>".
std::string heard(uint32_t cookie, const Value& value) {
    // Formats a broadcast the same way Listener::call records it, so expected lines and heard
    // lines can be compared as strings.
    return "@" + std::to_string(cookie) + " " + xmmsipc::describe(value);
}
// The dict holds name first, then any extra keys, then type. Dicts are compared in their key
// order, so this order must match what the daemon sends.
std::string playlistChanged(const char* name, int64_t type, std::vector<DictEntry> keys = {}) {
    std::vector<DictEntry> all = {{"name", s(name)}};
    all.insert(all.end(), keys.begin(), keys.end());
    all.push_back({"type", i(type)});
    return heard(1, Value::dict(all));
}
std::string position(const char* name, int64_t at) {
    return heard(2, Value::dict({{"name", s(name)}, {"position", i(at)}}));
}
// "newname" appears only for a rename and comes between name and namespace. Type 0 is used for
// create, 1 for a change, 2 for rename and 3 for remove in the tests below.
std::string collectionChanged(const char* name, int64_t type, const char* newName = nullptr) {
    std::vector<DictEntry> keys = {{"name", s(name)}};
    if (newName) keys.push_back({"newname", s(newName)});
    keys.push_back({"namespace", s("Playlists")});
    keys.push_back({"type", i(type)});
    return heard(4, Value::dict(keys));
}
// The result is three lines joined by newlines, so it can be placed among other lines passed to
// joined().
std::string entryChange(const char* name, int64_t type, std::vector<DictEntry> keys) {
    // Every change of a playlist's entries: the collection, an UPDATE, the change itself.
    return collectionChanged(name, 1) + "\n" + playlistChanged(name, change::kUpdate) + "\n" +
           playlistChanged(name, type, keys);
}
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    // Separators go only between lines, so joining a single line gives that line back unchanged.
    for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}
// What a successful command's reply looks like once described. Adds, inserts, saves and loads all
// end their heard lists with it.
const std::string kNone = xmmsipc::describe(Value::none());

// The Default playlist starts as 2, 3, so appending 7 puts it at position 2. Inserting 9 at 0
// gives 9, 2, 3, 7, and position 5 is then past the end.
TEST(StandinQueue, AddsAndInsertsWithTheDaemonsBroadcasts) {
    Standin daemon(kLibraryFixture);
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    Listener listener(daemon.path());
    const auto idList = [](std::vector<int64_t> list) {
        return coll(xmmscoll::kIdList, {}, {}, list);
    };
    // Each heard list ends with kNone after the three broadcasts, which shows that the broadcasts
    // arrive before the reply.
    EXPECT_EQ(
        joined(listener.call(obj::kPlaylist, cmd::kPlaylistAddCollection,
                             {s("_active"), idList({7})})),
        entryChange("Default", change::kAdd, {{"id", i(7)}, {"position", i(2)}}) + "\n" + kNone);
    EXPECT_EQ(
        joined(listener.call(obj::kPlaylist, cmd::kPlaylistInsertCollection,
                             {s("_active"), i(0), idList({9})})),
        entryChange("Default", change::kInsert, {{"id", i(9)}, {"position", i(0)}}) + "\n" + kNone);
    // Only the error reply is heard, with no broadcasts before it, so a failed insert changes
    // nothing.
    EXPECT_EQ(joined(listener.call(obj::kPlaylist, cmd::kPlaylistInsertCollection,
                                   {s("_active"), i(5), idList({9})})),
              xmmsipc::describe(Value::error("Could not insert entry outside of playlist!")));
    // Unknown ids are dropped; nothing to add succeeds even for an unknown playlist.
    EXPECT_EQ(joined(listener.call(obj::kPlaylist, cmd::kPlaylistAddCollection,
                                   {s("Nope"), idList({999})})),
              kNone);
    // With an unknown id the add succeeds even for a missing playlist, but a known id makes the
    // same missing playlist an error.
    EXPECT_EQ(joined(listener.call(obj::kPlaylist, cmd::kPlaylistAddCollection,
                                   {s("Nope"), idList({1})})),
              xmmsipc::describe(Value::error("invalid playlist name")));
    // The final order holds every successful change and none of the failed ones.
    EXPECT_EQ(listener.entries("_active"), Value::list({i(9), i(2), i(3), i(7)}));
}

// A six-entry library whose Default playlist is 6, 5, 4. The entries of a collection are inserted
// one at a time from the last to the first, each at the same position, so the collection keeps its
// order in the playlist.
TEST(StandinQueue, InsertsSeveralEntriesLastFirstAndMovesThePosition) {
    Standin daemon("[1]\n[2]\n[3]\n[4]\n[5]\n[6]\n[playlists]\nDefault = 6,5,4\n");
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    Listener listener(daemon.path());
    // SetNext's reply is read but not checked. It only sets where the current position is before
    // the inserts.
    listener.call(obj::kPlaylist, cmd::kPlaylistSetNext, {i(1)});
    const Value album = coll(xmmscoll::kIdList, {}, {}, {2, 3, 1});
    // Inserting 2, 3, 1 at position 2 is heard as 1, then 3, then 2, each at position 2, giving 6,
    // 5, 2, 3, 1, 4. No position broadcast is heard for these three inserts.
    EXPECT_EQ(joined(listener.call(obj::kPlaylist, cmd::kPlaylistInsertCollection,
                                   {s("_active"), i(2), album})),
              joined({entryChange("Default", change::kInsert, {{"id", i(1)}, {"position", i(2)}}),
                      entryChange("Default", change::kInsert, {{"id", i(3)}, {"position", i(2)}}),
                      entryChange("Default", change::kInsert, {{"id", i(2)}, {"position", i(2)}}),
                      kNone}));
    // Inserting one entry at 0 moves the current position, and the broadcast reports it as 2.
    EXPECT_EQ(listener.entries("_active"), Value::list({i(6), i(5), i(2), i(3), i(1), i(4)}));
    // At or before the current entry, the position moves with each entry.
    EXPECT_EQ(joined(listener.call(obj::kPlaylist, cmd::kPlaylistInsertCollection,
                                   {s("_active"), i(0), coll(xmmscoll::kIdList, {}, {}, {4})})),
              joined({entryChange("Default", change::kInsert, {{"id", i(4)}, {"position", i(0)}}),
                      position("Default", 2), kNone}));
}

// The steps share one daemon and run in order, each depending on the state the earlier ones left.
// Party is created empty, replaced, loaded, refused removal while active, renamed to Later, then
// removed once Default is loaded again.
TEST(StandinPlaylists, AreCreatedLoadedRenamedAndRemovedAsTheDaemonDoes) {
    Standin daemon(kLibraryFixture);
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    Listener listener(daemon.path());
    // An empty id list with type "list". Playlists are stored in this shape, and "its collection"
    // expects it back with the ids filled in.
    const Value empty = coll(xmmscoll::kIdList, {{"type", s("list")}});
    const Value playlists = s("Playlists");
    const struct {
        const char* name;
        uint32_t object, command;
        std::vector<Value> args;
        std::vector<std::string> heard;
    } steps[] = {
        {"list",
         obj::kCollection,
         cmd::kCollectionList,
         {playlists},
         {xmmsipc::describe(strings({"_active", "Default"}))}},
        {"create",
         obj::kCollection,
         cmd::kCollectionSave,
         {s("Party"), playlists, empty},
         {collectionChanged("Party", 0), playlistChanged("Party", change::kUpdate), kNone}},
        {"create again replaces it",
         obj::kCollection,
         cmd::kCollectionSave,
         {s("Party"), playlists, coll(xmmscoll::kIdList, {{"type", s("list")}}, {}, {4, 5})},
         {collectionChanged("Party", 1), playlistChanged("Party", change::kUpdate), kNone}},
        {"not an id list",
         obj::kCollection,
         cmd::kCollectionSave,
         {s("Party"), playlists, allMedia()},
         {xmmsipc::describe(Value::error("non-IDLIST in namespace Playlists."))}},
        {"load", obj::kPlaylist, cmd::kPlaylistLoad, {s("Party")}, {heard(3, s("Party")), kNone}},
        {"load the active one", obj::kPlaylist, cmd::kPlaylistLoad, {s("Party")}, {kNone}},
        {"load _active",
         obj::kPlaylist,
         cmd::kPlaylistLoad,
         {s("_active")},
         {xmmsipc::describe(Value::error("invalid playlist to load"))}},
        {"remove the active one",
         obj::kCollection,
         cmd::kCollectionRemove,
         {s("Party"), playlists},
         {xmmsipc::describe(Value::error("Failed to remove this collection!"))}},
        {"current_active",
         obj::kPlaylist,
         cmd::kPlaylistCurrentActive,
         {},
         {xmmsipc::describe(s("Party"))}},
        {"rename",
         obj::kCollection,
         cmd::kCollectionRename,
         {s("Party"), s("Later"), playlists},
         {collectionChanged("Party", 2, "Later"), playlistChanged("Party", change::kUpdate),
          kNone}},
        {"its collection",
         obj::kCollection,
         cmd::kCollectionGet,
         {s("Later"), playlists},
         {xmmsipc::describe(coll(xmmscoll::kIdList, {{"type", s("list")}}, {}, {4, 5}))}},
        {"load back",
         obj::kPlaylist,
         cmd::kPlaylistLoad,
         {s("Default")},
         {heard(3, s("Default")), kNone}},
        {"remove",
         obj::kCollection,
         cmd::kCollectionRemove,
         {s("Later"), playlists},
         {collectionChanged("Later", 3), playlistChanged("Later", change::kUpdate), kNone}},
        {"gone",
         obj::kPlaylist,
         cmd::kPlaylistLoad,
         {s("Later")},
         {xmmsipc::describe(Value::error("no such playlist"))}},
    };
    // The whole heard list is compared, so a missing, extra or reordered broadcast fails that
    // step.
    for (const auto& step : steps)
        EXPECT_EQ(listener.call(step.object, step.command, step.args), step.heard) << step.name;
}

// query takes a collection and a dict describing the result it wants. "count" returns the number
// of matching entries as an integer, 13 for the universe.
TEST_F(Library, CountsAndListsIdsWithQuery) {
    EXPECT_EQ(client
                  .call(obj::kCollection, cmd::kCollectionQuery,
                        {universe(), Value::dict({{"type", s("count")}})})
                  .value,
              i(13));
    // One cluster per position, each giving the first "id", produces a flat list of ids that keeps
    // the collection's order.
    const Value idsInOrder = Value::dict({{"type", s("cluster-list")},
                                          {"cluster-by", s("position")},
                                          {"data", Value::dict({{"type", s("metadata")},
                                                                {"get", strings({"id"})},
                                                                {"aggregate", s("first")}})}});
    // Blue Days ordered by track number gives 6, 5, 4, the same order ids() reported for that
    // collection.
    EXPECT_EQ(client
                  .call(obj::kCollection, cmd::kCollectionQuery,
                        {orderBy("tracknr", exactly("album", "Blue Days")), idsInOrder})
                  .value,
              Value::list({i(6), i(5), i(4)}));
}

// The fixture's [bindata] section loads a file into the store, and entries 1 and 2 name pictures
// through picture_front. The name of entry 2 has no stored bytes behind it.
TEST(StandinBindata, StoresCoversByTheirMd5) {
    // The eight bytes of a PNG file's signature, stored from a file the library names.
    char dir[] = "/tmp/standin-cover-XXXXXX";
    // mkdtemp fills in the X's and creates the directory, so the cover file has a fresh place to
    // be written.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string picture("\x89PNG\r\n\x1a\n", 8), file = std::string(dir) + "/cover.png";
    std::ofstream(file, std::ios::binary) << picture;
    const char kHash[] = "e9dd2797018cad79186e03e8c5aec8dc";
    const char kDangling[] = "00000000000000000000000000000000";
    // The directory is removed right after construction. The later retrieve can therefore only
    // return bytes the Standin read while it started.
    Standin daemon("[bindata]\ncover = " + file + "\n[1]\npicture_front = " + kHash +
                   "\npicture_front_mime = image/png\n[2]\npicture_front = " + kDangling + "\n");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    const struct {
        const char* name;
        uint32_t command;
        Value arg;
        Value expected;
    } steps[] = {
        {"add the same bytes", cmd::kBindataAdd, Value::bin(picture), s(kHash)},
        {"retrieve", cmd::kBindataRetrieve, s(kHash), Value::bin(picture)},
        {"an unknown hash", cmd::kBindataRetrieve, s(kDangling), Value::error("File not found!")},
        {"add nothing", cmd::kBindataAdd, Value::bin(""), s("d41d8cd98f00b204e9800998ecf8427e")},
        {"remove it", cmd::kBindataRemove, s("d41d8cd98f00b204e9800998ecf8427e"), Value::none()},
        {"remove it again", cmd::kBindataRemove, s("d41d8cd98f00b204e9800998ecf8427e"),
         Value::error("Couldn't remove file")},
    };
    // The steps depend on one another: adding the same bytes gives the stored hash back, and the
    // empty data is added, removed, and then fails to be removed a second time.
    for (const auto& step : steps)
        EXPECT_EQ(client.call(obj::kBindata, step.command, {step.arg}).value, step.expected)
            << step.name;
    // After the empty data has been removed, the listing holds only the cover's hash.
    EXPECT_EQ(client.call(obj::kBindata, cmd::kBindataList).value, strings({kHash}));
    // query_infos returns picture_front as stored, whether or not bindata exists under that name.
    EXPECT_EQ(client
                  .call(obj::kCollection, cmd::kCollectionQueryInfos,
                        {coll(xmmscoll::kIdList, {}, {}, {1, 2}), i(0), i(0),
                         strings({"picture_front"}), strings({})})
                  .value,
              Value::list({Value::dict({{"picture_front", s(kHash)}}),
                           Value::dict({{"picture_front", s(kDangling)}})}));
    // The daemon would open any file a name names: such a name is a fault.
    client.send(xmmsipc::encodeRequest(obj::kBindata, cmd::kBindataRetrieve, client.nextCookie(),
                                       {s("../xmms2.conf")}));
    // A name that is not 32 lower-case hex digits makes the daemon close the connection, and the
    // log line says why.
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_TRUE(daemon.waitForLine(
        "FAULT: connection 1: bindata name that is not 32 lower-case hex digits: ../xmms2.conf"));
}

// Hex digits with any separators to bytes.
std::string bytes(const std::string& hex) {
    // Every character that is not a hex digit is skipped, so spaces and "|" can set out fields. An
    // odd last digit is dropped: "0a | 1" gives one byte.
    std::string digits, out;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    // Each pair of digits becomes one byte. The unsigned char cast in the check above keeps bytes
    // above 127 from being passed to isxdigit as negative values.
    for (size_t n = 0; n + 1 < digits.size(); n += 2)
        out += static_cast<char>(std::stoi(digits.substr(n, 2), nullptr, 16));
    return out;
}

// The recorded session of a remote on the fixture: subscribed to playlist changes (cookie
// 1), loads (2) and collection changes (3), it browses, searches, counts, queues and
// manages playlists; every message up to each reply must match byte for byte.
TEST(StandinLibrarySession, AnswersAsRecordedByteForByte) {
    // A new daemon and client, with three subscriptions taking cookies 1 to 3. The steps' requests
    // then use cookies 4 to 13, which is why the expected replies carry 7, 8, 11 and 12.
    Standin daemon(kLibraryFixture);
    ASSERT_TRUE(daemon.ok()) << daemon.error();
    RawClient client(daemon.path());
    ASSERT_TRUE(client.hello());
    uint32_t cookie = 1;
    for (uint32_t id : {xmmsipc::broadcast::kPlaylistChanged, xmmsipc::broadcast::kPlaylistLoaded,
                        xmmsipc::broadcast::kCollectionChanged})
        client.send(xmmsipc::encodeRequest(obj::kSignal, cmd::kBroadcast, cookie++, {i(id)}));
    using namespace xmmscoll;
    // Encodes a broadcast exactly as it is expected on the wire: the signal object, the broadcast
    // command and the subscription's cookie.
    auto broadcast = [](uint32_t subscription, Value value) {
        return xmmsipc::encodeMessage(obj::kSignal, cmd::kBroadcast, subscription, value);
    };
    auto update = [&](const char* name) {
        return broadcast(1, Value::dict({{"name", s(name)}, {"type", i(change::kUpdate)}}));
    };
    // A playlist change on Default with the key order name, id, position, type. Only broadcasts on
    // cookie 1 are built this way.
    auto entry = [&](int64_t type, int64_t id, int64_t at) {
        return broadcast(
            1,
            Value::dict(
                {{"name", s("Default")}, {"id", i(id)}, {"position", i(at)}, {"type", i(type)}}));
    };
    // One recorded message reused for both the add and the insert, because both change Default in
    // the same way.
    const std::string defaultChanged = bytes(
        "00 00 00 00 | 00 00 00 21 | 00 00 00 03 | 00 00 00 56  00 00 00 07 00 00 00 03"
        " 00 00 00 05 6e 61 6d 65 00  00 00 00 03 00 00 00 08 44 65 66 61 75 6c 74 00"
        " 00 00 00 0a 6e 61 6d 65 73 70 61 63 65 00"
        " 00 00 00 03 00 00 00 0a 50 6c 61 79 6c 69 73 74 73 00"
        " 00 00 00 05 74 79 70 65 00  00 00 00 02 00 00 00 00 00 00 00 01");
    // The encoded empty reply. Its cookie must be the request's own cookie, so each step passes
    // the number it expects.
    auto none = [](uint32_t object, uint32_t c) {
        return xmmsipc::encodeMessage(object, cmd::kReply, c, Value::none());
    };
    const struct {
        const char* name;
        uint32_t object, command;
        std::vector<Value> args;
        std::vector<std::string> messages;
    } steps[] = {
        {"artists",
         obj::kCollection,
         cmd::kCollectionQueryInfos,
         {order({"artist"}, allMedia()), i(0), i(2), keys({"artist"}), keys({"artist"})},
         {bytes("00 00 00 06 | 00 00 00 00 | 00 00 00 04 | 00 00 00 49"
                " 00 00 00 06 00 00 00 00 00 00 00 02"
                " 00 00 00 07 00 00 00 01  00 00 00 07 61 72 74 69 73 74 00  00 00 00 00"
                " 00 00 00 07 00 00 00 01  00 00 00 07 61 72 74 69 73 74 00"
                " 00 00 00 03 00 00 00 0b 41 4c 50 48 41 20 42 41 4e 44 00")}},
        {"search",
         obj::kCollection,
         cmd::kCollectionQueryInfos,
         {match("title", "*dawn*", universe()), i(0), i(0), keys({"id", "title"}), keys({})},
         {bytes("00 00 00 06 | 00 00 00 00 | 00 00 00 05 | 00 00 00 3e"
                " 00 00 00 06 00 00 00 00 00 00 00 01  00 00 00 07 00 00 00 02"
                " 00 00 00 03 69 64 00  00 00 00 02 00 00 00 00 00 00 00 02"
                " 00 00 00 06 74 69 74 6c 65 00  00 00 00 03 00 00 00 05 44 61 77 6e 00")}},
        {"count",
         obj::kCollection,
         cmd::kCollectionQuery,
         {universe(), Value::dict({{"type", s("count")}})},
         {bytes("00 00 00 06 | 00 00 00 00 | 00 00 00 06 | 00 00 00 0c"
                " 00 00 00 02 00 00 00 00 00 00 00 0d")}},
        {"add id 7",
         obj::kPlaylist,
         cmd::kPlaylistAddCollection,
         {s("_active"), idList({7})},
         {defaultChanged, update("Default"), entry(change::kAdd, 7, 2), none(obj::kPlaylist, 7)}},
        {"insert id 9 at 0",
         obj::kPlaylist,
         cmd::kPlaylistInsertCollection,
         {s("_active"), i(0), idList({9})},
         {defaultChanged, update("Default"), entry(change::kInsert, 9, 0),
          none(obj::kPlaylist, 8)}},
        {"insert past the end",
         obj::kPlaylist,
         cmd::kPlaylistInsertCollection,
         {s("_active"), i(5), idList({9})},
         {bytes(
             "00 00 00 02 | 00 00 00 01 | 00 00 00 09 | 00 00 00 34"
             " 00 00 00 01 00 00 00 2c 43 6f 75 6c 64 20 6e 6f 74 20 69 6e 73 65 72 74 20"
             " 65 6e 74 72 79 20 6f 75 74 73 69 64 65 20 6f 66 20 70 6c 61 79 6c 69 73 74 21 00")}},
        {"list the playlists",
         obj::kCollection,
         cmd::kCollectionList,
         {s(kPlaylists)},
         {bytes("00 00 00 06 | 00 00 00 00 | 00 00 00 0a | 00 00 00 2c"
                " 00 00 00 06 00 00 00 00 00 00 00 02"
                " 00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00"
                " 00 00 00 03 00 00 00 08 44 65 66 61 75 6c 74 00")}},
        {"create Party",
         obj::kCollection,
         cmd::kCollectionSave,
         {s("Party"), s(kPlaylists), playlistEntries({})},
         {bytes("00 00 00 00 | 00 00 00 21 | 00 00 00 03 | 00 00 00 54  00 00 00 07 00 00 00 03"
                " 00 00 00 05 6e 61 6d 65 00  00 00 00 03 00 00 00 06 50 61 72 74 79 00"
                " 00 00 00 0a 6e 61 6d 65 73 70 61 63 65 00"
                " 00 00 00 03 00 00 00 0a 50 6c 61 79 6c 69 73 74 73 00"
                " 00 00 00 05 74 79 70 65 00  00 00 00 02 00 00 00 00 00 00 00 00"),
          update("Party"), none(obj::kCollection, 11)}},
        {"load Party",
         obj::kPlaylist,
         cmd::kPlaylistLoad,
         {s("Party")},
         {bytes("00 00 00 00 | 00 00 00 21 | 00 00 00 02 | 00 00 00 0e"
                " 00 00 00 03 00 00 00 06 50 61 72 74 79 00"),
          none(obj::kPlaylist, 12)}},
        {"remove the active Party",
         obj::kCollection,
         cmd::kCollectionRemove,
         {s("Party"), s(kPlaylists)},
         {bytes("00 00 00 06 | 00 00 00 01 | 00 00 00 0d | 00 00 00 2a"
                " 00 00 00 01 00 00 00 22 46 61 69 6c 65 64 20 74 6f 20 72 65 6d 6f 76 65 20"
                " 74 68 69 73 20 63 6f 6c 6c 65 63 74 69 6f 6e 21 00")}},
    };
    // Each step sends one request and reads exactly as many messages as it expects. Any broadcast
    // left unread would be taken as part of the next step's messages.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        client.send(xmmsipc::encodeRequest(step.object, step.command, cookie++, step.args));
        // The messages are compared in order against the bytes as they were received. On a
        // mismatch the decoded value is printed to make the failure readable.
        for (const std::string& expected : step.messages) {
            RawClient::Reply got = client.read();
            // If a read fails the step stops at once, and the daemon's output is printed for
            // diagnosis.
            ASSERT_TRUE(got.received) << daemon.output();
            EXPECT_EQ(got.bytes, expected) << xmmsipc::describe(got.value);
        }
    }
}

}  // namespace
