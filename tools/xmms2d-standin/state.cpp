// The stand-in daemon's state model (see state.h).
#include "tools/xmms2d-standin/state.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "player/xmmsclient/ipc_url.h"

namespace {

const char* const kActiveAlias = "_active";
const char* const kBadPosition = "Can't set pos outside the current playlist!";
const char* const kBadPlaylist = "invalid playlist name";

// Natural order of file names: runs of digits compare by their number, so
// "track2" comes before "track10".
bool naturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool digitA = a[i] >= '0' && a[i] <= '9';
        bool digitB = b[j] >= '0' && b[j] <= '9';
        if (digitA && digitB) {
            size_t endA = i, endB = j;
            while (endA < a.size() && a[endA] >= '0' && a[endA] <= '9') ++endA;
            while (endB < b.size() && b[endB] >= '0' && b[endB] <= '9') ++endB;
            // Compare the runs as numbers without converting: skip leading zeros, then
            // the longer run is larger, then the first differing digit decides.
            size_t startA = i, startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            if (endA - startA != endB - startB) return endA - startA < endB - startB;
            int order = a.compare(startA, endA - startA, b, startB, endB - startB);
            if (order != 0) return order < 0;
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

// Collects every regular file below `dir`, depth first, names in natural order.
// Unreadable directories set `error` (the first one wins) and the walk goes on,
// as the daemon does. Directories already seen (through links) are not entered again.
void walkTree(const std::string& dir, std::vector<std::string>& files, std::string& error,
              std::set<std::pair<dev_t, ino_t>>& seen) {
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !seen.insert({info.st_dev, info.st_ino}).second) return;
    DIR* handle = opendir(dir.c_str());
    if (!handle) {
        if (error.empty()) error = std::strerror(errno);
        return;
    }
    std::vector<std::string> names;
    while (dirent* item = readdir(handle)) {
        std::string name = item->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(handle);
    std::sort(names.begin(), names.end(), naturalLess);
    for (const std::string& name : names) {
        std::string path = dir + "/" + name;
        if (stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            walkTree(path, files, error, seen);
        } else if (S_ISREG(info.st_mode)) {
            files.push_back(path);
        }
    }
}

}  // namespace

Property Property::makeText(std::string key, std::string source, std::string text) {
    Property p;
    p.key = std::move(key);
    p.source = std::move(source);
    p.text = std::move(text);
    return p;
}

Property Property::makeNumber(std::string key, std::string source, int64_t number) {
    Property p;
    p.key = std::move(key);
    p.source = std::move(source);
    p.isNumber = true;
    p.number = number;
    return p;
}

const Property* MediaEntry::findNumber(const std::string& key) const {
    for (const Property& p : properties)
        if (p.key == key && p.isNumber) return &p;
    return nullptr;
}

const Property* MediaEntry::findText(const std::string& key) const {
    for (const Property& p : properties)
        if (p.key == key && !p.isNumber) return &p;
    return nullptr;
}

DaemonState::DaemonState(Settings settings)
    : settings_(std::move(settings)), anchor_(Clock::now()) {}

int32_t DaemonState::addMedia(std::vector<Property> properties, int32_t id) {
    if (id == 0) id = media_.empty() ? 1 : media_.back().id + 1;
    if (id < 1 || media(id)) return 0;
    MediaEntry entry;
    entry.id = id;
    entry.properties = std::move(properties);
    auto place =
        std::lower_bound(media_.begin(), media_.end(), id,
                         [](const MediaEntry& e, int32_t wanted) { return e.id < wanted; });
    media_.insert(place, std::move(entry));
    return id;
}

bool DaemonState::addPlaylist(const std::string& name, std::vector<int32_t> ids) {
    if (findPlaylist(name)) return false;
    Playlist playlist;
    playlist.name = name;
    playlist.ids = std::move(ids);
    playlists_.push_back(std::move(playlist));
    return true;
}

const MediaEntry* DaemonState::media(int64_t id) const {
    auto place =
        std::lower_bound(media_.begin(), media_.end(), id,
                         [](const MediaEntry& e, int64_t wanted) { return e.id < wanted; });
    return place != media_.end() && place->id == id ? &*place : nullptr;
}

int32_t DaemonState::mediaForUrl(const std::string& url) {
    for (const MediaEntry& entry : media_) {
        const Property* known = entry.findText("url");
        if (known && known->text == url) return entry.id;
    }
    // Nothing examines the new file, so it carries only what the daemon itself knows.
    return addMedia(
        {Property::makeText("url", "server", url), Property::makeNumber("status", "server", 1)});
}

const Playlist* DaemonState::findPlaylist(const std::string& name) const {
    if (name == kActiveAlias) return playlists_.empty() ? nullptr : &playlists_[activeIndex_];
    for (const Playlist& playlist : playlists_)
        if (playlist.name == name) return &playlist;
    return nullptr;
}

Playlist* DaemonState::findPlaylist(const std::string& name) {
    return const_cast<Playlist*>(static_cast<const DaemonState*>(this)->findPlaylist(name));
}

// ---- playback clock

int64_t DaemonState::elapsedMs() const {
    if (status_ != Playing) return anchorMs_;
    auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - anchor_);
    return anchorMs_ + since.count();
}

void DaemonState::startTrack(int32_t id, Clock::time_point at) {
    currentId_ = id;
    anchorMs_ = 0;
    anchor_ = at;
    status_ = Playing;
    jumped_ = false;
    tickled_ = false;
}

bool DaemonState::nextEntry(int32_t& id) {
    Playlist* playlist = active();
    if (!playlist || playlist->ids.empty()) return false;
    int64_t size = static_cast<int64_t>(playlist->ids.size());
    int64_t position = jumped_ ? playlist->position : playlist->position + 1;
    if (settings_.repeatAll) position = ((position % size) + size) % size;
    if (position < 0 || position >= size) return false;
    playlist->position = position;
    id = playlist->ids[position];
    return true;
}

void DaemonState::advance() {
    while (status_ == Playing) {
        const MediaEntry* entry = media(currentId_);
        const Property* duration = entry ? entry->findNumber("duration") : nullptr;
        if (!duration || duration->number <= 0 || elapsedMs() < duration->number) return;
        // The track ended at this moment (at the latest when a seek took it past its end);
        // the next one starts from there.
        Clock::time_point ended =
            anchor_ + std::chrono::milliseconds(std::max<int64_t>(duration->number - anchorMs_, 0));
        int32_t id = 0;
        if (!nextEntry(id)) {
            status_ = Stopped;
            anchorMs_ = duration->number;
            return;
        }
        startTrack(id, ended);
    }
}

DaemonState::Status DaemonState::status() {
    advance();
    return status_;
}

void DaemonState::start() {
    advance();
    if (status_ == Paused && !tickled_) {
        anchor_ = Clock::now();
        status_ = Playing;
        return;
    }
    if (status_ == Playing) return;
    // From stop, or after a tickle while paused: the entry at the current position
    // starts from its beginning (the first entry when there is no position). An empty
    // playlist leaves playback stopped.
    Playlist* playlist = active();
    if (!playlist || playlist->ids.empty()) {
        status_ = Stopped;
        return;
    }
    if (playlist->position < 0 || playlist->position >= static_cast<int64_t>(playlist->ids.size()))
        playlist->position = 0;
    startTrack(playlist->ids[playlist->position], Clock::now());
}

void DaemonState::stop() {
    advance();
    anchorMs_ = elapsedMs();
    status_ = Stopped;
    tickled_ = false;
}

void DaemonState::pause() {
    advance();
    if (status_ != Playing) return;
    anchorMs_ = elapsedMs();
    status_ = Paused;
}

void DaemonState::tickle() {
    advance();
    if (status_ == Paused) {
        tickled_ = true;
    } else if (status_ == Playing) {
        // The decoder starts over from the playlist's current position.
        Playlist* playlist = active();
        if (playlist && playlist->position >= 0 &&
            playlist->position < static_cast<int64_t>(playlist->ids.size())) {
            startTrack(playlist->ids[playlist->position], Clock::now());
        } else {
            anchorMs_ = elapsedMs();
            status_ = Stopped;
        }
    }
}

int64_t DaemonState::playtime() {
    advance();
    return elapsedMs();
}

void DaemonState::seek(int64_t offset, int64_t whence) {
    advance();
    if (status_ == Stopped) return;
    int64_t target = whence == 1 ? elapsedMs() + offset : offset;
    anchorMs_ = std::max<int64_t>(target, 0);
    anchor_ = Clock::now();
    // A seek past the end ends the track, as the decoder would on reaching it.
    advance();
}

int32_t DaemonState::currentId() {
    advance();
    return currentId_;
}

std::string DaemonState::setVolume(const std::string& channel, int64_t volume) {
    if (!settings_.hasVolume) return "operation not supported";
    if (volume < 0 || volume > 100) return "volume out of range";
    for (VolumeChannel& known : settings_.channels) {
        if (known.name == channel) {
            known.volume = volume;
            return "";
        }
    }
    return "couldn't set volume";
}

std::string DaemonState::getVolume(std::vector<VolumeChannel>& out) const {
    if (!settings_.hasVolume) return "operation not supported";
    out = settings_.channels;
    return "";
}

// ---- playlists

std::string DaemonState::moveTo(int64_t position, int32_t& id) {
    Playlist* playlist = active();
    if (!playlist) return kBadPlaylist;
    int64_t size = static_cast<int64_t>(playlist->ids.size());
    if (settings_.repeatAll && size > 0) position = ((position % size) + size) % size;
    if (position < 0 || position >= size) return kBadPosition;
    playlist->position = position;
    jumped_ = true;
    id = playlist->ids[position];
    return "";
}

std::string DaemonState::setNextRel(int64_t offset, int32_t& id) {
    advance();  // counts from the entry a track end has moved on to
    const Playlist* playlist = active();
    return moveTo((playlist ? playlist->position : -1) + offset, id);
}

std::string DaemonState::setNext(int64_t position, int32_t& id) {
    advance();
    return moveTo(position, id);
}

std::string DaemonState::currentActive(std::string& name) const {
    const Playlist* playlist = findPlaylist(kActiveAlias);
    if (!playlist) return "no active playlist";
    name = playlist->name;
    return "";
}

std::string DaemonState::listEntries(const std::string& name, std::vector<int32_t>& ids) const {
    const Playlist* playlist = findPlaylist(name);
    if (!playlist) return kBadPlaylist;
    ids = playlist->ids;
    return "";
}

std::string DaemonState::currentPos(const std::string& name, std::string& realName,
                                    int64_t& position) {
    advance();
    const Playlist* playlist = findPlaylist(name);
    if (!playlist) return "no such playlist";
    realName = playlist->name;
    position = playlist->position;
    return "";
}

std::string DaemonState::clear(const std::string& name) {
    advance();
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return "no such playlist!";
    // Playback goes on: the playing track keeps playing and current_id still names it.
    playlist->ids.clear();
    playlist->position = -1;
    if (playlist == active()) jumped_ = false;
    return "";
}

std::string DaemonState::addUrl(const std::string& name, const std::string& url) {
    int32_t id = mediaForUrl(url);
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return kBadPlaylist;
    playlist->ids.push_back(id);
    return "";
}

std::string DaemonState::radd(const std::string& name, const std::string& url) {
    std::string path;
    const std::string scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) != 0 ||
        !xmmsipc::urlDecode(url.substr(scheme.size()), path) || path.empty() || path[0] != '/')
        return "Couldn't handle that URL";
    while (path.size() > 1 && path.back() == '/') path.pop_back();

    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);

    std::vector<std::string> files;
    std::string error;
    std::set<std::pair<dev_t, ino_t>> seen;
    walkTree(path, files, error, seen);
    std::vector<int32_t> ids;
    for (const std::string& file : files)
        ids.push_back(mediaForUrl(scheme + xmmsipc::urlEncode(file)));

    // The files are in the media library now, whatever the playlist name says.
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return kBadPlaylist;
    playlist->ids.insert(playlist->ids.end(), ids.begin(), ids.end());
    return error;
}
