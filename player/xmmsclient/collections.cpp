// Builders of collection values (see collections.h).
#include "player/xmmsclient/collections.h"

#include <utility>

namespace xmmscoll {

using xmmsipc::DictEntry;
using xmmsipc::Type;

namespace {

// Every collection carries an Int64 id list and a Coll operand list, which stay empty when nothing
// is given. The ids are turned into Int64 values here.
Value make(uint32_t type, std::vector<DictEntry> attributes, std::vector<Value> operands = {},
           std::vector<int64_t> ids = {}) {
    std::vector<Value> idValues;
    idValues.reserve(ids.size());
    for (int64_t id : ids) idValues.push_back(Value::int64(id));
    return Value::coll(type, std::move(attributes), Value::list(std::move(idValues), Type::Int64),
                       Value::list(std::move(operands), Type::Coll));
}

// The attribute order is the one captured from the daemon's clients for each kind of
// reference, so that requests compare byte for byte with the recorded ones.
Value reference(const std::string& name, const char* space, bool nameFirst) {
    // Both attributes are always built; nameFirst only picks their order. allMedia puts
    // "reference" first, and playlist puts "namespace" first.
    DictEntry named{"reference", Value::string(name)}, spaced{"namespace", Value::string(space)};
    return make(kReference, nameFirst ? std::vector<DictEntry>{named, spaced}
                                      : std::vector<DictEntry>{spaced, named});
}

// Any case other than Exact maps to "NOCASE", so no other collation text can come out.
const char* collation(Case c) { return c == Case::Exact ? "BINARY" : "NOCASE"; }

bool allDigits(const std::string& s) {
    // An empty value counts as not all digits, so equals on "" stays an equals collection.
    if (s.empty()) return false;
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// NOCASE is the daemon's default and is left out, as the stock client leaves it out.
Value filter(uint32_t type, const std::string& field, const std::string& value, Value of, Case c) {
    std::vector<DictEntry> attributes = {{"field", Value::string(field)},
                                         {"value", Value::string(value)}};
    // Only an exact comparison adds a collation attribute; the ignore-case form relies on the
    // daemon's default.
    if (c == Case::Exact) attributes.push_back({"collation", Value::string(collation(c))});
    return make(type, std::move(attributes), {std::move(of)});
}

}  // namespace

Value allMedia() { return reference("All Media", kCollections, true); }

Value universe() { return make(kUniverse, {}); }

Value playlist(const std::string& name) { return reference(name, kPlaylists, false); }

Value idList(const std::vector<int64_t>& ids) { return make(kIdList, {}, {}, ids); }

Value playlistEntries(const std::vector<int64_t>& ids) {
    return make(kIdList, {{"type", Value::string("list")}}, {}, ids);
}

Value has(const std::string& field, Value of) {
    return make(kHas, {{"field", Value::string(field)}}, {std::move(of)});
}

Value equals(const std::string& field, const std::string& value, Value of, Case c) {
    // For example, equals("tracknr", "12", ...) becomes a match on "12". With no wildcard in it,
    // that finds exactly that string. "12a" stays an equals collection.
    if (allDigits(value)) return filter(kMatch, field, value, std::move(of), c);
    return filter(kEquals, field, value, std::move(of), c);
}

Value match(const std::string& field, const std::string& pattern, Value of, Case c) {
    return filter(kMatch, field, pattern, std::move(of), c);
}

std::string containsPattern(const std::string& typed) {
    std::string pattern = "*";
    // For example, "a*b" becomes "*a?b*", and empty text becomes "**".
    for (char ch : typed) pattern += (ch == '*' || ch == '?') ? '?' : ch;
    return pattern + "*";
}

Value unite(std::vector<Value> operands) { return make(kUnion, {}, std::move(operands)); }

Value intersect(std::vector<Value> operands) {
    return make(kIntersection, {}, std::move(operands));
}

Value complement(Value of) { return make(kComplement, {}, {std::move(of)}); }

// For example, {"artist", "-year"} is built as order(artist, order(year DESC, of)). A lone "-"
// gives an empty field sorted descending, and an empty field list returns `of` unchanged.
Value order(const std::vector<std::string>& fields, Value of) {
    // The innermost order is the last key; each outer one takes precedence.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        const bool down = !it->empty() && (*it)[0] == '-';
        const std::string field = down ? it->substr(1) : *it;
        // "type" "value" and "direction" "ASC" are the defaults, left out as recorded.
        std::vector<DictEntry> attributes = {{"field", Value::string(field)}};
        if (down) attributes.push_back({"direction", Value::string("DESC")});
        of = make(kOrder, std::move(attributes), {std::move(of)});
    }
    return of;
}

Value order(std::initializer_list<std::string> fields, Value of) {
    return order(std::vector<std::string>(fields), std::move(of));
}

Value keys(const std::vector<std::string>& names) {
    std::vector<Value> items;
    items.reserve(names.size());
    // Empty names give an empty list, as fetchRows sends for its grouping keys.
    for (const std::string& n : names) items.push_back(Value::string(n));
    return Value::list(std::move(items));
}

Value keys(std::initializer_list<std::string> names) {
    return keys(std::vector<std::string>(names));
}

}  // namespace xmmscoll
