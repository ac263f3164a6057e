// Evaluating collections for the stand-in daemon (see collections.h).
#include "tools/xmms2d-standin/collections.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <unordered_set>

using xmmsipc::DictEntry;
using xmmsipc::Type;
using xmmsipc::Value;

namespace {

// The name a REFERENCE resolves to the whole library when the namespace is missing or is
// "Collections".
const char* const kAllMedia = "All Media";
const char* const kInvalidType = "Invalid collection: operator with invalid type.";
const char* const kInexistent = "Invalid collection: REFERENCE refers to inexistent collection.";

// Operator numbers as carried in Value::collType; run() rejects any above kLastType, and those it
// does not switch on by name (kHas to kGreaterEq) go to filter.
enum : uint32_t {
    kReference = 0,
    kUniverse,
    kUnion,
    kIntersection,
    kComplement,
    kHas,
    kMatch,
    kToken,
    kEquals,
    kNotEqual,
    kSmaller,
    kSmallerEq,
    kGreater,
    kGreaterEq,
    kOrder,
    kLimit,
    kMediaset,
    kIdList,
    kLastType = kIdList
};

// Ranks a property's source for preferredValue, lower winning; names compare ignoring case, e.g.
// "Client/foo" ranks 2, an unlisted "plugin/flac" 7 and anything else 8.
int sourceRank(const std::string& source) {
    auto is = [&](const char* name) { return strcasecmp(source.c_str(), name) == 0; };
    auto startsWith = [&](const char* prefix) {
        return strncasecmp(source.c_str(), prefix, std::strlen(prefix)) == 0;
    };
    if (is("server")) return 1;
    if (startsWith("client/")) return 2;
    if (is("plugin/playlist")) return 3;
    if (is("plugin/segment")) return 4;
    if (is("plugin/nibbler")) return 5;
    if (is("plugin/id3v2")) return 6;
    if (startsWith("plugin/")) return 7;
    return 8;
}

// Copies a stored property into a Scalar marked present.
Scalar scalarOf(const Property& p) {
    Scalar s;
    s.present = true;
    s.isNumber = p.isNumber;
    s.number = p.number;
    s.text = p.text;
    return s;
}

// The text an integer is matched and sorted through.
std::string_view numberText(const Scalar& s, std::string& buffer) {
    // A number is rendered into buffer, so the returned view lives only as long as buffer and
    // until its next use.
    if (!s.isNumber) return s.text;
    buffer = std::to_string(s.number);
    return buffer;
}

// The daemon converts a filter's value with strtol: a value that reads completely as a
// decimal integer (leading blanks, a sign and leading zeros allowed) is a number.
bool daemonInteger(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // E.g. "007" reads as 7 and " -3" as -3, while "3x", "+" and out-of-range values fail; on
    // failure out is left unchanged.
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno != 0) return false;
    // strtoll accepts leading blanks but needs a digit after the sign.
    out = value;
    return true;
}

// Returns the first STRING-valued entry under key; entries of other types are skipped without
// error. run() has already refused non-STRING attributes other than an ORDER's field list.
const std::string* attribute(const Value& coll, const char* key) {
    for (const DictEntry& e : coll.entries)
        if (e.key == key && e.value.is(Type::String)) return &e.value.text;
    return nullptr;
}

// Unlike attribute, takes a value of any type, so ORDER's "field" can be a list.
const Value* rawAttribute(const Value& coll, const char* key) {
    const Value* found = nullptr;
    for (const DictEntry& e : coll.entries)
        if (e.key == key) found = &e.value;  // the later entry wins
    return found;
}

// Full order of two values: missing first, then the daemon's sort order, then (so that
// only identical values tie) numbers before texts and byte order.
int compareValues(const Scalar& a, const Scalar& b) {
    if (a.present != b.present) return a.present ? 1 : -1;
    if (!a.present) return 0;
    if (a.isNumber && b.isNumber) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    std::string bufferA, bufferB;
    const std::string_view textA = numberText(a, bufferA), textB = numberText(b, bufferB);
    // E.g. the number 10 against the text "9": naturalCompare of "10" and "9" finds the longer
    // digit run larger, so 10 sorts after; the number 7 against the text "7" ties there and the
    // number goes first.
    if (int order = naturalCompare(textA, textB)) return order;
    if (a.isNumber != b.isNumber) return a.isNumber ? -1 : 1;
    return textA.compare(textB);
}

// What the library knows of one key (or of the first present of several keys), per
// entry by its index in the media library: the value, and its rank in the sort order,
// 0 for none, equal ranks for identical values only. Built once per key and kept until
// the media library changes, so that sorting and grouping compare integers.
struct FieldIndex {
    // One value per media entry, in allMedia order; an entry without the key holds a Scalar whose
    // present is false.
    std::vector<Scalar> values;
    std::vector<uint32_t> rank;       // built when first needed
    std::vector<std::string> folded;  // case-folded texts, built when first needed
};

class IndexCache {
public:
    // Returns the index for a key list, building its values on a miss. The whole cache is dropped
    // when asked about another state or after the media version changes, so an index is never used
    // for entries it was not built from.
    const FieldIndex& field(const DaemonState& state, const std::vector<std::string>& keys) {
        if (&state != state_ || state.mediaVersion() != version_) {
            fields_.clear();
            state_ = &state;
            version_ = state.mediaVersion();
        }
        std::string name;
        // Keys are joined with NUL separators, so {"a", "b"} and {"ab"} get different names.
        for (const std::string& key : keys) name += key + '\0';
        auto found = fields_.find(name);
        if (found != fields_.end()) return found->second;
        if (fields_.size() >= 16) fields_.clear();  // a client asking for ever new keys
        FieldIndex& index = fields_[name];
        const std::vector<MediaEntry>& all = state.allMedia();
        index.values.reserve(all.size());
        for (const MediaEntry& entry : all) {
            Scalar value;
            // Each entry takes its value from the first key it has, e.g. keys {"artist", "title"}
            // use the title only where no artist is present.
            for (const std::string& key : keys) {
                value = preferredValue(entry, key);
                if (value.present) break;
            }
            index.values.push_back(value);
        }
        return index;
    }

    // The ranks of a field's values, sorted when first needed.
    const std::vector<uint32_t>& rank(const FieldIndex& constIndex) {
        FieldIndex& index = const_cast<FieldIndex&>(constIndex);  // one of ours
        // Equal sizes mean the ranks are already built; an empty library matches at once with an
        // empty rank.
        if (index.rank.size() == index.values.size()) return index.rank;
        std::vector<uint32_t> sorted(index.values.size());
        for (uint32_t n = 0; n < sorted.size(); ++n) sorted[n] = n;
        // Sorting indices by compareValues puts absent values first, as compareValues orders
        // missing before present.
        std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
            return compareValues(index.values[a], index.values[b]) < 0;
        });
        index.rank.assign(index.values.size(), 0);
        uint32_t rank = 0;
        for (size_t n = 0; n < sorted.size(); ++n) {
            const Scalar& value = index.values[sorted[n]];
            if (!value.present) continue;
            // Ranks start at 1 and rise only when a value differs from the one sorted before it.
            // E.g. values 5, absent, "b", 5 sort as absent, 5, 5, "b" and get ranks 1, 0, 2, 1 by
            // entry.
            if (rank == 0 || compareValues(index.values[sorted[n - 1]], value) != 0) ++rank;
            index.rank[sorted[n]] = rank;
        }
        return index.rank;
    }

    // Folded texts are built once for all entries; absent values stay empty strings and integers
    // are folded through their decimal text.
    const std::vector<std::string>& folded(const FieldIndex& constIndex) {
        FieldIndex& index = const_cast<FieldIndex&>(constIndex);  // one of ours
        // An empty library leaves folded empty, and it is simply returned on every call.
        if (index.folded.empty() && !index.values.empty()) {
            index.folded.resize(index.values.size());
            std::string number;
            for (size_t n = 0; n < index.values.size(); ++n)
                if (index.values[n].present)
                    foldCase(numberText(index.values[n], number), index.folded[n]);
        }
        return index.folded;
    }

private:
    // state_ and version_ record what fields_ was built from; field() compares them on each call.
    const DaemonState* state_ = nullptr;
    uint64_t version_ = 0;
    std::map<std::string, FieldIndex> fields_;
};

// One cache for the whole process, shared by every evaluation and by prepareIndexes, so indexes
// survive between requests until the media version changes.
IndexCache& indexes() {
    static IndexCache cache;
    return cache;
}

// entries point into the state's allMedia vector, so index() can turn each back into its position
// there.
struct Result {
    std::vector<const MediaEntry*> entries;
    // False: no order promised, kept as the media library's default (newest first).
    bool ordered = false;
};

class Evaluator {
public:
    // command names the request in the "Wrong number of arguments" error.
    Evaluator(const DaemonState& state, const char* command) : state_(state), command_(command) {}

    // Evaluates coll into out, recursing into operands with depth counting the nesting; on false,
    // error holds the daemon's text, and refusal is set only when refuse was used.
    bool run(const Value& coll, Result& out, int depth = 0) {
        if (depth > xmmsipc::kMaxDepth) return refuse("collection nested too deeply");
        // A collection value has exactly two items: items[0] its id list and items[1] its operand
        // list, as every case below assumes.
        if (!coll.is(Type::Coll) || coll.items.size() != 2) return fail(kInvalidType);
        if (coll.collType > kLastType) {
            // The daemon cannot even decode the argument list then.
            error = std::string("Wrong number of arguments to ") + command_;
            return false;
        }
        // Every attribute must be a STRING; the one exception is a list under "field" of an ORDER.
        for (const DictEntry& e : coll.entries) {
            const bool fieldList =
                coll.collType == kOrder && e.key == "field" && e.value.is(Type::List);
            if (!e.value.is(Type::String) && !fieldList)
                return refuse("collection attribute \"" + e.key +
                              "\" is not a STRING: " + xmmsipc::describe(e.value));
        }
        const std::vector<Value>& operands = coll.items[1].items;
        switch (coll.collType) {
            case kReference:
                return reference(coll, out);
            case kUniverse:
                everything(out);
                return true;
            case kUnion:
            case kIntersection:
                if (operands.empty())
                    return fail("Invalid collection: UNION or INTERSECTION with zero operands.");
                // Zero operands are rejected above, so intersect can take operands[0] without a
                // check.
                return coll.collType == kUnion ? unite(operands, out, depth)
                                               : intersect(operands, out, depth);
            case kComplement: {
                if (operands.size() != 1)
                    return fail(
                        "Invalid collection: COMPLEMENT with fewer or more than one operand.");
                Result inner;
                if (!run(operands[0], inner, depth + 1)) return false;
                std::vector<char> taken = marks(inner.entries);
                out.entries.clear();
                const std::vector<MediaEntry>& all = state_.allMedia();
                // The complement is built newest first by walking the library backwards, the same
                // default order as everything().
                for (auto e = all.rbegin(); e != all.rend(); ++e)
                    if (!taken[index(&*e)]) out.entries.push_back(&*e);
                return true;
            }
            case kOrder:
                return order(coll, out, depth);
            case kLimit:
                return limit(coll, out, depth);
            case kMediaset:
                return refuse("mediaset collections are not imitated");
            case kIdList:
                // An id list keeps its given order and any repeated ids; ids that are not INT64 or
                // not in the library are dropped.
                for (const Value& id : coll.items[0].items) {
                    const MediaEntry* entry =
                        id.is(Type::Int64) ? state_.media(id.integer) : nullptr;
                    if (entry) out.entries.push_back(entry);  // unknown ids are left out
                }
                out.ordered = true;
                return true;
            default:
                return filter(coll, out, depth);
        }
    }

    std::string error;
    std::string refusal;

private:
    bool fail(const std::string& text) {
        error = text;
        return false;
    }
    // What the real daemon crashes on, or what our client never sends: refused with an
    // error rather than imitated.
    bool refuse(const std::string& why) {
        refusal = why;
        error = "Invalid collection: " + why;
        return false;
    }

    // The entry's position in allMedia; valid only for pointers into that vector, which is what
    // every Result holds.
    size_t index(const MediaEntry* entry) const { return entry - state_.allMedia().data(); }
    // One flag per library entry, set for each entry given, so membership costs one lookup.
    std::vector<char> marks(const std::vector<const MediaEntry*>& entries) const {
        std::vector<char> taken(state_.allMedia().size(), 0);
        for (const MediaEntry* e : entries) taken[index(e)] = 1;
        return taken;
    }

    // Appends the whole library newest first, the reverse of allMedia.
    void everything(Result& out) const {
        const std::vector<MediaEntry>& all = state_.allMedia();
        out.entries.reserve(all.size());
        for (auto e = all.rbegin(); e != all.rend(); ++e) out.entries.push_back(&*e);
        out.ordered = false;
    }

    bool reference(const Value& coll, Result& out) {
        const std::string* name = attribute(coll, "reference");
        const std::string* space = attribute(coll, "namespace");
        if (!coll.items[1].items.empty()) return refuse("REFERENCE with operands");
        // Without a namespace only "All Media" resolves.
        if (!space) {
            if (name && *name == kAllMedia) {
                everything(out);
                return true;
            }
            // The real daemon reads an unset pointer here and crashes.
            return refuse("REFERENCE without \"namespace\" naming something other than " +
                          std::string(kAllMedia));
        }
        if (*space == "Collections") {
            if (name && *name == kAllMedia) {
                everything(out);
                return true;
            }
            return fail(kInexistent);  // the stand-in keeps no saved collections
        }
        if (*space != "Playlists")
            return fail("Invalid collection: REFERENCE with invalid \"namespace\"-attribute.");
        // A playlist reference lists its ids in playlist order, skipping ids without a media
        // entry, and marks the result ordered.
        const std::vector<int32_t>* ids = name ? state_.playlistIds(*name) : nullptr;
        if (!ids) return fail(kInexistent);
        for (int32_t id : *ids)
            if (const MediaEntry* entry = state_.media(id)) out.entries.push_back(entry);
        out.ordered = true;
        return true;
    }

    // Keeps the first occurrence of each entry in operand order: e.g. ordered operands [3, 1] and
    // [1, 2] give 3, 1, 2.
    bool unite(const std::vector<Value>& operands, Result& out, int depth) {
        std::vector<char> taken(state_.allMedia().size(), 0);
        bool anyOrdered = false;
        for (const Value& operand : operands) {
            Result part;
            if (!run(operand, part, depth + 1)) return false;
            anyOrdered = anyOrdered || part.ordered;
            for (const MediaEntry* e : part.entries)
                if (!taken[index(e)]) {
                    taken[index(e)] = 1;
                    out.entries.push_back(e);
                }
        }
        // The union counts as ordered when any operand was.
        out.ordered = anyOrdered;
        // Without order, the set comes back in the media library's default order.
        if (!anyOrdered)
            std::sort(out.entries.begin(), out.entries.end(),
                      [](const MediaEntry* a, const MediaEntry* b) { return a->id > b->id; });
        return true;
    }

    bool intersect(const std::vector<Value>& operands, Result& out, int depth) {
        // The first operand's result, its order and its ordered flag are kept; each later operand
        // only removes entries it lacks.
        if (!run(operands[0], out, depth + 1)) return false;
        for (size_t i = 1; i < operands.size(); ++i) {
            Result other;
            if (!run(operands[i], other, depth + 1)) return false;
            std::vector<char> taken = marks(other.entries);
            out.entries.erase(std::remove_if(out.entries.begin(), out.entries.end(),
                                             [&](const MediaEntry* e) { return !taken[index(e)]; }),
                              out.entries.end());
        }
        return true;
    }

    bool limit(const Value& coll, Result& out, int depth) {
        if (coll.items[1].items.size() != 1)
            return fail("Invalid collection: FILTER with fewer or more than one operand.");
        // A missing start means 0, and a missing or zero length means up to the end.
        int64_t start = 0, length = 0;
        const std::string* startText = attribute(coll, "start");
        const std::string* lengthText = attribute(coll, "length");
        if ((startText && (!daemonInteger(*startText, start) || start < 0)) ||
            (lengthText && (!daemonInteger(*lengthText, length) || length < 0)))
            return refuse("LIMIT with a \"start\" or \"length\" that is not a count");
        if (!run(coll.items[1].items[0], out, depth + 1)) return false;
        std::vector<const MediaEntry*>& e = out.entries;
        // E.g. start 2 and length 3 over four entries keep entries 2 and 3; a start past the end
        // keeps none.
        const size_t first = std::min<size_t>(static_cast<size_t>(start), e.size());
        const size_t last = length == 0
                                ? e.size()
                                : std::min<size_t>(first + static_cast<size_t>(length), e.size());
        e = std::vector<const MediaEntry*>(e.begin() + first, e.begin() + last);
        return true;
    }

    bool order(const Value& coll, Result& out, int depth) {
        const std::string* type = attribute(coll, "type");
        // type defaults to "value", which needs a field.
        const std::string kind = type ? *type : "value";
        if (kind != "value" && kind != "id" && kind != "random")
            return fail(
                "Invalid collection: ORDER must have \"type\" set to either \"id\", \"value\", or "
                "\"random\"");
        std::vector<std::string> fields;
        if (kind == "value") {
            const Value* field = rawAttribute(coll, "field");
            if (!field)
                return fail("Invalid collection: ORDER without required \"field\"-attribute");
            if (field->is(Type::String)) {
                fields.push_back(field->text);
            } else {
                for (const Value& f : field->items) {
                    if (!f.is(Type::String))
                        return refuse("ORDER with a \"field\" list of non-strings");
                    fields.push_back(f.text);
                }
                if (fields.empty()) return refuse("ORDER with an empty \"field\" list");
            }
        }
        const std::string* direction = attribute(coll, "direction");
        if (direction && *direction != "ASC" && *direction != "DESC")
            return fail("Invalid collection: ORDER with invalid \"order\"-attribute.");
        // Only "ASC" and "DESC" pass the check above; a missing direction means ascending.
        const bool down = direction && *direction == "DESC";
        if (coll.items[1].items.size() != 1)
            return fail("Invalid collection: FILTER with fewer or more than one operand.");
        // The operand is evaluated only after all attributes pass, so an attribute error is
        // reported before any error inside the operand.
        if (!run(coll.items[1].items[0], out, depth + 1)) return false;
        out.ordered = true;
        std::vector<const MediaEntry*>& e = out.entries;
        if (kind == "random") {
            // A fresh random seed per evaluation, so a random order differs between requests.
            std::shuffle(e.begin(), e.end(), std::mt19937(std::random_device{}()));
            return true;
        }
        if (kind == "id") {
            // stable_sort keeps repeated ids, which an id list can hold, in their input order.
            std::stable_sort(e.begin(), e.end(), [down](const MediaEntry* a, const MediaEntry* b) {
                return down ? a->id > b->id : a->id < b->id;
            });
            return true;
        }
        // Each entry sorts by the first of the fields it has; without any it comes first
        // (last when descending).
        const std::vector<uint32_t>& rank = indexes().rank(indexes().field(state_, fields));
        // Entries with equal values keep their input order; rank 0, the entries with none of the
        // fields, sorts first ascending and last descending.
        std::stable_sort(e.begin(), e.end(), [&](const MediaEntry* a, const MediaEntry* b) {
            return down ? rank[index(b)] < rank[index(a)] : rank[index(a)] < rank[index(b)];
        });
        return true;
    }

    bool filter(const Value& coll, Result& out, int depth) {
        const uint32_t type = coll.collType;
        if (coll.items[1].items.size() != 1)
            return fail("Invalid collection: FILTER with fewer or more than one operand.");
        const std::string* filterType = attribute(coll, "type");
        if (filterType && *filterType != "value" && *filterType != "id")
            return fail("Invalid collection: FILTER with invalid \"type\"-attribute.");
        const std::string* value = attribute(coll, "value");
        if (type != kHas && !value)
            return fail("Invalid collection: non-HAS FILTER without \"value\"-attribute.");
        const std::string* collation = attribute(coll, "collation");
        if (collation && *collation != "NOCASE" && *collation != "BINARY" &&
            *collation != "NATCOLL")
            // The real daemon aborts on any other collation.
            return refuse("unknown collation \"" + *collation + "\"");
        // Comparisons (kSmaller to kGreaterEq) are case-sensitive without a collation and the
        // other filters ignore case, e.g. EQUALS without a collation matches "ABC" for "abc" while
        // SMALLER does not fold; NOCASE alone folds, NATCOLL and BINARY do not.
        const bool comparison = type >= kSmaller && type <= kGreaterEq;
        const bool nocase = collation ? *collation == "NOCASE" : !comparison;
        const std::string* field = attribute(coll, "field");
        // Type "id" tests the entry's id and ignores any field.
        const bool byId = filterType && *filterType == "id";

        // All attributes are checked before the operand is evaluated.
        if (!run(coll.items[1].items[0], out, depth + 1)) return false;

        Test test(type, value ? *value : std::string(), nocase);
        std::vector<const MediaEntry*>& e = out.entries;
        if (field && !byId) {
            // The key's values, and their folded texts, come from the index.
            const FieldIndex& values = indexes().field(state_, {*field});
            // HAS needs only presence, so no folded texts are built for it.
            const std::vector<std::string>* folded =
                nocase && type != kHas ? &indexes().folded(values) : nullptr;
            e.erase(std::remove_if(e.begin(), e.end(),
                                   [&](const MediaEntry* entry) {
                                       const size_t n = index(entry);
                                       return !test.passes(values.values[n],
                                                           folded ? &(*folded)[n] : nullptr);
                                   }),
                    e.end());
            return true;
        }
        // E.g. a MATCH without a field keeps an entry when any one of its properties matches,
        // whatever its source.
        e.erase(std::remove_if(e.begin(), e.end(),
                               [&](const MediaEntry* entry) {
                                   if (byId) {
                                       Scalar id;
                                       id.present = id.isNumber = true;
                                       id.number = entry->id;
                                       return !test.passes(id);
                                   }
                                   // Without a field every property is tested.
                                   for (const Property& p : entry->properties)
                                       if (test.passes(scalarOf(p))) return false;
                                   return true;
                               }),
                e.end());
        return true;
    }

    // One filter's test of one value.
    class Test {
    public:
        // With nocase the pattern is kept folded, e.g. "Abc" becomes "abc", so each value needs
        // folding only on its own side.
        Test(uint32_t type, const std::string& value, bool nocase) : type_(type), nocase_(nocase) {
            numeric_ = daemonInteger(value, number_);
            // A number is matched through its decimal text, leading zeros lost.
            std::string pattern = numeric_ ? std::to_string(number_) : value;
            if (nocase_) {
                foldCase(pattern, value_);
            } else {
                value_ = pattern;
            }
        }

        // `folded`: the value's text already case-folded, when known.
        bool passes(const Scalar& s, const std::string* folded = nullptr) {
            // An absent value fails every test, NOT_EQUAL included.
            if (!s.present) return false;
            // known_ is replaced on each call, so a folded text given for one entry is never used
            // for another.
            known_ = folded;
            switch (type_) {
                case kHas:
                    return true;
                case kEquals:
                    return equal(s);
                case kNotEqual:
                    return !equal(s);
                case kMatch:
                    return globMatch(value_, text(s));
                case kToken:
                    return token(text(s));
                default:
                    return compare(s);
            }
        }

    private:
        // Returns the text to match: the given folded text when there is one, else the raw text,
        // folded into folded_ under nocase; the view lives until the next call.
        std::string_view text(const Scalar& s) {
            if (nocase_ && known_) return *known_;
            std::string_view raw = numberText(s, number_buffer_);
            if (!nocase_) return raw;
            folded_.clear();
            foldCase(raw, folded_);
            return folded_;
        }
        // A value of digits only compares as a number, with numbers only.
        bool equal(const Scalar& s) {
            // E.g. filter "5" equals the number 5 only, not the text "5"; a filter of "abc" never
            // equals a number.
            if (numeric_) return s.isNumber && s.number == number_;
            if (s.isNumber) return false;
            return text(s) == value_;
        }
        // The property is split at white space; a value ending in '*' matches any word beginning
        // with the rest, e.g. "sun*" matches "sunrise" in "sunrise over", and a lone "*" matches
        // any property that has a word.
        bool token(std::string_view property) const {
            const bool prefix = !value_.empty() && value_.back() == '*';
            std::string_view word = value_;
            if (prefix) word.remove_suffix(1);
            size_t at = 0;
            while (at < property.size()) {
                while (at < property.size() &&
                       std::isspace(static_cast<unsigned char>(property[at])))
                    ++at;
                size_t end = at;
                while (end < property.size() &&
                       !std::isspace(static_cast<unsigned char>(property[end])))
                    ++end;
                if (end > at) {
                    std::string_view w = property.substr(at, end - at);
                    if (prefix ? w.substr(0, word.size()) == word : w == word) return true;
                }
                at = end;
            }
            return false;
        }
        // Both numeric compare as numbers; otherwise the texts compare naturally, e.g. SMALLER
        // "10" keeps the text "9".
        bool compare(const Scalar& s) {
            int order;
            if (numeric_ && s.isNumber) {
                order = s.number < number_ ? -1 : s.number > number_ ? 1 : 0;
            } else {
                order = naturalCompare(text(s), value_);
            }
            switch (type_) {
                case kSmaller:
                    return order < 0;
                case kSmallerEq:
                    return order <= 0;
                case kGreater:
                    return order > 0;
                // The default case is kGreaterEq, the only comparison left.
                default:
                    return order >= 0;
            }
        }

        uint32_t type_;
        bool nocase_;
        bool numeric_ = false;
        int64_t number_ = 0;
        std::string value_;
        std::string folded_, number_buffer_;
        // Borrowed for one passes call only; never owned.
        const std::string* known_ = nullptr;
    };

    const DaemonState& state_;
    const char* command_;
};

// The argument list of names (keys, grouping keys): every element a STRING.
bool names(const Value& list, std::vector<std::string>& out) {
    // Stops at the first non-STRING, with earlier names already in out.
    for (const Value& v : list.items) {
        if (!v.is(Type::String)) return false;
        out.push_back(v.text);
    }
    return true;
}

// A missing value becomes NONE, an integer INT64 and anything else a STRING.
Value valueOf(const MediaEntry& entry, const std::string& key) {
    Scalar s = preferredValue(entry, key);
    if (!s.present) return Value::none();
    return s.isNumber ? Value::int64(s.number) : Value::string(std::string(s.text));
}

}  // namespace

// "id" is answered from the entry itself; any other key takes the property whose source ranks
// best, e.g. a "server" value before a "plugin/id3v2" one, and no matching property gives an
// absent Scalar.
Scalar preferredValue(const MediaEntry& entry, const std::string& key) {
    if (key == "id") {
        Scalar id;
        id.present = id.isNumber = true;
        id.number = entry.id;
        return id;
    }
    const Property* best = nullptr;
    int bestRank = INT_MAX;
    for (const Property& p : entry.properties) {
        if (p.key != key) continue;
        int rank = sourceRank(p.source);
        if (rank < bestRank) {  // the first of equal rank wins
            best = &p;
            bestRank = rank;
        }
    }
    return best ? scalarOf(*best) : Scalar();
}

// On success only entries is filled, on failure only error and refusal; the ordered flag is not
// passed on.
Selection evaluateCollection(const DaemonState& state, const Value& coll, const char* command) {
    Evaluator evaluator(state, command);
    Result result;
    Selection selection;
    if (evaluator.run(coll, result)) {
        selection.entries = std::move(result.entries);
    } else {
        selection.error = evaluator.error;
        selection.refusal = evaluator.refusal;
    }
    return selection;
}

std::string queryInfos(const DaemonState& state, const Value& coll, int64_t start, int64_t length,
                       const Value& keys, const Value& groupBy, Value& reply,
                       std::string& refusal) {
    // A negative start or length is rejected with the invalid-type text before anything else.
    if (start < 0 || length < 0) return kInvalidType;
    std::vector<std::string> wanted, grouping;
    if (!names(keys, wanted) || !names(groupBy, grouping)) {
        refusal = "query_infos with a key that is not a STRING";
        return "Invalid fetch list";
    }
    // A page of a playlist (the playlist view's rows) reads only that page.
    const std::vector<int32_t>* playlist = nullptr;
    // The shortcut applies only to a plain REFERENCE without grouping into "Playlists" naming an
    // existing playlist; anything else goes through full evaluation. E.g. start 10, length 5 reads
    // only rows 10 to 14 of the playlist.
    if (grouping.empty() && coll.is(Type::Coll) && coll.collType == kReference &&
        coll.items.size() == 2 && coll.items[1].items.empty()) {
        const std::string* space = attribute(coll, "namespace");
        const std::string* name = attribute(coll, "reference");
        if (space && name && *space == "Playlists") playlist = state.playlistIds(*name);
    }
    if (playlist) {
        std::vector<Value> items;
        int64_t skipped = 0;
        for (int32_t id : *playlist) {
            const MediaEntry* entry = state.media(id);
            if (!entry) continue;  // left out as the daemon does, not counted
            // Only existing entries are skipped and counted, so start indexes the rows the reply
            // would have.
            if (skipped < start) {
                ++skipped;
                continue;
            }
            std::vector<DictEntry> entries;
            for (const std::string& key : wanted) entries.push_back({key, valueOf(*entry, key)});
            items.push_back(Value::dict(std::move(entries)));
            // Length 0 means all the remaining rows.
            if (length > 0 && static_cast<int64_t>(items.size()) == length) break;
        }
        reply = Value::list(std::move(items));
        return "";
    }
    Selection chosen = evaluateCollection(state, coll, "query_infos");
    if (!chosen.error.empty()) {
        refusal = chosen.refusal;
        return chosen.error;
    }
    // With grouping keys, one row per distinct combination of their values, in order of
    // first occurrence, holding the first entry's values; values compare exactly.
    std::vector<const MediaEntry*> rows;
    if (grouping.empty()) {
        rows = std::move(chosen.entries);
    } else {
        // Equal ranks are identical values (the NONE group is rank 0).
        std::vector<const std::vector<uint32_t>*> ranks;
        for (const std::string& g : grouping)
            ranks.push_back(&indexes().rank(indexes().field(state, {g})));
        const MediaEntry* base = state.allMedia().data();
        // With one key the rank itself indexes the seen flags; ranks run from 0 to the library
        // size, hence the extra slot.
        if (ranks.size() == 1) {
            std::vector<char> seen(state.allMedia().size() + 1, 0);
            for (const MediaEntry* entry : chosen.entries) {
                const uint32_t rank = (*ranks[0])[entry - base];
                if (!seen[rank]) {
                    seen[rank] = 1;
                    rows.push_back(entry);
                }
            }
        } else {
            // With several keys the signature is the raw bytes of each rank in turn, e.g. two keys
            // make an 8-byte string; signatures are equal only when every rank is.
            std::unordered_set<std::string> seen;
            std::string signature;
            for (const MediaEntry* entry : chosen.entries) {
                signature.clear();
                for (const std::vector<uint32_t>* rank : ranks)
                    signature.append(reinterpret_cast<const char*>(&(*rank)[entry - base]),
                                     sizeof(uint32_t));
                if (seen.insert(signature).second) rows.push_back(entry);
            }
        }
    }
    // Paging applies after grouping, so start and length count groups, not entries.
    const size_t first = std::min<size_t>(static_cast<size_t>(start), rows.size());
    const size_t last = length == 0
                            ? rows.size()
                            : std::min<size_t>(first + static_cast<size_t>(length), rows.size());
    std::vector<Value> items;
    items.reserve(last - first);
    for (size_t i = first; i < last; ++i) {
        std::vector<DictEntry> entries;
        entries.reserve(wanted.size());
        for (const std::string& key : wanted) entries.push_back({key, valueOf(*rows[i], key)});
        items.push_back(Value::dict(std::move(entries)));
    }
    reply = Value::list(std::move(items));
    return "";
}

std::string query(const DaemonState& state, const Value& coll, const Value& fetch, Value& reply,
                  std::string& refusal) {
    if (!fetch.is(Type::Dict)) return "A fetch specification must be a dict.";
    const Value* type = fetch.find("type");
    // Count is the fetch specification {"type": "count"} with no other key.
    const bool count =
        type && type->is(Type::String) && type->text == "count" && fetch.entries.size() == 1;
    // The ids in order: a cluster per position, each the first "id" of its entry.
    const Value idsOnly = Value::dict({{"type", Value::string("metadata")},
                                       {"get", Value::list({Value::string("id")})},
                                       {"aggregate", Value::string("first")}});
    const Value* by = fetch.find("cluster-by");
    const Value* data = fetch.find("data");
    // The id form needs exactly these three keys, and data must hold the same number of entries as
    // idsOnly, each equal to it by key, in any order.
    const bool ids =
        type && type->is(Type::String) && type->text == "cluster-list" && by &&
        by->is(Type::String) && by->text == "position" && data && data->is(Type::Dict) &&
        fetch.entries.size() == 3 && data->entries.size() == idsOnly.entries.size() &&
        std::all_of(idsOnly.entries.begin(), idsOnly.entries.end(), [&](const DictEntry& e) {
            const Value* v = data->find(e.key);
            return v && *v == e.value;
        });
    if (!count && !ids) {
        refusal = "query with a fetch specification the stand-in does not imitate: " +
                  xmmsipc::describe(fetch);
        return "Unknown fetch type.";
    }
    Selection chosen = evaluateCollection(state, coll, "query");
    if (!chosen.error.empty()) {
        refusal = chosen.refusal;
        return chosen.error;
    }
    if (count) {
        reply = Value::int64(static_cast<int64_t>(chosen.entries.size()));
    } else {
        std::vector<Value> items;
        items.reserve(chosen.entries.size());
        for (const MediaEntry* entry : chosen.entries) items.push_back(Value::int64(entry->id));
        reply = Value::list(std::move(items));
    }
    return "";
}

// Builds ranks for the sorted keys and folded texts for the searched keys ahead of time, so the
// first request that sorts or searches by them need not build them.
void prepareIndexes(const DaemonState& state, const std::vector<std::string>& sorted,
                    const std::vector<std::string>& searched) {
    for (const std::string& key : sorted) indexes().rank(indexes().field(state, {key}));
    for (const std::string& key : searched) indexes().folded(indexes().field(state, {key}));
}

// Compares runs of digits as numbers and the rest byte by byte, e.g. "track9" before "track10";
// "a01" and "a1" compare equal, leaving compareValues to break the tie by byte order.
int naturalCompare(std::string_view a, std::string_view b) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Up to the first difference both are the same; only a run of digits around it can
    // make the order other than byte order. Most comparisons end here.
    const size_t shorter = std::min(a.size(), b.size());
    size_t same = 0;
    while (same < shorter && a[same] == b[same]) ++same;
    // When the first difference is neither at a digit nor right after one, byte order decides.
    const bool nearDigits = (same < a.size() && digit(a[same])) ||
                            (same < b.size() && digit(b[same])) || (same > 0 && digit(a[same - 1]));
    if (!nearDigits) {
        if (same == shorter) return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
        return static_cast<unsigned char>(a[same]) < static_cast<unsigned char>(b[same]) ? -1 : 1;
    }
    // From the start of that run of digits, which both share.
    size_t i = same, j = same;
    while (i > 0 && digit(a[i - 1])) --i;
    // The prefix up to same is equal, so backing to the start of its digit run keeps both strings
    // aligned; j starts where i does.
    j = i;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t endA = i, endB = j;
            while (endA < a.size() && digit(a[endA])) ++endA;
            while (endB < b.size() && digit(b[endB])) ++endB;
            // Compare the runs as numbers without converting them: leading zeros aside,
            // the longer run is larger, then the first differing digit decides.
            size_t startA = i, startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            if (endA - startA != endB - startB) return endA - startA < endB - startB ? -1 : 1;
            int order = a.substr(startA, endA - startA).compare(b.substr(startB, endB - startB));
            if (order != 0) return order;
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
            ++i;
            ++j;
        }
    }
    // When one string runs out, the one with more left is larger; equal only when both end
    // together.
    const size_t restA = a.size() - i, restB = b.size() - j;
    return restA == restB ? 0 : restA < restB ? -1 : 1;
}

// Appends the folded text to out rather than replacing it.
void foldCase(std::string_view text, std::string& out) {
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            continue;
        }
        // Bytes that do not start a two-byte sequence, or a lead byte at the very end, are copied
        // unchanged; so three- and four-byte sequences pass through byte by byte.
        if (i + 1 >= text.size() || (c & 0xe0) != 0xc0) {
            out += static_cast<char>(c);
            continue;
        }
        // Two-byte letters with a lower-case partner of the same length: Latin-1,
        // Latin Extended-A, Greek and Cyrillic.
        unsigned code = ((c & 0x1fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3fu);
        // E.g. "É" is C3 89, code 0xC9, which becomes 0xE9 and is written as C3 A9; 0xD7 in that
        // range has no lower-case partner and is skipped.
        if ((code >= 0xc0 && code <= 0xde && code != 0xd7) || (code >= 0x391 && code <= 0x3ab) ||
            (code >= 0x410 && code <= 0x42f)) {
            code += 0x20;
        } else if (code >= 0x400 && code <= 0x40f) {
            // The first sixteen Cyrillic capitals have their lower-case letters 0x50 higher.
            code += 0x50;
        } else if (code >= 0x100 && code <= 0x17f && code != 0x130 && code != 0x131 &&
                   code != 0x138 && code != 0x149 && code != 0x17f) {
            // Pairs: even upper, odd lower, except between U+0139 and U+0148 and between
            // U+0179 and U+017E, where the upper case letter is the odd one.
            const bool shifted =
                (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17e);
            // E.g. U+0100 is even outside the shifted ranges and becomes U+0101; U+0139 is odd
            // inside one and becomes U+013A, while U+013A stays.
            if ((code % 2 == 0) != shifted) ++code;
        }
        // A pair decoding below 0x80 is copied as it was rather than re-encoded.
        if (code < 0x800 && code >= 0x80) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(c);
            out += text[i + 1];
        }
        ++i;
    }
}

// '*' matches any run of bytes and '?' exactly one byte; on a mismatch it backtracks only to the
// last '*', e.g. "a*c" against "abbc" retries the star until "c" lines up.
bool globMatch(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}
