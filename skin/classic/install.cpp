// Installing into and listing the skins folder.
#include "skin/classic/install.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Returns an empty string on success, or the path with the system's reason. The fwrite result is
// checked together with fclose, because buffered data may only fail to reach the file when it is
// closed.
std::string writeFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return path + ": " + std::strerror(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) return path + ": " + std::strerror(errno);
    return {};
}

}  // namespace

// The empty check comes first so that the later name[0] is always in range.
std::string badSkinName(const std::string& name) {
    if (name.empty()) return "a skin needs a name";
    if (name.find('/') != std::string::npos) return "skin name \"" + name + "\" holds a \"/\"";
    // A leading dot rules out ".", ".." and the hidden temporary directories that installSkin
    // creates and installedSkins skips.
    if (name[0] == '.') return "skin name \"" + name + "\" starts with \".\"";
    if (name.size() > 200) return "skin name longer than 200 bytes";
    return {};
}

std::string installSkin(const ConvertedSkin& skin, const std::string& folder,
                        const std::string& name) {
    if (std::string bad = badSkinName(name); !bad.empty()) return bad;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return folder + ": " + error.message();

    // mkdtemp replaces the XXXXXX in place, hence the writable data() buffer. The leading dot
    // keeps the directory out of installedSkins while it is incomplete.
    std::string temporary = folder + "/.import-XXXXXX";
    if (mkdtemp(temporary.data()) == nullptr) return folder + ": " + std::strerror(errno);
    std::string failure;
    // Every later step is guarded by failure.empty(), so the first error stops the import and is
    // the one reported.
    for (int i = 0; i < kSheetCount && failure.empty(); i++)
        failure = writeFile(temporary + "/" + kSheetFiles[i], skin.sheets[i]);
    if (failure.empty()) failure = writeFile(temporary + "/PLEDIT.TXT", skin.pledit);
    if (failure.empty() && !skin.eqMain.empty())
        failure = writeFile(temporary + "/EQMAIN.PNG", skin.eqMain);
    const std::string classic = temporary + "/" + kClassicFolder;
    // The classic folder is created even when the skin carries no classic sheets, so it exists in
    // every installed skin.
    if (failure.empty() && mkdir(classic.c_str(), 0755) != 0)
        failure = classic + ": " + std::strerror(errno);
    for (int i = 0; i < kClassicSheetCount && failure.empty(); i++)
        if (!skin.classicSheets[i].empty())
            failure = writeFile(classic + "/" + kClassicSheetFiles[i], skin.classicSheets[i]);
    // mkdtemp creates its directory with mode 0700. This widens it to 0755 so the installed skin
    // has the same permissions as the classic folder inside it.
    if (failure.empty() && chmod(temporary.c_str(), 0755) != 0)
        failure = temporary + ": " + std::strerror(errno);

    const std::string target = folder + "/" + name;
    // Renaming onto an existing, non-empty directory fails with ENOTEMPTY or EEXIST, and that is
    // the case the exchange handles.
    if (failure.empty() && std::rename(temporary.c_str(), target.c_str()) != 0) {
        // A skin of that name is installed: swap the two in one step; the
        // old one is then under the temporary name and goes with it below.
        const bool swapped =
            (errno == ENOTEMPTY || errno == EEXIST) &&
            renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0;
        if (!swapped) failure = target + ": " + std::strerror(errno);
    }
    // This removes the partial import after a failure, or the old skin after an exchange. After a
    // plain successful rename the temporary path no longer exists. Errors here are ignored and do
    // not change the result.
    std::filesystem::remove_all(temporary, error);
    return failure;
}

std::vector<std::string> installedSkins(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code, a missing or unreadable folder sets `error` and the loop runs zero
    // times, giving an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Dot names (imports in progress and hidden entries) and non-directories are skipped.
        // is_directory reports false on error rather than throwing.
        if (name[0] != '.' && entry.is_directory(error)) names.push_back(name);
    }
    // std::string comparison sorts the names bytewise, so upper case sorts before lower case.
    std::sort(names.begin(), names.end());
    return names;
}
