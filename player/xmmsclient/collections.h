// Collections (COLL values) that describe a set of media library entries, as
// the daemon's browsing, search and queueing requests take them, and the
// collection object's command ids. Pure builders: nothing here talks to the
// daemon; the daemon evaluates a collection each time it is sent.
//
//   using namespace xmmscoll;
//   Value albums = order({"album"}, equals("artist", "Alpha Band", allMedia()));
//   conn.request(reply, obj::kCollection, cmd::kCollectionQueryInfos,
//                {albums, Value::int64(0), Value::int64(0), keys({"album"}), keys({"album"})});
//
// The daemon's traps are avoided here rather than by every caller: every
// reference carries its namespace (one without crashes the daemon), no
// "collation" but "NOCASE" and "BINARY" can be built (others abort it), and
// an exact match on a value made only of digits is sent as a match, since
// equals compares such a value as a number and never finds the string.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "player/xmmsclient/ipc_value.h"

namespace xmmsipc::cmd {
constexpr uint32_t kCollectionGet = 32;
constexpr uint32_t kCollectionList = 33;
constexpr uint32_t kCollectionSave = 34;
constexpr uint32_t kCollectionRemove = 35;
constexpr uint32_t kCollectionFind = 36;
constexpr uint32_t kCollectionRename = 37;
constexpr uint32_t kCollectionQuery = 38;
constexpr uint32_t kCollectionQueryInfos = 39;
constexpr uint32_t kCollectionIdlistFromPlaylist = 40;
}  // namespace xmmsipc::cmd

namespace xmmscoll {

using xmmsipc::Value;

// Collection types (the wire's "collection type" field).
constexpr uint32_t kReference = 0, kUniverse = 1, kUnion = 2, kIntersection = 3, kComplement = 4,
                   kHas = 5, kMatch = 6, kToken = 7, kEquals = 8, kNotEqual = 9, kSmaller = 10,
                   kSmallerEq = 11, kGreater = 12, kGreaterEq = 13, kOrder = 14, kLimit = 15,
                   kMediaset = 16, kIdList = 17;

// Namespaces of saved collections.
constexpr const char* kPlaylists = "Playlists";
constexpr const char* kCollections = "Collections";

enum class Case { Ignore, Exact };  // "NOCASE" (the daemon's default) or "BINARY"

// Every entry of the media library: the "All Media" reference.
Value allMedia();
// Every entry of the media library, as the universe collection (what the stock client
// searches over).
Value universe();
// A playlist's entries, in playlist order ("_active" for the active one).
Value playlist(const std::string& name);
// The ids, in this order, repetitions kept: what add_collection and insert_collection
// take to add or insert ids.
Value idList(const std::vector<int64_t>& ids);
// The ids as a playlist's content for collection save (the attribute "type" = "list").
Value playlistEntries(const std::vector<int64_t>& ids);

// Entries of `of` that have the property.
Value has(const std::string& field, Value of);
// Entries of `of` whose property equals `value` (case as chosen). A value of
// digits only is sent as a match of those digits, which finds the string.
Value equals(const std::string& field, const std::string& value, Value of, Case c = Case::Exact);
// Entries of `of` whose property matches the pattern ('*' any run, '?' one character).
Value match(const std::string& field, const std::string& pattern, Value of, Case c = Case::Ignore);
// A "contains" pattern for text a user typed: its own '*' and '?' become '?'
// (a literal star cannot be searched for), and it is wrapped in '*'.
std::string containsPattern(const std::string& typed);

Value unite(std::vector<Value> operands);
Value intersect(std::vector<Value> operands);  // in the first operand's order
Value complement(Value of);

// `of` sorted by `fields`, the first the primary key: built as nested order
// collections, the first field outermost. A leading '-' sorts that field
// descending.
Value order(std::initializer_list<std::string> fields, Value of);
Value order(const std::vector<std::string>& fields, Value of);

// A LIST of STRING for query_infos' keys and grouping keys.
Value keys(std::initializer_list<std::string> names);
Value keys(const std::vector<std::string>& names);

}  // namespace xmmscoll
