// The stand-in daemon's state model (see state.h).
#include "tools/xmms2d-standin/state.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <set>
#include <utility>

#include "player/xmmsclient/ipc_message.h"
#include "player/xmmsclient/ipc_url.h"

namespace {

// Playlist names given to findPlaylist resolve through this alias to the playlist at activeIndex_
// instead of being matched by name.
const char* const kActiveAlias = "_active";
const char* const kBadPosition = "Can't set pos outside the current playlist!";
const char* const kBadPlaylist = "invalid playlist name";
const char* const kRepeatAll = "playlist.repeat_all";
const char* const kRepeatOne = "playlist.repeat_one";
// The collection-change type passed to reportCollection ahead of each playlist edit; reportChange
// pairs it with a playlist UPDATE.
const int64_t kCollectionUpdate = 1;

namespace change = xmmsipc::playlistChange;

// Natural order of file names: runs of digits compare by their number, so
// "track2" comes before "track10".
bool naturalLess(const std::string& a, const std::string& b) {
    // Separate indexes for each string, because a digit run can have a different length in each.
    // For example, "a01b" against "a1c" reaches 'b' and 'c' at i=3 and j=2.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool digitA = a[i] >= '0' && a[i] <= '9';
        bool digitB = b[j] >= '0' && b[j] <= '9';
        if (digitA && digitB) {
            // The whole digit run is taken on each side before comparing, so "track10" is read as
            // 10 and not as 1 followed by 0.
            size_t endA = i, endB = j;
            while (endA < a.size() && a[endA] >= '0' && a[endA] <= '9') ++endA;
            while (endB < b.size() && b[endB] >= '0' && b[endB] <= '9') ++endB;
            // Compare the runs as numbers without converting: skip leading zeros, then
            // the longer run is larger, then the first differing digit decides.
            size_t startA = i, startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            // After leading zeros are dropped, a longer run is a larger number. For "track2"
            // against "track10" the runs are 1 and 2 digits long, so the result is true at once.
            if (endA - startA != endB - startB) return endA - startA < endB - startB;
            // The runs have equal length here, so comparing them as characters matches comparing
            // them as numbers.
            int order = a.compare(startA, endA - startA, b, startB, endB - startB);
            if (order != 0) return order < 0;
            // Runs that are equal as numbers, such as "01" and "1", are passed over, and the
            // comparison goes on after them.
            i = endA;
            j = endB;
        } else {
            // Characters other than digits compare as unsigned bytes, so bytes above 127 sort
            // after ASCII instead of before it.
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    // Once one string is used up, the one with fewer characters left comes first. Strings that
    // differ only in leading zeros, such as "a01" and "a1", are neither less than the other.
    return a.size() - i < b.size() - j;
}

// Collects every regular file below `dir`, depth first, names in natural order.
// Unreadable directories set `error` (the first one wins) and the walk goes on,
// as the daemon does. Directories already seen (through links) are not entered again.
void walkTree(const std::string& dir, std::vector<std::string>& files, std::string& error,
              std::set<std::pair<dev_t, ino_t>>& seen) {
    struct stat info;
    // stat follows links, so a link back to an ancestor yields a device/inode pair already in
    // `seen` and is skipped. This also ends any cycle. A path that cannot be stat'ed is skipped
    // without an error.
    if (stat(dir.c_str(), &info) != 0 || !seen.insert({info.st_dev, info.st_ino}).second) return;
    DIR* handle = opendir(dir.c_str());
    if (!handle) {
        // Only the first failure is kept. Later unreadable directories are skipped without
        // changing the text.
        if (error.empty()) error = std::strerror(errno);
        return;
    }
    std::vector<std::string> names;
    while (dirent* item = readdir(handle)) {
        std::string name = item->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(handle);
    // Names are sorted before recursing, so files come out depth first with each directory's
    // entries in natural order.
    std::sort(names.begin(), names.end(), naturalLess);
    for (const std::string& name : names) {
        std::string path = dir + "/" + name;
        // Entries that vanish or cannot be stat'ed are skipped. Entries that are neither
        // directories nor regular files (fifos, sockets) are left out below.
        if (stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            walkTree(path, files, error, seen);
        } else if (S_ISREG(info.st_mode)) {
            files.push_back(path);
        }
    }
}

}  // namespace

// Builds a text-valued property. isNumber stays false, so findText finds it and findNumber does
// not.
Property Property::makeText(std::string key, std::string source, std::string text) {
    Property p;
    p.key = std::move(key);
    p.source = std::move(source);
    p.text = std::move(text);
    return p;
}

// Builds a numeric property. findNumber matches it only through the isNumber flag, and its text
// stays empty.
Property Property::makeNumber(std::string key, std::string source, int64_t number) {
    Property p;
    p.key = std::move(key);
    p.source = std::move(source);
    p.isNumber = true;
    p.number = number;
    return p;
}

// A linear scan that returns the first numeric property with this key. A text property of the same
// key from another source is passed over.
const Property* MediaEntry::findNumber(const std::string& key) const {
    for (const Property& p : properties)
        if (p.key == key && p.isNumber) return &p;
    return nullptr;
}

// The text counterpart of findNumber. The "url" lookups in mediaForUrl rely on it.
const Property* MediaEntry::findText(const std::string& key) const {
    for (const Property& p : properties)
        if (p.key == key && !p.isNumber) return &p;
    return nullptr;
}

// Configuration starts with the two repeat keys. Only repeat_all takes its starting value from
// Settings, and repeat_one always starts at "0".
DaemonState::DaemonState(Settings settings)
    : settings_(std::move(settings)),
      anchor_(Clock::now()),
      config_{{kRepeatAll, settings_.repeatAll ? "1" : "0"}, {kRepeatOne, "0"}} {
    // Effect keys go into the same map, so configValue, setConfigValue and configFault find them
    // like any other key.
    addEffectKeys(config_);
}

int32_t DaemonState::addMedia(std::vector<Property> properties, int32_t id) {
    // media_ is kept in id order, so the last entry holds the largest id. With ids 1, 2 and 7
    // present, the next free id is 8.
    if (id == 0) id = media_.empty() ? 1 : media_.back().id + 1;
    // Rejects ids below 1 and ids already present. Callers read 0 as failure.
    if (id < 1 || media(id)) return 0;
    MediaEntry entry;
    entry.id = id;
    entry.properties = std::move(properties);
    // Inserting at the lower bound keeps media_ sorted, which the binary search in media() depends
    // on.
    auto place =
        std::lower_bound(media_.begin(), media_.end(), id,
                         [](const MediaEntry& e, int32_t wanted) { return e.id < wanted; });
    media_.insert(place, std::move(entry));
    // Every successful add bumps the version, so indexes built over allMedia() know they must be
    // rebuilt.
    ++mediaVersion_;
    return id;
}

bool DaemonState::addPlaylist(const std::string& name, std::vector<int32_t> ids) {
    // findPlaylist resolves "_active", so once any playlist exists that alias counts as a taken
    // name. activeIndex_ starts at 0, so the first playlist added is the active one.
    if (findPlaylist(name)) return false;
    Playlist playlist;
    playlist.name = name;
    playlist.ids = std::move(ids);
    playlists_.push_back(std::move(playlist));
    return true;
}

// Appends the ids without checking them against the library and records no Change, for use while
// the initial state is built.
bool DaemonState::extendPlaylist(const std::string& name, const std::vector<int32_t>& ids) {
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return false;
    playlist->ids.insert(playlist->ids.end(), ids.begin(), ids.end());
    return true;
}

// A binary search over the id-sorted library. It takes int64_t so ids from requests can be looked
// up without narrowing.
const MediaEntry* DaemonState::media(int64_t id) const {
    auto place =
        std::lower_bound(media_.begin(), media_.end(), id,
                         [](const MediaEntry& e, int64_t wanted) { return e.id < wanted; });
    return place != media_.end() && place->id == id ? &*place : nullptr;
}

// Finds an existing entry by its exact "url" text, scanning the whole library, so the same URL
// always maps to one id.
int32_t DaemonState::mediaForUrl(const std::string& url) {
    for (const MediaEntry& entry : media_) {
        const Property* known = entry.findText("url");
        if (known && known->text == url) return entry.id;
    }
    // Nothing examines the new file, so it carries only what the daemon itself knows; the
    // daemon's examination ends in an entry-changed broadcast all the same.
    int32_t id = addMedia(
        {Property::makeText("url", "server", url), Property::makeNumber("status", "server", 1)});
    // MediaAdded goes out before the reply. MediaChanged is flagged afterReply, mimicking the
    // daemon examining the file in the background.
    Change added;
    added.kind = Change::MediaAdded;
    added.id = id;
    changes_.push_back(std::move(added));
    Change examined;
    examined.kind = Change::MediaChanged;
    examined.id = id;
    examined.afterReply = true;
    changes_.push_back(std::move(examined));
    return id;
}

// Each playlist edit records three Changes: a collection change, a playlist UPDATE, and then the
// edit itself with whichever of id, position and newPosition it uses.
void DaemonState::reportChange(const Playlist& playlist, int64_t type, std::optional<int64_t> id,
                               std::optional<int64_t> position,
                               std::optional<int64_t> newPosition) {
    // The daemon reports every change of a playlist's entries as a change of the saved
    // collection first, and echoes that back as an UPDATE.
    reportCollection(kCollectionUpdate, playlist.name);
    Change update;
    update.name = playlist.name;
    update.type = change::kUpdate;
    // Pushed as a copy, because `update` is reused and modified for the second message.
    changes_.push_back(update);
    update.type = type;
    update.id = id;
    update.position = position;
    update.newPosition = newPosition;
    changes_.push_back(std::move(update));
}

void DaemonState::reportCollection(int64_t type, const std::string& name,
                                   const std::string& newName) {
    Change changed;
    changed.kind = Change::CollectionChanged;
    changed.type = type;
    changed.name = name;
    // The namespace of the changed collection. Playlists are reported as collections in this
    // namespace.
    changed.value = "Playlists";
    changed.newName = newName;
    changes_.push_back(std::move(changed));
}

// The connection number travels in `id`. The kind tells whether it came or went.
void DaemonState::reportClient(int64_t connection, bool connected) {
    Change client;
    client.kind = connected ? Change::ClientConnected : Change::ClientDisconnected;
    client.id = connection;
    changes_.push_back(std::move(client));
}

const std::vector<int32_t>* DaemonState::playlistIds(const std::string& name) const {
    const Playlist* playlist = findPlaylist(name);
    return playlist ? &playlist->ids : nullptr;
}

// Reports the playlist's position as it is now, including -1 when it has none.
void DaemonState::reportPosition(const Playlist& playlist) {
    Change moved;
    moved.kind = Change::CurrentPosition;
    moved.name = playlist.name;
    moved.position = playlist.position;
    changes_.push_back(std::move(moved));
}

// Hands over all queued Changes, oldest first, and leaves the queue empty for the next request.
std::vector<Change> DaemonState::takeChanges() { return std::exchange(changes_, {}); }

const Playlist* DaemonState::findPlaylist(const std::string& name) const {
    // The alias is null only when no playlist exists. Otherwise it is the playlist at
    // activeIndex_.
    if (name == kActiveAlias) return playlists_.empty() ? nullptr : &playlists_[activeIndex_];
    for (const Playlist& playlist : playlists_)
        if (playlist.name == name) return &playlist;
    return nullptr;
}

Playlist* DaemonState::findPlaylist(const std::string& name) {
    // The non-const overload delegates to the const one, so the lookup, alias included, lives in
    // one place.
    return const_cast<Playlist*>(static_cast<const DaemonState*>(this)->findPlaylist(name));
}

// ---- playback clock

int64_t DaemonState::elapsedMs() const {
    // Outside Playing the time is frozen at anchorMs_. Pause, stop and seek all update anchorMs_
    // before changing status.
    if (status_ != Playing) return anchorMs_;
    auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - anchor_);
    return anchorMs_ + since.count();
}

// `at` may lie in the past when advance starts a track at the moment the previous one ended. Play
// time then already counts from that end.
void DaemonState::startTrack(int32_t id, Clock::time_point at) {
    currentId_ = id;
    // Takes a snapshot of the equalizer configuration for this track. setConfigValue and
    // configFault judge effect writes against it while playing.
    equalizer_ = equalizerTrack(config_);
    anchorMs_ = 0;
    anchor_ = at;
    status_ = Playing;
    // A fresh track clears the pending jump and tickle. Both flags apply to one hand-over only.
    jumped_ = false;
    tickled_ = false;
}

// Picks the entry after the current one, or the jumped-to entry itself, and moves the position
// there. Returns false when the playlist runs out.
bool DaemonState::nextEntry(int32_t& id) {
    Playlist* playlist = active();
    if (!playlist || playlist->ids.empty()) return false;
    int64_t size = static_cast<int64_t>(playlist->ids.size());
    // After set_next, the stored position already names the next entry, so it is used without
    // stepping.
    int64_t position = jumped_ ? playlist->position : playlist->position + 1;
    // A playlist loaded without a current position plays from its first entry.
    if (jumped_ && position < 0) position = 0;
    // Wraps in both directions. For example, size 3 with position 2 steps to 3, which wraps to 0.
    // Without repeat_all, 3 is out of range and playback ends.
    if (configOn(kRepeatAll)) position = ((position % size) + size) % size;
    if (position < 0 || position >= size) return false;
    // A position report is recorded only when the index actually changed, as with repeat_all on a
    // one-entry playlist.
    const bool moved = position != playlist->position;
    playlist->position = position;
    if (moved) reportPosition(*playlist);
    id = playlist->ids[position];
    return true;
}

void DaemonState::advance() {
    // Loops because a long gap since the last query can span several short tracks. Each iteration
    // ends at most one track.
    while (status_ == Playing) {
        const MediaEntry* entry = media(currentId_);
        const Property* duration = entry ? entry->findNumber("duration") : nullptr;
        // Tracks with no numeric duration, or a duration of zero or less, never end by themselves.
        if (!duration || duration->number <= 0 || elapsedMs() < duration->number) return;
        // The track ended at this moment (at the latest when a seek took it past its end);
        // the next one starts from there.
        Clock::time_point ended =
            anchor_ + std::chrono::milliseconds(std::max<int64_t>(duration->number - anchorMs_, 0));
        int32_t id = currentId_;
        // Repeat-one replays the track, unless a jump chose what comes next.
        if ((jumped_ || !configOn(kRepeatOne)) && !nextEntry(id)) {
            status_ = Stopped;
            // The play time stays at the track's length once playback stops at the end of the
            // playlist.
            anchorMs_ = duration->number;
            // Past the last entry the position goes back to the first, for the next start.
            Playlist* playlist = active();
            if (playlist && !playlist->ids.empty()) {
                playlist->position = 0;
                reportPosition(*playlist);
            }
            return;
        }
        // The next track is anchored at the old track's end, so the overshoot already counts as
        // its play time.
        startTrack(id, ended);
    }
}

// Lets the server move playback on when trackEnd's time comes, without issuing a query.
void DaemonState::catchUp() { advance(); }

// Computed the same way as `ended` in advance. This is a prediction and changes no state.
std::optional<std::chrono::steady_clock::time_point> DaemonState::trackEnd() const {
    const MediaEntry* entry = status_ == Playing ? media(currentId_) : nullptr;
    const Property* duration = entry ? entry->findNumber("duration") : nullptr;
    if (!duration || duration->number <= 0) return std::nullopt;
    // After a seek past the end this lies in the past. advance ends such tracks before returning.
    return anchor_ + std::chrono::milliseconds(duration->number - anchorMs_);
}

// Every public query first brings the clock up to date, so the status reflects tracks that have
// ended since.
DaemonState::Status DaemonState::status() {
    advance();
    return status_;
}

void DaemonState::start() {
    advance();
    // A plain resume keeps the elapsed time and only re-anchors the clock at now.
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
    // A position of -1 or a stale out-of-range one falls back to the first entry, and that move is
    // reported.
    if (playlist->position < 0 ||
        playlist->position >= static_cast<int64_t>(playlist->ids.size())) {
        playlist->position = 0;
        reportPosition(*playlist);
    }
    startTrack(playlist->ids[playlist->position], Clock::now());
}

void DaemonState::stop() {
    advance();
    // Freezes the play time at the point of stopping. A later start restarts the track from zero
    // through startTrack.
    anchorMs_ = elapsedMs();
    status_ = Stopped;
    tickled_ = false;
}

void DaemonState::pause() {
    advance();
    // Pausing while stopped or already paused does nothing, so anchorMs_ is not overwritten.
    if (status_ != Playing) return;
    anchorMs_ = elapsedMs();
    status_ = Paused;
}

void DaemonState::tickle() {
    advance();
    if (status_ == Paused) {
        // While paused, only a flag is set. The restart happens when start resumes playback.
        tickled_ = true;
    } else if (status_ == Playing) {
        // The decoder starts over from the playlist's current position.
        Playlist* playlist = active();
        if (playlist && playlist->position >= 0 &&
            playlist->position < static_cast<int64_t>(playlist->ids.size())) {
            startTrack(playlist->ids[playlist->position], Clock::now());
        } else {
            // When there is no valid current entry, playback stops with its time frozen.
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
    // whence 1 is relative to the current play time. Any other value is an absolute position in
    // milliseconds. Negative targets are clamped to 0.
    int64_t target = whence == 1 ? elapsedMs() + offset : offset;
    anchorMs_ = std::max<int64_t>(target, 0);
    // Re-anchoring at now also serves a paused track, because elapsedMs ignores anchor_ until
    // playback resumes.
    anchor_ = Clock::now();
    // A seek past the end ends the track, as the decoder would on reaching it.
    advance();
}

int32_t DaemonState::currentId() {
    advance();
    return currentId_;
}

std::string DaemonState::setVolume(const std::string& channel, int64_t volume) {
    // The empty string is success. Unknown channels and out-of-range values are refused with the
    // texts below, and nothing changes.
    if (!settings_.hasVolume) return "operation not supported";
    if (volume < 0 || volume > 100) return "volume out of range";
    // Channel names match exactly. The first channel with the name is set.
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
    // Copies every channel in the order given by Settings.
    out = settings_.channels;
    return "";
}

// ---- playlists

std::string DaemonState::moveTo(int64_t position, int32_t& id) {
    Playlist* playlist = active();
    if (!playlist) return kBadPlaylist;
    // Only positions inside the active playlist are accepted, so an empty playlist refuses every
    // position.
    if (position < 0 || position >= static_cast<int64_t>(playlist->ids.size())) return kBadPosition;
    playlist->position = position;
    // The jump makes the next track end play this entry instead of the one after it. startTrack
    // clears the flag.
    jumped_ = true;
    id = playlist->ids[position];
    reportPosition(*playlist);  // even when it stays where it was
    return "";
}

std::string DaemonState::setNextRel(int64_t offset, int32_t& id) {
    advance();  // counts from the entry a track end has moved on to
    const Playlist* playlist = active();
    // Without an active playlist the base is -1. moveTo then refuses with kBadPlaylist whatever
    // the offset is.
    int64_t position = (playlist ? playlist->position : -1) + offset;
    // Only relative jumps wrap around with repeat-all, absolute ones do not.
    const int64_t size = playlist ? static_cast<int64_t>(playlist->ids.size()) : 0;
    // Example: size 4, position 3 and offset 2 give 5, which wraps to 1. Position 0 with offset -1
    // gives -1, which wraps to 3.
    if (configOn(kRepeatAll) && size > 0) position = ((position % size) + size) % size;
    return moveTo(position, id);
}

std::string DaemonState::setNext(int64_t position, int32_t& id) {
    advance();
    return moveTo(position, id);
}

// Goes through the alias and reports the playlist's real name.
std::string DaemonState::currentActive(std::string& name) const {
    const Playlist* playlist = findPlaylist(kActiveAlias);
    if (!playlist) return "no active playlist";
    name = playlist->name;
    return "";
}

std::string DaemonState::listEntries(const std::string& name, std::vector<int32_t>& ids) const {
    const Playlist* playlist = findPlaylist(name);
    if (!playlist) return kBadPlaylist;
    // Copies the whole id list. "_active" gives the active playlist's entries.
    ids = playlist->ids;
    return "";
}

std::string DaemonState::currentPos(const std::string& name, std::string& realName,
                                    int64_t& position) {
    // Brings the clock up to date first, so a track that has ended shows up as the new position.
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
    // Clearing the active playlist also drops a pending jump, since its target is gone.
    if (playlist == active()) jumped_ = false;
    reportChange(*playlist, change::kReplace);
    reportPosition(*playlist);
    return "";
}

std::string DaemonState::addUrl(const std::string& name, const std::string& url) {
    // The media entry and its Changes are recorded before the name is checked, so an unknown
    // playlist still leaves the new entry behind.
    int32_t id = mediaForUrl(url);
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return kBadPlaylist;
    appendEntry(*playlist, id);
    return "";
}

void DaemonState::appendEntry(Playlist& playlist, int32_t id) {
    playlist.ids.push_back(id);
    // Reports ADD with the index just appended, which is the new size minus one.
    reportChange(playlist, change::kAdd, id, static_cast<int64_t>(playlist.ids.size()) - 1);
}

std::string DaemonState::radd(const std::string& name, const std::string& url) {
    std::string path;
    const std::string scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) != 0 ||
        !xmmsipc::urlDecode(url.substr(scheme.size()), path) || path.empty() || path[0] != '/')
        return "Couldn't handle that URL";
    while (path.size() > 1 && path.back() == '/') path.pop_back();

    struct stat info;
    // Failures of the starting directory return the system's error text, and nothing is added.
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);

    std::vector<std::string> files;
    std::string error;
    std::set<std::pair<dev_t, ino_t>> seen;
    walkTree(path, files, error, seen);
    std::vector<int32_t> ids;
    // Each file is re-encoded into a URL, so a file already in the library is found by mediaForUrl
    // and not added twice.
    for (const std::string& file : files)
        ids.push_back(mediaForUrl(scheme + xmmsipc::urlEncode(file)));

    // The files are in the media library now, whatever the playlist name says.
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return kBadPlaylist;
    for (int32_t id : ids) appendEntry(*playlist, id);  // one message each, as the daemon does
    // Entries are added even when part of the tree was unreadable. The request then still gets the
    // first walk error.
    return error;
}

std::string DaemonState::removeEntry(const std::string& name, int64_t position) {
    advance();
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return kBadPlaylist;
    // Positions past the end are refused here. Negative ones are refused by the request layer
    // before this call.
    if (position >= static_cast<int64_t>(playlist->ids.size())) return "Entry was not in list!";
    playlist->ids.erase(playlist->ids.begin() + position);
    reportChange(*playlist, change::kRemove, std::nullopt, position);
    int64_t& current = playlist->position;
    // Only removals at or before the current entry shift it. For example, current 3 with position
    // 1 removed becomes 2. Removing index 0 while current is 0 keeps 0.
    if (current >= 0 && position <= current) {
        // Removing the entry a jump chose leaves the one that followed it to come next.
        if (position == current && playlist == active()) jumped_ = false;
        current = std::max<int64_t>(current - 1, 0);
        reportPosition(*playlist);
    }
    return "";
}

std::string DaemonState::moveEntry(const std::string& name, int64_t from, int64_t to) {
    advance();
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return kBadPlaylist;
    const int64_t size = static_cast<int64_t>(playlist->ids.size());
    if (to >= size) return "Cannot move entry outside playlist";
    if (from >= size) return "Entry was not in list!";
    // Erasing and then inserting at `to` lets `to` range over the same indexes as `from`.
    const int32_t id = playlist->ids[from];
    playlist->ids.erase(playlist->ids.begin() + from);
    playlist->ids.insert(playlist->ids.begin() + to, id);
    // The position follows the entry it pointed at.
    int64_t& current = playlist->position;
    // Example: in [A,B,C,D] with current 2 (C), moving from 0 to 3 gives [B,C,D,A], and current
    // drops to 1, still on C.
    if (current == from) {
        current = to;
    } else if (current >= 0 && from < current && to >= current) {
        --current;
    } else if (current >= 0 && from > current && to <= current) {
        ++current;
    }
    // MOVE carries the moved id and both indexes. The position is reported even when it did not
    // change.
    reportChange(*playlist, change::kMove, id, from, to);
    reportPosition(*playlist);
    return "";
}

std::string DaemonState::shuffle(const std::string& name, int64_t action) {
    advance();
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return "no such playlist!";
    const size_t size = playlist->ids.size();
    std::vector<size_t> order(size);
    std::iota(order.begin(), order.end(), 0);
    // order[k] is the old index of the entry that ends up at k.
    std::shuffle(order.begin(), order.end(), random_);
    // The daemon reads the current entry at the position's index, and index -1 is the
    // last entry to it: without a position, the last entry counts as the current one.
    std::optional<size_t> current;
    // Forget-position leaves no current entry, and the position becomes -1 below.
    if (size > 0 && action != xmmsipc::kReplaceForgetPosition)
        current = playlist->position >= 0 && playlist->position < static_cast<int64_t>(size)
                      ? static_cast<size_t>(playlist->position)
                      : size - 1;
    if (current && action == xmmsipc::kReplaceCurrentToFront) {
        auto at = std::find(order.begin(), order.end(), *current);
        // Rotating the prefix that ends with the current index puts it first and keeps the others
        // in their shuffled order. For example, {2,0,1} with current 1 becomes {1,2,0}.
        std::rotate(order.begin(), at, at + 1);
    }
    std::vector<int32_t> ids;
    for (size_t from : order) ids.push_back(playlist->ids[from]);
    playlist->ids = std::move(ids);
    playlist->position =
        current ? std::find(order.begin(), order.end(), *current) - order.begin() : -1;
    if (playlist == active()) jumped_ = false;
    std::optional<int64_t> currentId;
    // REPLACE carries the id of the entry treated as current, when there is one.
    if (current) currentId = playlist->ids[playlist->position];
    reportChange(*playlist, change::kReplace, currentId);
    reportPosition(*playlist);
    return "";
}

bool DaemonState::samePlaylist(const std::string& a, const std::string& b) const {
    const Playlist* first = findPlaylist(a);
    // The alias counts, so "_active" and the active playlist's real name compare equal. Unknown
    // names never do.
    return first && first == findPlaylist(b);
}

// ---- configuration

bool DaemonState::configOn(const std::string& key) const {
    // The daemon reads the value as a C integer: leading digits, a word is 0.
    auto found = config_.find(key);
    // A missing key counts as off. For example, "2" is on, while "yes" and "0" are off.
    return found != config_.end() && std::atoi(found->second.c_str()) != 0;
}

std::string DaemonState::configValue(const std::string& key, std::string& value) const {
    auto found = config_.find(key);
    // Only keys already present can be read or written. New keys come only through
    // registerConfigValue.
    if (found == config_.end()) return "Trying to get non-existent property";
    value = found->second;
    return "";
}

std::string DaemonState::setConfigValue(const std::string& key, const std::string& value) {
    auto found = config_.find(key);
    if (found == config_.end()) return "Trying to set non-existent config property";
    std::vector<ConfigWrite> writes;
    if (isEffectKey(key)) {
        // status() runs advance first, so the equalizer snapshot is passed only while a track is
        // playing or paused.
        writes = effectWrite(config_, key, value, status() != Stopped ? &equalizer_ : nullptr);
    } else if (found->second != value) {  // no change, no broadcast
        writes.push_back({key, value});
    }
    for (const ConfigWrite& write : writes) {
        // A write may be stored without being broadcast, or the other way round. Each ConfigWrite
        // decides both on its own.
        if (write.store) config_[write.key] = write.value;
        if (!write.broadcast) continue;
        Change changed;
        changed.kind = Change::ConfigValue;
        changed.name = write.key;
        changed.value = write.value;
        changes_.push_back(std::move(changed));
    }
    return "";
}

std::string DaemonState::configFault(const std::string& key, const std::string& value) {
    if (!settings_.effectChecks || !isEffectKey(key) || !config_.count(key)) return "";
    const Clock::time_point now = Clock::now();
    // A sliding window of write times per key. Entries more than a second older than the newest
    // are dropped before counting.
    std::deque<Clock::time_point>& times = writeTimes_[key];
    times.push_back(now);
    while (now - times.front() > std::chrono::seconds(1)) times.pop_front();
    // The 21st write within one second is a fault. The write still counts toward the window.
    if (times.size() > 20) return "more than 20 writes to " + key + " within a second";
    return effectFault(config_, key, value, status() != Stopped);
}

std::string DaemonState::registerConfigValue(const std::string& key, const std::string& value) {
    const std::string full = "clients." + key;
    // emplace leaves an existing value untouched, and only a newly created key is broadcast. The
    // full key is returned either way.
    if (config_.emplace(full, value).second) {
        Change changed;  // a key coming into existence is announced like a change
        changed.kind = Change::ConfigValue;
        changed.name = full;
        changed.value = value;
        changes_.push_back(std::move(changed));
    }
    return full;
}
