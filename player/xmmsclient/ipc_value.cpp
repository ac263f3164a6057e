// Wire encoding and bounded decoding of XMMS2 IPC values; see ipc_value.h.
#include "player/xmmsclient/ipc_value.h"

#include <cmath>
#include <cstdio>

namespace xmmsipc {

Value Value::none() { return Value{}; }

Value Value::error(std::string message) {
    Value v;
    v.type = Type::Error;
    v.text = std::move(message);
    return v;
}

Value Value::int64(int64_t i) {
    Value v;
    v.type = Type::Int64;
    v.integer = i;
    return v;
}

Value Value::string(std::string s) {
    Value v;
    v.type = Type::String;
    v.text = std::move(s);
    return v;
}

Value Value::bin(std::string bytes) {
    Value v;
    v.type = Type::Bin;
    v.text = std::move(bytes);
    return v;
}

Value Value::floating(double d) {
    Value v;
    v.type = Type::Float;
    v.real = d;
    return v;
}

Value Value::list(std::vector<Value> elements, Type restriction) {
    Value v;
    v.type = Type::List;
    v.restriction = restriction;
    v.items = std::move(elements);
    return v;
}

Value Value::dict(std::vector<DictEntry> entries) {
    Value v;
    v.type = Type::Dict;
    v.entries = std::move(entries);
    return v;
}

// Attributes go in entries, and the ids and operands become items[0] and items[1], the layout
// encodeBody and the decoder both use.
Value Value::coll(uint32_t collType, std::vector<DictEntry> attributes, Value ids, Value operands) {
    Value v;
    v.type = Type::Coll;
    v.collType = collType;
    v.entries = std::move(attributes);
    v.items.push_back(std::move(ids));
    v.items.push_back(std::move(operands));
    return v;
}

Value Value::emptyIdList() {
    return coll(kCollIdList, {}, list({}, Type::Int64), list({}, Type::Coll));
}

// Builds an order collection of type "random" whose single operand is a reference to the named
// playlist in the "Playlists" namespace.
Value Value::randomOrderOf(const std::string& playlist) {
    Value reference =
        coll(kCollReference, {{"namespace", string("Playlists")}, {"reference", string(playlist)}},
             list({}, Type::Int64), list({}, Type::Coll));
    return coll(kCollOrder, {{"type", string("random")}}, list({}, Type::Int64),
                list({std::move(reference)}, Type::Coll));
}

// The scan does not stop at a match, so with duplicate keys the last entry wins. A non-dict value
// or a missing key gives null.
const Value* Value::find(std::string_view key) const {
    if (type != Type::Dict) return nullptr;
    const Value* found = nullptr;
    for (const DictEntry& e : entries)
        if (e.key == key) found = &e.value;
    return found;
}

bool operator==(const DictEntry& a, const DictEntry& b) {
    return a.key == b.key && a.value == b.value;
}

// Compares deeply by type. Floats use ==, so a NaN never equals itself, and two lists must also
// share their restriction.
bool operator==(const Value& a, const Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case Type::None:
            return true;
        case Type::Error:
        case Type::String:
        case Type::Bin:
            return a.text == b.text;
        case Type::Int64:
            return a.integer == b.integer;
        case Type::Float:
            return a.real == b.real;
        case Type::List:
            return a.restriction == b.restriction && a.items == b.items;
        case Type::Dict:
            return a.entries == b.entries;
        case Type::Coll:
            return a.collType == b.collType && a.entries == b.entries && a.items == b.items;
    }
    return false;
}

// ---- encoding ----

void putU32(std::string& out, uint32_t v) {
    // Big-endian: 0x01020304 is appended as the bytes 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

uint32_t getU32(std::string_view in, size_t at) {
    uint32_t v = 0;
    // Reads four bytes from `at` in the same order; the caller must make sure they exist.
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(in[at + k]);
    return v;
}

namespace {

// Two's complement through uint64_t, high word first, so -1 becomes eight 0xff bytes.
void putI64(std::string& out, int64_t v) {
    const uint64_t u = static_cast<uint64_t>(v);
    putU32(out, static_cast<uint32_t>(u >> 32));
    putU32(out, static_cast<uint32_t>(u));
}

// Example: "ab" is written as length 3, then 'a', 'b', 0.
void putText(std::string& out, const std::string& s) {  // length counts the zero byte we add
    putU32(out, static_cast<uint32_t>(s.size() + 1));
    out += s;
    out.push_back('\0');
}

void encodeBody(const Value& v, std::string& out);

// Writes the restriction and the count. With restriction None each element gets its own tag;
// otherwise only bodies are written, and the decoder reads each one as the restriction's type.
void encodeListBody(const Value& v, std::string& out) {
    putU32(out, static_cast<uint32_t>(v.restriction));
    putU32(out, static_cast<uint32_t>(v.items.size()));
    for (const Value& item : v.items) {
        if (v.restriction == Type::None)
            encodeTo(item, out);
        else
            encodeBody(item, out);
    }
}

// The count comes first, then for each entry the key as zero-terminated text and the value with
// its tag.
void encodeDictBody(const std::vector<DictEntry>& entries, std::string& out) {
    putU32(out, static_cast<uint32_t>(entries.size()));
    for (const DictEntry& e : entries) {
        putText(out, e.key);
        encodeTo(e.value, out);
    }
}

void encodeBody(const Value& v, std::string& out) {
    switch (v.type) {
        case Type::None:
            break;
        case Type::Error:
        case Type::String:
            putText(out, v.text);
            break;
        case Type::Int64:
            putI64(out, v.integer);
            break;
        case Type::Bin:
            putU32(out, static_cast<uint32_t>(v.text.size()));
            out += v.text;
            break;
        case Type::Float: {
            int exponent = 0;
            // frexp splits the value into a mantissa of magnitude in [0.5, 1) and a power of two.
            // NaN and infinities go out as mantissa 0 with exponent 0, which decodes as 0.
            double mantissa = std::isfinite(v.real) ? std::frexp(v.real, &exponent) : 0.0;
            // The mantissa is scaled to a signed 32-bit fraction. 1.0 becomes 0.5 * 2147483647,
            // truncated to 1073741823, with exponent 1; -1.0 becomes exactly -1073741824.
            const double scale = mantissa < 0 ? 2147483648.0 : 2147483647.0;
            putU32(out, static_cast<uint32_t>(static_cast<int32_t>(mantissa * scale)));
            putU32(out, static_cast<uint32_t>(static_cast<int32_t>(exponent)));
            break;
        }
        case Type::List:
            encodeListBody(v, out);
            break;
        case Type::Dict:
            encodeDictBody(v.entries, out);
            break;
        case Type::Coll: {
            putU32(out, v.collType);
            encodeDictBody(v.entries, out);
            // Stands in for a missing ids or operands item, so the wire form still carries both
            // lists.
            static const Value kEmpty = Value::list({});
            encodeListBody(v.items.size() > 0 ? v.items[0] : kEmpty, out);
            encodeListBody(v.items.size() > 1 ? v.items[1] : kEmpty, out);
            break;
        }
    }
}

}  // namespace

void encodeTo(const Value& v, std::string& out) {
    // A tagged value is its type number as a u32 followed by the body.
    putU32(out, static_cast<uint32_t>(v.type));
    encodeBody(v, out);
}

std::string encode(const Value& v) {
    std::string out;
    encodeTo(v, out);
    return out;
}

// ---- decoding ----

namespace {

// Decodes each sequence. The lead byte fixes 1 to 3 continuation bytes, each of which must match
// 10xxxxxx. The code point must not be overlong, a surrogate or above U+10FFFF; e.g. C0 80 decodes
// to 0, below the two-byte minimum 0x80, and is refused.
bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The whole sequence must fit, and its last byte is at index i + extra.
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

// Smallest number of bytes one element of each kind can occupy; used to refuse
// counts that the remaining input could not possibly hold before reserving memory.
size_t minBodySize(Type t) {
    // Int64 and Float take 8 bytes, and a list body needs at least its restriction and count. A
    // collection needs at least 4 + 4 + 8 + 8: type, dict count and two empty list bodies. The
    // rest start with one length or count word.
    switch (t) {
        case Type::None:
            return 0;
        case Type::Int64:
        case Type::Float:
        case Type::List:
            return 8;
        case Type::Coll:
            return 24;
        default:
            return 4;
    }
}

// Accepts tags 0 through 9 except 8; any other tag stops decoding before a body is read.
bool knownType(uint32_t tag) { return tag <= 9 && tag != 8; }

// Decodes recursively with a cursor over the input, checks the remaining size before every read,
// and records only the first problem.
class Reader {
public:
    Reader(std::string_view in, bool strict) : in_(in), strict_(strict) {}

    bool value(Value& out, int depth) {
        uint32_t tag;
        if (!u32(tag, "type tag")) return false;
        if (!knownType(tag)) return fail("unknown type tag " + std::to_string(tag));
        return body(static_cast<Type>(tag), out, depth);
    }

    size_t position() const { return pos_; }
    const std::string& problem() const { return problem_; }

private:
    bool fail(std::string why) {
        // Only the first failure is kept, because every caller up the recursion also returns
        // false. The offset is where reading had got to.
        if (problem_.empty()) problem_ = std::move(why) + " at byte " + std::to_string(pos_);
        return false;
    }

    size_t remaining() const { return in_.size() - pos_; }

    bool u32(uint32_t& v, const char* what) {
        if (remaining() < 4) return fail(std::string("truncated ") + what);
        v = getU32(in_, pos_);
        pos_ += 4;
        // Tags, lengths, counts, restrictions and collection types all pass through here, and each
        // must be below 2^31. pos_ has already moved past the word.
        if (v >= 0x80000000u) return fail(std::string("oversized ") + what);
        return true;
    }

    bool text(std::string& out, const char* what) {
        uint32_t len;
        if (!u32(len, what)) return false;
        if (len > remaining()) return fail(std::string("truncated ") + what);
        std::string_view raw = in_.substr(pos_, len);
        pos_ += len;
        // In strict mode the text must end in exactly one zero, hold no other zero and be valid
        // UTF-8. Otherwise it is cut at its first zero, if any, and any bytes are accepted.
        if (strict_) {
            if (len == 0 || raw.back() != '\0')
                return fail(std::string(what) + " without terminating zero");
            raw.remove_suffix(1);
            if (raw.find('\0') != std::string_view::npos)
                return fail(std::string(what) + " with embedded zero");
            if (!validUtf8(raw)) return fail(std::string(what) + " not UTF-8");
        } else {
            raw = raw.substr(0, raw.find('\0'));
        }
        out.assign(raw.data(), raw.size());
        return true;
    }

    bool count(uint32_t& n, size_t perItem, const char* what) {
        if (!u32(n, what)) return false;
        // Refuses a count the remaining bytes can't hold before any element is built: with 40
        // bytes left and 8 per item, at most 5 pass.
        if (perItem > 0 && n > remaining() / perItem)
            return fail(std::string("impossible ") + what);
        return true;
    }

    bool listBody(Value& out, int depth) {
        uint32_t restriction;
        if (!u32(restriction, "list restriction")) return false;
        if (!knownType(restriction))
            return fail("unknown list restriction " + std::to_string(restriction));
        const Type r = static_cast<Type>(restriction);
        uint32_t n;
        // A mixed element carries at least its tag.
        if (!count(n, r == Type::None ? 4 : minBodySize(r), "list count")) return false;
        out.type = Type::List;
        out.restriction = r;
        // Grown as elements decode, not sized by the count: nested lists that each claim
        // the rest of the input would otherwise reserve it once per level.
        for (uint32_t k = 0; k < n; ++k) {
            Value& item = out.items.emplace_back();
            // Mixed elements carry a tag; restricted ones are bare bodies of type r.
            if (!(r == Type::None ? value(item, depth + 1) : body(r, item, depth + 1)))
                return false;
        }
        return true;
    }

    bool dictBody(std::vector<DictEntry>& entries, int depth) {
        uint32_t n;
        // Each entry needs at least a key length word and a value tag, hence 8.
        if (!count(n, 8, "dict count")) return false;
        for (uint32_t k = 0; k < n; ++k) {  // grown as entries decode, like a list
            DictEntry& e = entries.emplace_back();
            if (!text(e.key, "dict key") || !value(e.value, depth + 1)) return false;
        }
        return true;
    }

    bool body(Type t, Value& out, int depth) {
        // Each nested list, dict or element adds one to depth, which bounds the recursion however
        // deeply the input nests.
        if (depth > kMaxDepth) return fail("nesting too deep");
        // Reset so that a reused slot keeps nothing from its earlier content.
        out = Value{};
        out.type = t;
        switch (t) {
            case Type::None:
                return true;
            case Type::Error:
                return text(out.text, "error");
            case Type::String:
                return text(out.text, "string");
            case Type::Int64: {
                if (remaining() < 8) return fail("truncated integer");
                out.integer =
                    static_cast<int64_t>(uint64_t{getU32(in_, pos_)} << 32 | getU32(in_, pos_ + 4));
                pos_ += 8;
                return true;
            }
            case Type::Bin: {
                uint32_t len;
                if (!u32(len, "binary length")) return false;
                // Binary data has no terminator and no UTF-8 check; its length is exact.
                if (len > remaining()) return fail("truncated binary");
                out.text.assign(in_.data() + pos_, len);
                pos_ += len;
                return true;
            }
            case Type::Float: {
                if (remaining() < 8) return fail("truncated float");
                const int32_t mantissa = static_cast<int32_t>(getU32(in_, pos_));
                const int32_t rawExponent = static_cast<int32_t>(getU32(in_, pos_ + 4));
                pos_ += 8;
                const double scale = mantissa < 0 ? 2147483648.0 : 2147483647.0;
                // Exponents beyond what a double holds would only make ldexp overflow.
                const int exponent = rawExponent > 2000    ? 2000
                                     : rawExponent < -2000 ? -2000
                                                           : rawExponent;
                // Undoes the encoder's scaling: mantissa 1073741823 with exponent 1 gives about
                // 0.9999999995, not exactly 1.0.
                out.real = std::ldexp(mantissa / scale, exponent);
                return true;
            }
            case Type::List:
                return listBody(out, depth);
            case Type::Dict:
                return dictBody(out.entries, depth);
            case Type::Coll: {
                // A collection is its type, the attribute dict and then the ids and operands lists
                // without tags, all decoded at the collection's own depth.
                if (!u32(out.collType, "collection type") || !dictBody(out.entries, depth))
                    return false;
                out.items.resize(2);
                return listBody(out.items[0], depth) && listBody(out.items[1], depth);
            }
        }
        return fail("unknown type");
    }

    std::string_view in_;
    bool strict_;
    size_t pos_ = 0;
    std::string problem_;
};

}  // namespace

// On success it stores the value and, when `used` is given, the bytes consumed; any trailing bytes
// are left for the caller to judge. On failure `out` becomes an Error value holding the first
// problem, and `used` is left unchanged.
bool decode(std::string_view in, Value& out, size_t* used, bool strict) {
    Reader reader(in, strict);
    Value v;
    if (!reader.value(v, 0)) {
        out = Value::error(reader.problem());
        return false;
    }
    out = std::move(v);
    if (used) *used = reader.position();
    return true;
}

// ---- description ----

namespace {

// Escapes quotes and backslashes, and shows control bytes and DEL as \xNN, so a tab becomes \x09.
// Bytes from 0x80 up pass through unchanged.
void quote(const std::string& s, std::string& out) {
    out.push_back('"');
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

// Builds a readable text form, separate from the wire encoding; e.g. a list of 1 and "a" reads [1,
// "a"].
void describeTo(const Value& v, std::string& out) {
    switch (v.type) {
        case Type::None:
            out += "none";
            break;
        case Type::Error:
            out += "error ";
            quote(v.text, out);
            break;
        case Type::Int64:
            out += std::to_string(v.integer);
            break;
        case Type::String:
            quote(v.text, out);
            break;
        case Type::Bin:
            // Only the size of binary data is shown, never its contents.
            out += "bin(" + std::to_string(v.text.size()) + " bytes)";
            break;
        case Type::Float: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", v.real);
            out += buf;
            break;
        }
        case Type::List:
            out.push_back('[');
            for (size_t i = 0; i < v.items.size(); ++i) {
                if (i) out += ", ";
                describeTo(v.items[i], out);
            }
            out.push_back(']');
            break;
        case Type::Coll:
            // Prints the collection's type, falls through to the dict code for its attributes and
            // then appends its two lists, so type 1 with nothing in it reads coll(1){}[][].
            out += "coll(" + std::to_string(v.collType) + ")";
            [[fallthrough]];
        case Type::Dict:
            out.push_back('{');
            for (size_t i = 0; i < v.entries.size(); ++i) {
                if (i) out += ", ";
                quote(v.entries[i].key, out);
                out += ": ";
                describeTo(v.entries[i].value, out);
            }
            out.push_back('}');
            if (v.type == Type::Coll)
                for (const Value& part : v.items) describeTo(part, out);
            break;
    }
}

}  // namespace

std::string describe(const Value& v) {
    std::string out;
    describeTo(v, out);
    return out;
}

}  // namespace xmmsipc
