// The requests the library views, search, queueing and playlist management send, built
// with the collection builders and encoded byte for byte as the daemon's clients were
// recorded sending them; where no recording exists, the collection's tree is checked.
#include "player/xmmsclient/collections.h"

#include <gtest/gtest.h>

#include "player/xmmsclient/ipc_message.h"
#include "tests/xmmsclient/hex.h"

namespace {

using xmmsipc::Value;
using namespace xmmscoll;
namespace obj = xmmsipc::obj;
namespace cmd = xmmsipc::cmd;

Value s(const char* text) { return Value::string(text); }
Value i(int64_t v) { return Value::int64(v); }

struct Golden {
    const char* name;
    std::string request;
    const char* hex;
};

TEST(CollectionRequests, EncodeAsRecorded) {
    const Golden cases[] = {
        {"artists, first page of two",
         xmmsipc::encodeRequest(
             obj::kCollection, cmd::kCollectionQueryInfos, 4,
             {order({"artist"}, allMedia()), i(0), i(2), keys({"artist"}), keys({"artist"})}),
         "00 00 00 06 | 00 00 00 27 | 00 00 00 04 | 00 00 00 e9"
         "00 00 00 06 00 00 00 00 00 00 00 05  00 00 00 04  00 00 00 0e  00 00 00 01"
         "00 00 00 06 66 69 65 6c 64 00  00 00 00 03 00 00 00 07 61 72 74 69 73 74 00"
         "00 00 00 02 00 00 00 00  00 00 00 04 00 00 00 01  00 00 00 00  00 00 00 02"
         "00 00 00 0a 72 65 66 65 72 65 6e 63 65 00"
         "00 00 00 03 00 00 00 0a 41 6c 6c 20 4d 65 64 69 61 00"
         "00 00 00 0a 6e 61 6d 65 73 70 61 63 65 00"
         "00 00 00 03 00 00 00 0c 43 6f 6c 6c 65 63 74 69 6f 6e 73 00"
         "00 00 00 02 00 00 00 00  00 00 00 04 00 00 00 00"
         "00 00 00 02 00 00 00 00 00 00 00 00  00 00 00 02 00 00 00 00 00 00 00 02"
         "00 00 00 06 00 00 00 00 00 00 00 01  00 00 00 03 00 00 00 07 61 72 74 69 73 74 00"
         "00 00 00 06 00 00 00 00 00 00 00 01  00 00 00 03 00 00 00 07 61 72 74 69 73 74 00"},
        {"search titles",
         xmmsipc::encodeRequest(obj::kCollection, cmd::kCollectionQueryInfos, 5,
                                {match("title", containsPattern("dawn"), universe()), i(0), i(0),
                                 keys({"id", "title"}), keys({})}),
         "00 00 00 06 | 00 00 00 27 | 00 00 00 05 | 00 00 00 ba"
         "00 00 00 06 00 00 00 00 00 00 00 05  00 00 00 04  00 00 00 06  00 00 00 02"
         "00 00 00 06 66 69 65 6c 64 00  00 00 00 03 00 00 00 06 74 69 74 6c 65 00"
         "00 00 00 06 76 61 6c 75 65 00  00 00 00 03 00 00 00 07 2a 64 61 77 6e 2a 00"
         "00 00 00 02 00 00 00 00  00 00 00 04 00 00 00 01"
         "00 00 00 01  00 00 00 00  00 00 00 02 00 00 00 00  00 00 00 04 00 00 00 00"
         "00 00 00 02 00 00 00 00 00 00 00 00  00 00 00 02 00 00 00 00 00 00 00 00"
         "00 00 00 06 00 00 00 00 00 00 00 02  00 00 00 03 00 00 00 03 69 64 00"
         "00 00 00 03 00 00 00 06 74 69 74 6c 65 00  00 00 00 06 00 00 00 00 00 00 00 00"},
        {"the active playlist's rows",
         xmmsipc::encodeRequest(
             obj::kCollection, cmd::kCollectionQueryInfos, 6,
             {playlist("_active"), i(0), i(0), keys({"id", "title", "duration"}), keys({})}),
         "00 00 00 06 | 00 00 00 27 | 00 00 00 06 | 00 00 00 c0"
         "00 00 00 06 00 00 00 00 00 00 00 05  00 00 00 04  00 00 00 00  00 00 00 02"
         "00 00 00 0a 6e 61 6d 65 73 70 61 63 65 00"
         "00 00 00 03 00 00 00 0a 50 6c 61 79 6c 69 73 74 73 00"
         "00 00 00 0a 72 65 66 65 72 65 6e 63 65 00"
         "00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00"
         "00 00 00 02 00 00 00 00  00 00 00 04 00 00 00 00"
         "00 00 00 02 00 00 00 00 00 00 00 00  00 00 00 02 00 00 00 00 00 00 00 00"
         "00 00 00 06 00 00 00 00 00 00 00 03  00 00 00 03 00 00 00 03 69 64 00"
         "00 00 00 03 00 00 00 06 74 69 74 6c 65 00"
         "00 00 00 03 00 00 00 09 64 75 72 61 74 69 6f 6e 00"
         "00 00 00 06 00 00 00 00 00 00 00 00"},
        {"add an id",
         xmmsipc::encodeRequest(obj::kPlaylist, cmd::kPlaylistAddCollection, 7,
                                {s("_active"), idList({7})}),
         "00 00 00 02 | 00 00 00 24 | 00 00 00 07 | 00 00 00 40"
         "00 00 00 06 00 00 00 00 00 00 00 02  00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00"
         "00 00 00 04  00 00 00 11  00 00 00 00  00 00 00 02 00 00 00 01 00 00 00 00 00 00 00 07"
         "00 00 00 04 00 00 00 00"},
        {"insert an id",
         xmmsipc::encodeRequest(obj::kPlaylist, cmd::kPlaylistInsertCollection, 8,
                                {s("_active"), i(0), idList({9})}),
         "00 00 00 02 | 00 00 00 2b | 00 00 00 08 | 00 00 00 4c"
         "00 00 00 06 00 00 00 00 00 00 00 03  00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00"
         "00 00 00 02 00 00 00 00 00 00 00 00"
         "00 00 00 04  00 00 00 11  00 00 00 00  00 00 00 02 00 00 00 01 00 00 00 00 00 00 00 09"
         "00 00 00 04 00 00 00 00"},
        {"list the playlists",
         xmmsipc::encodeRequest(obj::kCollection, cmd::kCollectionList, 10, {s(kPlaylists)}),
         "00 00 00 06 | 00 00 00 21 | 00 00 00 0a | 00 00 00 1e  00 00 00 06 00 00 00 00 00 00 00 "
         "01"
         "00 00 00 03 00 00 00 0a 50 6c 61 79 6c 69 73 74 73 00"},
        {"create a playlist",
         xmmsipc::encodeRequest(obj::kCollection, cmd::kCollectionSave, 11,
                                {s("Party"), s(kPlaylists), playlistEntries({})}),
         "00 00 00 06 | 00 00 00 22 | 00 00 00 0b | 00 00 00 5e"
         "00 00 00 06 00 00 00 00 00 00 00 03  00 00 00 03 00 00 00 06 50 61 72 74 79 00"
         "00 00 00 03 00 00 00 0a 50 6c 61 79 6c 69 73 74 73 00"
         "00 00 00 04  00 00 00 11  00 00 00 01  00 00 00 05 74 79 70 65 00"
         "00 00 00 03 00 00 00 05 6c 69 73 74 00"
         "00 00 00 02 00 00 00 00  00 00 00 04 00 00 00 00"},
        {"load a playlist",
         xmmsipc::encodeRequest(obj::kPlaylist, cmd::kPlaylistLoad, 12, {s("Party")}),
         "00 00 00 02 | 00 00 00 2c | 00 00 00 0c | 00 00 00 1a  00 00 00 06 00 00 00 00 00 00 00 "
         "01"
         "00 00 00 03 00 00 00 06 50 61 72 74 79 00"},
        {"remove a playlist",
         xmmsipc::encodeRequest(obj::kCollection, cmd::kCollectionRemove, 13,
                                {s("Party"), s(kPlaylists)}),
         "00 00 00 06 | 00 00 00 23 | 00 00 00 0d | 00 00 00 2c"
         "00 00 00 06 00 00 00 00 00 00 00 02  00 00 00 03 00 00 00 06 50 61 72 74 79 00"
         "00 00 00 03 00 00 00 0a 50 6c 61 79 6c 69 73 74 73 00"},
        {"clear the active playlist",
         xmmsipc::encodeRequest(obj::kPlaylist, cmd::kPlaylistReplace, 10,
                                {s("_active"), idList({}), i(xmmsipc::kReplaceForgetPosition)}),
         "00 00 00 02 | 00 00 00 20 | 00 00 00 0a | 00 00 00 44"
         "00 00 00 06 00 00 00 00 00 00 00 03  00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00"
         "00 00 00 04  00 00 00 11  00 00 00 00  00 00 00 02 00 00 00 00  00 00 00 04 00 00 00 00"
         "00 00 00 02 00 00 00 00 00 00 00 00"},
        // Not in the recordings; laid out by the same rules as the requests above.
        {"remove an entry",
         xmmsipc::encodeRequest(obj::kPlaylist, cmd::kPlaylistRemoveEntry, 14,
                                {s("_active"), i(3)}),
         "00 00 00 02 | 00 00 00 25 | 00 00 00 0e | 00 00 00 28"
         "00 00 00 06 00 00 00 00 00 00 00 02  00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00"
         "00 00 00 02 00 00 00 00 00 00 00 03"},
        {"move an entry",
         xmmsipc::encodeRequest(obj::kPlaylist, cmd::kPlaylistMoveEntry, 15,
                                {s("_active"), i(3), i(2)}),
         "00 00 00 02 | 00 00 00 26 | 00 00 00 0f | 00 00 00 34"
         "00 00 00 06 00 00 00 00 00 00 00 03  00 00 00 03 00 00 00 08 5f 61 63 74 69 76 65 00"
         "00 00 00 02 00 00 00 00 00 00 00 03  00 00 00 02 00 00 00 00 00 00 00 02"},
    };
    for (const Golden& c : cases) EXPECT_EQ(toHex(c.request), toHex(fromHex(c.hex))) << c.name;
}

// The collections the album and track views and a search over several properties send,
// as trees: the daemon's rules for each (a BINARY equals for a value picked from a list,
// the outermost order the primary key, a union of case-ignoring matches).
TEST(CollectionRequests, BuildTheViewsCollections) {
    const Value list = xmmsipc::Value::list({}, xmmsipc::Type::Int64);
    auto tree = [&](uint32_t type, std::vector<xmmsipc::DictEntry> attributes,
                    std::vector<Value> operands) {
        return Value::coll(type, std::move(attributes), list,
                           Value::list(std::move(operands), xmmsipc::Type::Coll));
    };
    const Value all = allMedia();
    const Value alpha = tree(
        kEquals, {{"field", s("artist")}, {"value", s("Alpha Band")}, {"collation", s("BINARY")}},
        {all});
    const Value light = tree(
        kEquals, {{"field", s("album")}, {"value", s("First Light")}, {"collation", s("BINARY")}},
        {all});
    const struct {
        const char* name;
        Value built, expected;
    } cases[] = {
        {"albums of an artist", order({"album"}, equals("artist", "Alpha Band", all)),
         tree(kOrder, {{"field", s("album")}}, {alpha})},
        {"tracks of an album, by disc and track",
         order({"partofset", "tracknr"}, intersect({equals("artist", "Alpha Band", all),
                                                    equals("album", "First Light", all)})),
         tree(
             kOrder, {{"field", s("partofset")}},
             {tree(kOrder, {{"field", s("tracknr")}}, {tree(kIntersection, {}, {alpha, light})})})},
        {"newest first", order({"-added"}, all),
         tree(kOrder, {{"field", s("added")}, {"direction", s("DESC")}}, {all})},
        {"a search over artist, album and title",
         unite({match("artist", containsPattern("a*b"), all),
                match("album", containsPattern("a*b"), all),
                match("title", containsPattern("a*b"), all)}),
         tree(kUnion, {},
              {tree(kMatch, {{"field", s("artist")}, {"value", s("*a?b*")}}, {all}),
               tree(kMatch, {{"field", s("album")}, {"value", s("*a?b*")}}, {all}),
               tree(kMatch, {{"field", s("title")}, {"value", s("*a?b*")}}, {all})})},
        // equals never finds a string of digits; an exact match does.
        {"an exact value of digits", equals("comment", "1989", all),
         tree(kMatch, {{"field", s("comment")}, {"value", s("1989")}, {"collation", s("BINARY")}},
              {all})},
        {"entries without an artist", complement(has("artist", all)),
         tree(kComplement, {}, {tree(kHas, {{"field", s("artist")}}, {all})})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.name << "\n  built:    " << xmmsipc::describe(c.built)
                                       << "\n  expected: " << xmmsipc::describe(c.expected);
}

}  // namespace
