// Skin directories: the built-in default skin's files, the skins folder and
// the resolution of a skin choice.
#include "skin/skinfiles.h"

#include <sys/stat.h>

#include <cstdlib>

#include "skin/builtinskin.h"

// Scans the compiled table for an exact name match, first match winning; any other name gives an
// empty view, which loadBuiltinSheet still passes on to fmemopen.
std::string_view builtinSkinFile(std::string_view name) {
    for (size_t i = 0; i < builtinSkinFileCount; i++) {
        if (name == builtinSkinFiles[i].name)
            return {reinterpret_cast<const char*>(builtinSkinFiles[i].data),
                    builtinSkinFiles[i].size};
    }
    return {};
}

std::string skinsFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is an absolute path; an empty or relative value falls
    // through to HOME.
    if (data != nullptr && data[0] == '/') return std::string(data) + "/brelko/skins";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/brelko/skins";
    // With neither variable usable, the empty result makes resolveSkinDir skip this folder.
    return {};
}

namespace {

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string installedSkinsFolder() { return BRELKO_SKINS_DIR; }

std::string resolveSkinDir(const std::string& choice, const std::string& installed) {
    // A choice with any slash, such as "./myskin", is returned as it is, without checking that it
    // exists.
    if (choice.find('/') != std::string::npos) return choice;
    const std::string local = "res/" + choice;
    if (isDirectory(local)) return local;
    // The user's skins folder is tried before the installed one, so a user's skin overrides an
    // installed skin of the same name.
    for (const std::string& folder : {skinsFolder(), installed})
        if (!folder.empty() && isDirectory(folder + "/" + choice)) return folder + "/" + choice;
    return local;
}
