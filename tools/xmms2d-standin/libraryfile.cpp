// Reading the stand-in's library file (see libraryfile.h).
#include "tools/xmms2d-standin/libraryfile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "config/config.h"
#include "tools/xmms2d-standin/librarygen.h"
#include "tools/xmms2d-standin/options.h"

namespace {

const char* const kPlaylistsSection = "playlists";
const char* const kBindataSection = "bindata";

// Pictures for the bindata store: each value a file (relative to the library file's
// directory unless absolute), stored under the MD5 of its bytes.
bool readBindata(const Config::ConfigSection& section, const std::string& libraryPath,
                 DaemonState& state, std::string& problem) {
    // The kept slash makes relative names join cleanly, e.g. "lib/demo.ini" with "covers/a.png"
    // gives "lib/covers/a.png"; a library path without any slash gives an empty prefix, so
    // relative picture files are opened from the current directory.
    const size_t slash = libraryPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : libraryPath.substr(0, slash + 1);
    for (const Config::ConfigEntry& item : section.entries) {
        // Lines whose keyword is "-" are comments and name no file; the NAME of every other line
        // only appears in error messages.
        if (item.keyword == "-") continue;
        const std::string file =
            !item.value.empty() && item.value[0] == '/' ? item.value : dir + item.value;
        std::ifstream in(file, std::ios::binary);
        // The first unreadable file stops the whole load, and pictures added from earlier lines of
        // the section stay in the state.
        if (!in) {
            problem = item.keyword + ": cannot read " + file;
            return false;
        }
        // The whole file is read in binary mode into one string and handed to the state's bindata
        // store.
        state.addBindata(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return true;
}

// These properties are parsed and stored as integers, and every other key is stored as text, so a
// new numeric property must be added here to be checked.
bool isNumericKey(const std::string& key) {
    static const std::set<std::string> numeric = {
        "duration", "bitrate",     "samplerate", "channels",    "size",        "status",
        "tracknr",  "timesplayed", "added",      "laststarted", "compilation", "partofset"};
    return numeric.count(key) > 0;
}

// Gives the source of a keyword written without "@", e.g. "duration" gives "plugin/mad" and
// "title" gives "plugin/id3v2".
std::string defaultSource(const std::string& key) {
    if (key == "url" || key == "status") return "server";
    if (key == "duration" || key == "bitrate" || key == "samplerate" || key == "channels")
        return "plugin/mad";
    return "plugin/id3v2";
}

// Lets the unnamed section before the first header through when it holds nothing but comment
// lines.
bool onlyComments(const Config::ConfigSection& section) {
    for (const Config::ConfigEntry& item : section.entries)
        if (item.keyword != "-") return false;
    return true;
}

// Builds one media entry from its section; the same property may appear under several sources, so
// "title" and "title@client/xmms2-cli" become the pairs (title, plugin/id3v2) and (title,
// client/xmms2-cli), while a second plain "title" is rejected.
bool readEntry(const Config::ConfigSection& section, int32_t id, DaemonState& state,
               std::string& problem) {
    std::vector<Property> properties;
    std::set<std::pair<std::string, std::string>> seen;
    for (const Config::ConfigEntry& item : section.entries) {
        if (item.keyword == "-") continue;  // comment line
        // The key ends at the first "@", so "a@b@c" has key "a" and source "b@c"; "@x" and
        // "title@" fail the empty check below.
        size_t at = item.keyword.find('@');
        std::string key = item.keyword.substr(0, at);
        std::string source =
            at == std::string::npos ? defaultSource(key) : item.keyword.substr(at + 1);
        if (key.empty() || source.empty()) {
            problem = item.keyword + ": property and source must not be empty";
            return false;
        }
        if (key == "id") {
            problem = "id: the section name is the id";
            return false;
        }
        if (!seen.insert({key, source}).second) {
            problem = item.keyword + ": given twice";
            return false;
        }
        // Numeric values may use the full signed 64-bit range; "3.5" or "12 kbps" fail because
        // parseInteger needs the whole text to be an integer.
        if (isNumericKey(key)) {
            int64_t number = 0;
            if (!parseInteger(item.value, INT64_MIN, INT64_MAX, number)) {
                problem = item.keyword + ": not an integer: " + item.value;
                return false;
            }
            properties.push_back(Property::makeNumber(key, source, number));
        } else {
            properties.push_back(Property::makeText(key, source, item.value));
        }
    }
    // A returned id of 0 is treated as a clash with an id that an earlier section already took.
    if (state.addMedia(std::move(properties), id) == 0) {
        problem = "id given twice";
        return false;
    }
    return true;
}

// Runs only after every numbered section is loaded, because each listed id must already be in the
// library; playlists are added in file order.
bool readPlaylists(const Config::ConfigSection& section, DaemonState& state, std::string& problem) {
    int added = 0;
    for (const Config::ConfigEntry& item : section.entries) {
        if (item.keyword == "-") continue;
        // "_active" is refused as a playlist name here.
        if (item.keyword == "_active") {
            problem = "_active: not a playlist name";
            return false;
        }
        std::vector<int32_t> ids;
        // The reader drops empty values, so an empty playlist needs a word of its own.
        if (item.value != "empty") {
            for (const std::string& text : split(item.value, ',')) {
                int64_t id = 0;
                // Ids must lie from 1 to 2147483647 and already exist, so "1,,2" fails on its
                // empty middle part and "1,99" fails when no entry 99 was read.
                if (!parseInteger(text, 1, INT32_MAX, id) || !state.media(id)) {
                    problem = item.keyword + ": not a media library id: " + text;
                    return false;
                }
                ids.push_back(static_cast<int32_t>(id));
            }
        }
        // A false result is reported as a name given twice.
        if (!state.addPlaylist(item.keyword, ids)) {
            problem = item.keyword + ": given twice";
            return false;
        }
        ++added;
    }
    // A [playlists] section holding only comment lines counts as giving no playlist.
    if (added == 0) {
        problem = "no playlist given";
        return false;
    }
    return true;
}

}  // namespace

// Sections are handled in file order: pictures and entries at once, the [playlists] section only
// after the loop, so playlists may name entries from later sections.
bool loadLibrary(const std::string& path, DaemonState& state, std::string& error) {
    Config file("");
    if (!file.readFile(path)) {
        error = path + ": cannot be read";
        return false;
    }
    std::vector<int32_t> ids;
    const Config::ConfigSection* playlists = nullptr;
    for (const Config::ConfigSection& section : file.getSections()) {
        std::string problem;
        int64_t id = 0;
        if (section.name == kPlaylistsSection) {
            playlists = &section;  // read once every entry is known
            continue;
        }
        if (section.name == kBindataSection) {
            if (readBindata(section, path, state, problem)) continue;
            error = path + ": [" + section.name + "] " + problem;
            return false;
        }
        if (section.name.empty() && onlyComments(section)) continue;  // the file's opening comments
        // "0", "-5" and "abc" are rejected here, as is any section name other than the two special
        // ones.
        if (!parseInteger(section.name, 1, INT32_MAX, id)) {
            problem = "the section name must be a media library id from 1 to 2147483647";
        } else if (readEntry(section, static_cast<int32_t>(id), state, problem)) {
            ids.push_back(static_cast<int32_t>(id));
            continue;
        }
        error = path + ": [" + section.name + "] " + problem;
        return false;
    }
    std::string problem;
    if (!playlists) {
        // Without a [playlists] section, "Default" lists the entries in section order, so sections
        // [3] then [1] give Default = 3,1.
        state.addPlaylist("Default", ids);
    } else if (!readPlaylists(*playlists, state, problem)) {
        error = path + ": [" + kPlaylistsSection + "] " + problem;
        return false;
    }
    return true;
}

// Entry n of the count is always generatedTrack(n); the state picks each media id, and the ids are
// appended to "_active" in order. A count of 0 adds nothing.
void generateLibrary(DaemonState& state, int64_t count) {
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(count));
    for (int64_t n = 0; n < count; ++n) {
        const GeneratedTrack t = generatedTrack(n);
        std::vector<Property> properties = {
            Property::makeText("url", "server", t.url),
            Property::makeText("title", "plugin/id3v2", t.title),
            Property::makeNumber("duration", "plugin/mad", t.duration),
            Property::makeNumber("bitrate", "plugin/mad", 192000),
            Property::makeNumber("samplerate", "plugin/mad", 44100),
        };
        // Optional tags are added only when present, so loose entries carry just url, title and
        // the audio numbers.
        if (!t.artist.empty())
            properties.push_back(Property::makeText("artist", "plugin/id3v2", t.artist));
        if (!t.album.empty())
            properties.push_back(Property::makeText("album", "plugin/id3v2", t.album));
        if (t.tracknr > 0)
            properties.push_back(Property::makeNumber("tracknr", "plugin/id3v2", t.tracknr));
        // Only compilations get "compilation" = 1 and an album artist.
        if (t.compilation) {
            properties.push_back(Property::makeNumber("compilation", "plugin/id3v2", 1));
            properties.push_back(Property::makeText("album_artist", "plugin/id3v2", t.albumArtist));
        }
        ids.push_back(state.addMedia(std::move(properties)));
    }
    state.extendPlaylist("_active", ids);
}
