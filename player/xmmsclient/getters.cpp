// Typed reading of replies with the media library's source preference; see getters.h.
#include "player/xmmsclient/getters.h"

#include <strings.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace xmmsclient {

using xmmsipc::Type;
using xmmsipc::Value;

namespace {

// Source preference of media library properties, best first.
const char* const kSourcePreference[] = {
    "server",         "client/*",     "plugin/playlist", "plugin/segment",
    "plugin/nibbler", "plugin/id3v2", "plugin/*",        "*"};

bool sourceMatches(const std::string& source, const char* pattern) {
    const size_t len = std::strlen(pattern);
    if (len > 0 && pattern[len - 1] == '*')
        return source.size() >= len - 1 && strncasecmp(source.c_str(), pattern, len - 1) == 0;
    return strcasecmp(source.c_str(), pattern) == 0;
}

// One value for a property: a plain value as it is; a dict of sources gives the
// value of the best-ranked source (the first on the wire among equals, the later
// of two entries for the same source).
const Value* chooseSource(const Value& property) {
    if (!property.is(Type::Dict)) return &property;
    const Value* best = nullptr;
    const std::string* bestSource = nullptr;
    size_t bestRank = std::size(kSourcePreference);
    for (const xmmsipc::DictEntry& e : property.entries) {
        size_t rank = 0;
        while (rank < std::size(kSourcePreference) &&
               !sourceMatches(e.key, kSourcePreference[rank]))
            ++rank;
        if (rank < bestRank || (bestSource && e.key == *bestSource)) {
            best = &e.value;
            bestSource = &e.key;
            bestRank = rank;
        }
    }
    return best;
}

}  // namespace

const Value* head(const Value& value) {
    if (!value.is(Type::List)) return &value;
    return value.items.empty() ? nullptr : &value.items.front();
}

const Value* property(const Value* dict, const char* key) {
    if (!dict || !key) return nullptr;
    const Value* found = dict->find(key);
    return found ? chooseSource(*found) : nullptr;
}

bool readUint(const Value* value, uint32_t& out) {
    if (!value || !value->is(Type::Int64) || value->integer < 0 ||
        value->integer > std::numeric_limits<uint32_t>::max())
        return false;
    out = static_cast<uint32_t>(value->integer);
    return true;
}

bool readInt(const Value* value, int32_t& out) {
    if (!value || !value->is(Type::Int64) || value->integer < std::numeric_limits<int32_t>::min() ||
        value->integer > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(value->integer);
    return true;
}

bool readString(const Value* value, const char*& out) {
    if (!value || !value->is(Type::String)) return false;
    out = value->text.c_str();
    return true;
}

}  // namespace xmmsclient
