// Values of the XMMS2 IPC protocol (version 24) and their wire encoding.
//
// Usage:
//   xmmsipc::Value v = xmmsipc::Value::list({Value::int64(24), Value::string("me")});
//   std::string bytes = xmmsipc::encode(v);          // tagged value, big-endian
//   xmmsipc::Value back; size_t used = 0;
//   if (!xmmsipc::decode(bytes, back, &used)) { /* back is an Error naming the fault */ }
//
// A Value is a plain tree: `type` says which of the other fields carry the content.
// Decoding is bounded: it never reads past the given bytes, never nests deeper than
// kMaxDepth, refuses counts the remaining bytes could not hold and allocates only for
// elements that actually decode, so any input (truncated, malformed, hostile) ends in
// a value or an error, with memory in proportion to its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xmmsipc {

// Type tags as they travel on the wire. 8 (bit buffer) is never sent.
enum class Type : uint32_t {
    None = 0,
    Error = 1,
    Int64 = 2,
    String = 3,
    Coll = 4,
    Bin = 5,
    List = 6,
    Dict = 7,
    Float = 9,
};

// Collection types the remote control sends.
constexpr uint32_t kCollReference = 0;  // names a saved collection, e.g. a playlist
constexpr uint32_t kCollOrder = 14;     // its one operand in an order given by attributes
constexpr uint32_t kCollIdList = 17;

// Deeper nesting than this is refused by the decoder (real replies nest 3 levels).
constexpr int kMaxDepth = 32;

struct DictEntry;

struct Value {
    Type type = Type::None;
    int64_t integer = 0;             // Int64
    std::string text;                // String and Error text; raw bytes of a Bin
    double real = 0;                 // Float
    Type restriction = Type::None;   // List: element type, None = mixed (every element tagged)
    std::vector<Value> items;        // List: elements. Coll: exactly two Lists, ids and operands
    std::vector<DictEntry> entries;  // Dict: entries in wire order. Coll: attributes
    uint32_t collType = 0;           // Coll

    static Value none();
    static Value error(std::string message);
    static Value int64(int64_t v);
    static Value string(std::string s);
    static Value bin(std::string bytes);
    static Value floating(double v);
    // Elements of a restricted list must all have the restriction's type.
    static Value list(std::vector<Value> elements, Type restriction = Type::None);
    static Value dict(std::vector<DictEntry> entries);
    // `ids` and `operands` must be List values.
    static Value coll(uint32_t collType, std::vector<DictEntry> attributes, Value ids,
                      Value operands);
    // The empty id-list collection that clears a playlist.
    static Value emptyIdList();
    // The playlist's entries in random order: an order collection ("type" = "random")
    // over a reference to the playlist, what a replace shuffles with.
    static Value randomOrderOf(const std::string& playlist);

    bool is(Type t) const { return type == t; }
    // Dict lookup; when a key appears twice the later entry wins. Null when absent or not a Dict.
    const Value* find(std::string_view key) const;
};

struct DictEntry {
    std::string key;
    Value value;
};

bool operator==(const Value& a, const Value& b);
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }
bool operator==(const DictEntry& a, const DictEntry& b);

// Big-endian 32-bit words, the unit of every header field, tag, length and count.
void putU32(std::string& out, uint32_t v);
// Reads the word at `at`; `in` must hold its four bytes.
uint32_t getU32(std::string_view in, size_t at);

// Appends the tagged encoding of `v` to `out`.
void encodeTo(const Value& v, std::string& out);
std::string encode(const Value& v);

// Decodes one tagged value from the front of `in`. On success returns true, sets
// `out` and, when given, `*used` to the bytes consumed (trailing bytes are left
// alone). On failure returns false and sets `out` to an Error value naming the fault.
//
// `strict` makes strings and dict keys also fail unless they carry exactly one
// terminating zero byte, at the end, and are valid UTF-8 (what a careful daemon
// checks). Lenient decoding reads a null string (length 0) as empty and stops at
// the first zero byte, like the reference decoders.
bool decode(std::string_view in, Value& out, size_t* used = nullptr, bool strict = false);

// Readable one-line rendering for logs and test failures, e.g. [24, "me"] or {"left": 60}.
std::string describe(const Value& v);

}  // namespace xmmsipc
