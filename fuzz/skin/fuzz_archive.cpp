// libFuzzer target for the skin archive reader and the converter behind it:
// the archive is read from memory with the checks for hostile entries, and
// whatever sheets it yields are rewritten for our layout, as brelko-skin
// import does before it writes anything.
#include <cstdint>
#include <string_view>

#include "skin/classic/archive.h"
#include "skin/classic/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> wanted = classicSkinFiles();
    const ArchiveRead read =
        readSkinArchive(std::string_view(reinterpret_cast<const char*>(data), size), wanted);
    if (read.error.empty()) convertClassicSkin(read.files);
    return 0;
}
