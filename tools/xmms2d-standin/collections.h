// Evaluating collections (COLL values) against the stand-in's media library, as the
// daemon does for query_infos, query, add_collection, insert_collection and replace:
// every operator of the protocol (reference, universe, union, intersection, complement,
// has, match, token, equals, notequal, the comparisons, order, limit, id list), the
// daemon's error texts for invalid ones, and grouped, paged query_infos replies.
//
//   Selection chosen = evaluateCollection(state, coll, "query_infos");
//   if (!chosen.error.empty()) reply with chosen.error (and log chosen.refusal if set)
//   for (const MediaEntry* entry : chosen.entries) ...
//
// What the real daemon crashes on (an unknown "collation", a reference without a
// namespace naming anything but "All Media") is answered with an error instead, and
// `refusal` says why so that the server can log it. Sorting is byte order with runs of
// digits compared as numbers (the daemon under C.UTF-8); without an order collection
// the media library comes newest entry first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/xmmsclient/ipc_value.h"
#include "tools/xmms2d-standin/state.h"

struct Selection {
    std::vector<const MediaEntry*> entries;  // in the collection's order, repetitions kept
    std::string error;                       // the daemon's error text; empty on success
    std::string refusal;                     // set when the real daemon would crash instead
};

// `command` names the request in the texts that do ("Wrong number of arguments to ...").
Selection evaluateCollection(const DaemonState& state, const xmmsipc::Value& coll,
                             const char* command);

// One value of an entry's property, chosen among its sources by the daemon's default
// preference (server, client/*, plugin/playlist, plugin/segment, plugin/nibbler,
// plugin/id3v2, plugin/*, anything else). "id" is the entry's id.
struct Scalar {
    bool present = false;
    bool isNumber = false;
    int64_t number = 0;
    std::string_view text;
};
Scalar preferredValue(const MediaEntry& entry, const std::string& key);

// The reply of query_infos: `keys` and `groupBy` are the request's LIST arguments (every
// element a STRING, or the request is refused); start and length count groups when
// grouping, entries otherwise. Sets `reply` and returns an empty string, or returns the
// error text (and sets `refusal` as evaluateCollection does).
std::string queryInfos(const DaemonState& state, const xmmsipc::Value& coll, int64_t start,
                       int64_t length, const xmmsipc::Value& keys, const xmmsipc::Value& groupBy,
                       xmmsipc::Value& reply, std::string& refusal);

// The reply of query (6, 38) for the fetch specifications our client sends: {"type":
// "count"}, and a "cluster-list" by "position" of {"type": "metadata", "get": ["id"]}
// (the ids in order). Anything else sets `refusal` (not imitated).
std::string query(const DaemonState& state, const xmmsipc::Value& coll, const xmmsipc::Value& fetch,
                  xmmsipc::Value& reply, std::string& refusal);

// Builds the indexes of these keys now rather than at the first request that needs them:
// the sort order of the keys `sorted`, the case-folded texts of the keys `searched`.
// (Sorting a large library by a key takes a while; it is done again when the library
// changes.)
void prepareIndexes(const DaemonState& state, const std::vector<std::string>& sorted,
                    const std::vector<std::string>& searched);

// Byte order, with runs of digits compared as numbers: <0, 0 or >0.
int naturalCompare(std::string_view a, std::string_view b);
// The text case-folded as the daemon's NOCASE collation does it (letters beyond ASCII
// too, byte lengths kept), appended to `out`.
void foldCase(std::string_view text, std::string& out);
// An anchored pattern: '*' any run of bytes, '?' exactly one byte, nothing escapes.
bool globMatch(std::string_view pattern, std::string_view text);
