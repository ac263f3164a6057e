// Skin archives over libzip, read from a memory buffer.
#include "skin/classic/archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name's components, split at "/" and "\"; empty ones dropped.
std::vector<std::string> components(const std::string& name) {
    // Empty components are dropped: "a//b" gives a and b, and "skin/" gives skin alone.
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Why an entry name could reach outside the folder it is unpacked in.
std::string unsafeName(const std::string& name) {
    // A drive letter such as "C:" counts as absolute.
    const bool drive =
        name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    if (name.empty()) return "has no name";
    if (name[0] == '/' || name[0] == '\\' || drive) return "has an absolute name";
    const std::vector<std::string> parts = components(name);
    // Only a whole ".." component is refused; "a..b" passes.
    if (std::find(parts.begin(), parts.end(), "..") != parts.end()) return "climbs out with \"..\"";
    return {};
}

bool isSymlink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // For Unix-made entries, the upper 16 bits of the external attributes hold the file mode.
    // Attributes that cannot be read count as no link.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Unpacks one entry, trusting no size the archive states: reading stops as
// soon as more than `limit` bytes arrive. Sets `bomb` when that happens.
void unpack(zip_t* archive, zip_uint64_t index, size_t limit, ArchiveEntry& entry, bool& bomb) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) {
        entry.error = zip_strerror(archive);
        return;
    }
    char buffer[65536];
    zip_int64_t got;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
        // Checked before appending, so `bytes` never grows past `limit`.
        if (entry.bytes.size() + size_t(got) > limit) {
            bomb = true;
            break;
        }
        entry.bytes.append(buffer, size_t(got));
    }
    if (got < 0) entry.error = zip_file_strerror(file);
    // After an overflow or a read error the caller gets no partial content.
    if (bomb || got < 0) entry.bytes.clear();
    zip_fclose(file);
}

}  // namespace

ArchiveRead readSkinArchive(std::string_view data, const std::vector<std::string>& wanted) {
    ArchiveRead result;
    // A refused result never carries files, even those already unpacked.
    auto refuse = [&result](const std::string& reason) {
        result.files.clear();
        result.error = reason;
        return result;
    };
    if (data.size() > kMaxArchiveBytes) return refuse("archive larger than 32 MB");

    zip_error_t error;
    zip_error_init(&error);
    // With freep 0, libzip does not free `data`; the caller's buffer must outlive the archive,
    // which is discarded before returning.
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        const std::string reason =
            std::string("not a zip archive (") + zip_error_strerror(&error) + ")";
        // The source was not taken over by an archive, so it is freed here.
        zip_source_free(source);
        zip_error_fini(&error);
        return refuse(reason);
    }
    zip_error_fini(&error);

    // A count of -1 (error) simply skips the loop.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::string reason;
    // A non-empty reason stops both loops and refuses the archive.
    if (count > kMaxArchiveEntries) reason = "more than 1024 entries";
    std::map<std::string, std::pair<zip_uint64_t, std::string>> picked;  // base -> index, name
    size_t declared = 0;
    for (zip_int64_t i = 0; i < count && reason.empty(); i++) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || stat.name == nullptr) {
            reason = "damaged entry list";
            break;
        }
        const std::string name = stat.name;
        // An unknown size counts as 0 here; unpack enforces the real limit.
        const zip_uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        std::string why = unsafeName(name);
        if (why.empty() && isSymlink(archive, zip_uint64_t(i))) why = "is a symbolic link";
        if (why.empty() && size > kMaxEntryBytes)
            why = "unpacks to " + std::to_string(size) + " bytes, over 8 MB";
        if (!why.empty()) {
            reason = "entry \"" + name + "\" " + why;
            break;
        }
        // Every entry's stated size counts toward the total, wanted or not.
        declared += size;
        if (declared > kMaxUnpackedBytes) {
            reason = "entries unpack to more than 64 MB";
            break;
        }
        const std::vector<std::string> parts = components(name);
        // unsafeName already refused empty names, so back() is valid. A non-folder name here has
        // at least one component.
        const bool isFolder = name.back() == '/' || name.back() == '\\';
        // Only entries at the top or one folder deep can match.
        if (!isFolder && parts.size() <= 2) {
            const std::string base = lowerCase(parts.back());
            // A later entry with the same base name replaces an earlier one, so the last wins.
            if (std::find(wanted.begin(), wanted.end(), base) != wanted.end())
                picked[base] = {zip_uint64_t(i), name};
        }
    }

    size_t unpacked = 0;
    // Entries are unpacked in the map's order, which is alphabetical by base name.
    for (const auto& [base, pick] : picked) {
        if (!reason.empty()) break;
        ArchiveEntry& entry = result.files[base];
        entry.name = pick.second;
        bool bomb = false;
        // The limit is the smaller of the per-entry cap and what remains of the total: after 60
        // MB, at most 4 MB.
        unpack(archive, pick.first, std::min(kMaxEntryBytes, kMaxUnpackedBytes - unpacked), entry,
               bomb);
        unpacked += entry.bytes.size();
        if (bomb) reason = "entry \"" + entry.name + "\" unpacks to more than its limit";
    }
    // The archive was opened read-only; discarding writes nothing back.
    zip_discard(archive);
    if (!reason.empty()) return refuse(reason);
    return result;
}
