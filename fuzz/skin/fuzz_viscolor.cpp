// libFuzzer target for the VISCOLOR.TXT reader: the file comes from skins
// anyone may have made, in many hand-written forms. Whatever it reads, the
// normalised file the importer writes from it must read back the same.
#include <cstdint>
#include <string_view>

#include "skin/viscolor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const VisColors& defaults = builtinVisColors();
    const VisColors read =
        parseVisColors(std::string_view(reinterpret_cast<const char*>(data), size), defaults);
    if (parseVisColors(formatVisColors(read), defaults) != read) __builtin_trap();
    return 0;
}
