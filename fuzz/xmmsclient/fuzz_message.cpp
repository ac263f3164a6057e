// libFuzzer target for the message decoder: any byte stream is cut into frames
// (fed in two pieces to exercise reassembly), every payload is decoded leniently
// and strictly, and every value that decodes must survive re-encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "player/xmmsclient/ipc_message.h"

namespace {

bool holdsFloat(const xmmsipc::Value& v) {
    if (v.is(xmmsipc::Type::Float)) return true;
    for (const xmmsipc::Value& item : v.items)
        if (holdsFloat(item)) return true;
    for (const xmmsipc::DictEntry& e : v.entries)
        if (holdsFloat(e.value)) return true;
    return false;
}

void checkPayload(std::string_view payload, bool strict) {
    xmmsipc::Value v;
    const bool ok = xmmsipc::decodePayload(payload, v, strict);
    if (!ok && (!v.is(xmmsipc::Type::Error) || v.text.empty()))
        std::abort();  // failures must say why
    // Floats lose precision by design; everything else must round-trip exactly.
    if (!ok || holdsFloat(v)) return;
    const std::string again = xmmsipc::encode(v);
    xmmsipc::Value back;
    if (!xmmsipc::decodePayload(again, back, strict) || back != v) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const size_t split = size > 0 ? data[0] % (size + 1) : 0;
    xmmsipc::FrameReader reader(1u << 16);
    reader.append(bytes, split);
    xmmsipc::Frame frame;
    for (int piece = 0; piece < 2; ++piece) {
        while (reader.next(frame) == xmmsipc::FrameReader::Status::Frame) {
            if (frame.payload.size() != frame.header.length) std::abort();
            checkPayload(frame.payload, false);
            checkPayload(frame.payload, true);
        }
        if (piece == 0) reader.append(bytes + split, size - split);
    }
    // The input as a bare value too, so payload-only inputs are explored directly.
    checkPayload(std::string_view(bytes, size), false);
    return 0;
}
