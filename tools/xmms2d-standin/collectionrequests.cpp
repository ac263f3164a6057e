// Requests of the stand-in daemon that take or manage collections (see collectionrequests.h).
#include "tools/xmms2d-standin/collectionrequests.h"

#include "tools/xmms2d-standin/collections.h"

using xmmsipc::Type;
using xmmsipc::Value;

namespace collectionrequests {

namespace {

const char* const kPlaylists = "Playlists";
const char* const kBadNamespace = "invalid collection namespace";

// A reply carrying value; kind is left at Outcome's default.
Outcome reply(Value value) {
    Outcome outcome;
    outcome.value = std::move(value);
    return outcome;
}

Outcome error(const std::string& text, const std::string& refusal = "") {
    Outcome outcome;
    outcome.kind = Outcome::Error;
    outcome.value = Value::error(text);
    outcome.refusal = refusal;
    return outcome;
}

// State operations report failure as text, empty meaning success: empty gives a NONE reply,
// anything else an error reply with that text.
Outcome noneOrError(const std::string& text) {
    return text.empty() ? reply(Value::none()) : error(text);
}

// A Fault carries no reply value, only the reason; used where the real daemon would misbehave
// rather than answer.
Outcome fault(std::string why) {
    Outcome outcome;
    outcome.kind = Outcome::Fault;
    outcome.fault = std::move(why);
    return outcome;
}

// Evaluation order is kept: the ids reach the playlist in the order the collection produced them.
std::vector<int32_t> idsOf(const Selection& chosen) {
    std::vector<int32_t> ids;
    ids.reserve(chosen.entries.size());
    for (const MediaEntry* entry : chosen.entries) ids.push_back(entry->id);
    return ids;
}

// Names of playlists our client creates or renames to: the daemon takes the empty name
// and "_active" without a word and then misbehaves.
bool badName(const std::string& name, const char* request, Outcome& refused) {
    // Only the empty name and "_active" are refused; every other name, "Active" included, passes.
    if (!name.empty() && name != "_active") return false;
    refused = fault(std::string(request) + " with the playlist name \"" + name + "\"");
    return true;
}

// The namespaces the collection object knows; only "Playlists" is imitated beyond listing.
bool knownNamespace(const std::string& space) {
    return space == kPlaylists || space == "Collections";
}

}  // namespace

// a[0] is the collection, a[1] start, a[2] length, a[3] the keys to fetch and a[4] the grouping
// keys, in the order ::queryInfos takes them.
Outcome queryInfos(DaemonState& s, const Args& a) {
    Value result;
    std::string refusal;
    std::string text =
        ::queryInfos(s, a[0], a[1].integer, a[2].integer, a[3], a[4], result, refusal);
    if (!text.empty()) return error(text, refusal);
    return reply(std::move(result));
}

Outcome query(DaemonState& s, const Args& a) {
    Value result;
    std::string refusal;
    std::string text = ::query(s, a[0], a[1], result, refusal);
    // Only the fetch-specification check in ::query returns this text, so an unimitated fetch form
    // becomes a fault; a refusal from evaluating the collection carries other text and stays an
    // error.
    if (!refusal.empty() && text == "Unknown fetch type.") return fault(refusal);
    if (!text.empty()) return error(text, refusal);
    return reply(std::move(result));
}

Outcome addCollection(DaemonState& s, const Args& a) {
    // a[0] names the playlist and a[1] is the collection; evaluation runs first, so a bad
    // collection is reported before anything about the playlist.
    Selection chosen = evaluateCollection(s, a[1], "add_collection");
    if (!chosen.error.empty()) return error(chosen.error, chosen.refusal);
    return noneOrError(s.addIds(a[0].text, idsOf(chosen)));
}

Outcome insertCollection(DaemonState& s, const Args& a) {
    // The daemon inserts at a negative position and moves the current position wrongly.
    if (a[1].integer < 0)
        return fault("insert_collection with the negative position " +
                     std::to_string(a[1].integer));
    // The collection is evaluated only after the position check, so a negative position faults
    // even with a bad collection.
    Selection chosen = evaluateCollection(s, a[2], "insert_collection");
    if (!chosen.error.empty()) return error(chosen.error, chosen.refusal);
    return noneOrError(s.insertIds(a[0].text, a[1].integer, idsOf(chosen)));
}

Outcome replaceBy(DaemonState& s, const Args& a) {
    // The action is checked before the playlist and the collection, so an out-of-range action
    // faults even when the playlist is missing.
    const int64_t action = a[2].integer;
    if (action < xmmsipc::kReplaceForgetPosition || action > xmmsipc::kReplaceCurrentToFront)
        return fault("replace with the action " + std::to_string(action) + " (0 to 2 expected)");
    // The playlist is checked before evaluation, so a missing playlist gives "no such playlist!"
    // even when the collection is also bad.
    if (!s.hasPlaylist(a[0].text)) return error("no such playlist!");
    Selection chosen = evaluateCollection(s, a[1], "replace");
    if (!chosen.error.empty()) return error(chosen.error, chosen.refusal);
    return noneOrError(s.replaceIds(a[0].text, idsOf(chosen), action));
}

Outcome load(DaemonState& s, const Args& a) { return noneOrError(s.load(a[0].text)); }

Outcome list(DaemonState& s, const Args& a) {
    const std::string& space = a[0].text;
    if (space == "Collections") return reply(Value::list({}));  // none are kept
    if (space != kPlaylists) return error(kBadNamespace);
    // The alias of the active playlist is listed too.
    std::vector<Value> names = {Value::string("_active")};
    for (const std::string& name : s.playlistNames()) names.push_back(Value::string(name));
    return reply(Value::list(std::move(names)));
}

Outcome get(DaemonState& s, const Args& a) {
    if (!knownNamespace(a[1].text)) return error(kBadNamespace);
    // For "Collections" ids stays null, so get answers "no such collection" there although the
    // namespace is known.
    const std::vector<int32_t>* ids = a[1].text == kPlaylists ? s.playlistIds(a[0].text) : nullptr;
    if (!ids) return error("no such collection");
    std::vector<Value> items;
    items.reserve(ids->size());
    for (int32_t id : *ids) items.push_back(Value::int64(id));
    std::vector<xmmsipc::DictEntry> attributes;
    const int64_t position = s.playlistPosition(a[0].text);
    // The position goes out as decimal text, e.g. 3 as "3", and is left out when playlistPosition
    // is negative.
    if (position >= 0) attributes.push_back({"position", Value::string(std::to_string(position))});
    attributes.push_back({"type", Value::string("list")});
    return reply(Value::coll(xmmsipc::kCollIdList, std::move(attributes),
                             Value::list(std::move(items), Type::Int64),
                             Value::list({}, Type::Coll)));
}

Outcome save(DaemonState& s, const Args& a) {
    const std::string& space = a[1].text;
    // "*" is tested before knownNamespace so it gets its own error text rather than the
    // invalid-namespace one.
    if (space == "*") return error("cannot save collection in all namespaces");
    if (!knownNamespace(space)) return error(kBadNamespace);
    if (space != kPlaylists)
        return fault("saving collections outside \"Playlists\" is not imitated");
    Outcome refused;
    if (badName(a[0].text, "collection save", refused)) return refused;
    // Only an id-list collection is saved; its ids are the INT64 elements of items[0], other
    // element types are dropped, and each id is cast to 32 bits.
    if (a[2].collType != xmmsipc::kCollIdList) return error("non-IDLIST in namespace Playlists.");
    std::vector<int32_t> ids;
    for (const Value& id : a[2].items[0].items)
        if (id.is(Type::Int64)) ids.push_back(static_cast<int32_t>(id.integer));
    return noneOrError(s.savePlaylist(a[0].text, ids));
}

// a[0] is the old name, a[1] the new one and a[2] the namespace; only the new name goes through
// badName.
Outcome rename(DaemonState& s, const Args& a) {
    if (!knownNamespace(a[2].text)) return error(kBadNamespace);
    if (a[2].text != kPlaylists) return error("no such collection");
    Outcome refused;
    if (badName(a[1].text, "collection rename", refused)) return refused;
    return noneOrError(s.renamePlaylist(a[0].text, a[1].text));
}

Outcome remove(DaemonState& s, const Args& a) {
    if (!knownNamespace(a[1].text)) return error(kBadNamespace);
    if (a[1].text != kPlaylists) return error("Failed to remove this collection!");
    return noneOrError(s.removePlaylist(a[0].text));
}

}  // namespace collectionrequests
