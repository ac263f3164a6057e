// Reading a classic skin archive (.wsz, a zip file) held in memory, with the
// checks an archive from anywhere needs before anything of it is used.
//
//   ArchiveRead read = readSkinArchive(bytes, {"main.bmp", "pledit.txt"});
//   if (!read.error.empty()) ...         // the whole archive is refused
//   read.files["main.bmp"].bytes         // present only when the archive has it
//
// Files are matched by their last name component in any case, at the top or
// inside one folder, with "/" or "\" as separator (Windows tools write
// both); of several matches the last in archive order wins, as extracting
// the archive on Windows would leave it. Stateless; any thread.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Far above any real skin (the largest known archive unpacks to 2.9 MB, its
// largest entry to 655 KB, at up to 30 : 1), far below harm.
inline constexpr size_t kMaxArchiveBytes = 32u << 20;
inline constexpr long kMaxArchiveEntries = 1024;
inline constexpr size_t kMaxEntryBytes = 8u << 20;
inline constexpr size_t kMaxUnpackedBytes = 64u << 20;

struct ArchiveEntry {
    std::string name;   // as the archive spells it, folder included
    std::string bytes;  // unpacked content
    std::string error;  // why it could not be unpacked (damaged, encrypted); empty if it was
};

struct ArchiveRead {
    std::map<std::string, ArchiveEntry> files;  // by wanted (lower-case) name
    std::string error;                          // empty unless the archive is refused
};

// Reads the entries named in `wanted` (lower case). Refuses the whole
// archive, with a one-line reason, when it is not a zip archive, holds more
// than kMaxArchiveEntries entries, any entry name that is absolute or has a
// ".." component, any symbolic link, any entry that unpacks (by its header or
// in fact) to more than kMaxEntryBytes, or more than kMaxUnpackedBytes in
// all. An entry that is merely damaged is returned with its error set.
ArchiveRead readSkinArchive(std::string_view data, const std::vector<std::string>& wanted);
