// The stand-in daemon's playlist edits with ids a collection chose (add_collection,
// insert_collection, a replace other than clear and shuffle), loading a playlist, and
// playlists as collections saved in the namespace "Playlists" (list, save, rename,
// remove). Part of DaemonState (see state.h); the ids come from collections.h.
#include <algorithm>

#include "player/xmmsclient/ipc_message.h"
#include "tools/xmms2d-standin/state.h"

namespace {

namespace change = xmmsipc::playlistChange;

const char* const kActiveAlias = "_active";
const char* const kBadPlaylist = "invalid playlist name";
// Collection change types of broadcast 12.
const int64_t kCollectionAdd = 0, kCollectionUpdate = 1, kCollectionRename = 2,
              kCollectionRemove = 3;

}  // namespace

std::string DaemonState::addIds(const std::string& name, const std::vector<int32_t>& ids) {
    advance();
    // Nothing to add succeeds whatever the name says, as the daemon checks it per entry.
    if (ids.empty()) return "";
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return kBadPlaylist;
    for (int32_t id : ids) appendEntry(*playlist, id);
    return "";
}

std::string DaemonState::insertIds(const std::string& name, int64_t position,
                                   const std::vector<int32_t>& ids) {
    advance();
    if (ids.empty()) return "";
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return kBadPlaylist;
    if (position > static_cast<int64_t>(playlist->ids.size()))
        return "Could not insert entry outside of playlist!";
    // One by one, the last first, all at the same position: they end up in the
    // collection's order and the broadcasts come last entry first.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        playlist->ids.insert(playlist->ids.begin() + position, *id);
        reportChange(*playlist, change::kInsert, *id, position);
        if (playlist->position >= 0 && position <= playlist->position) {
            ++playlist->position;
            reportPosition(*playlist);
        }
    }
    return "";
}

std::string DaemonState::replaceIds(const std::string& name, const std::vector<int32_t>& ids,
                                    int64_t action) {
    advance();
    Playlist* playlist = findPlaylist(name);
    if (!playlist) return "no such playlist!";
    std::optional<int32_t> currentId;
    if (action != xmmsipc::kReplaceForgetPosition && playlist->position >= 0 &&
        playlist->position < static_cast<int64_t>(playlist->ids.size()))
        currentId = playlist->ids[playlist->position];
    playlist->ids = ids;
    playlist->position = -1;
    if (currentId) {
        auto at = std::find(playlist->ids.begin(), playlist->ids.end(), *currentId);
        if (at != playlist->ids.end()) {
            if (action == xmmsipc::kReplaceCurrentToFront) {
                std::rotate(playlist->ids.begin(), at, at + 1);
                playlist->position = 0;
            } else {
                playlist->position = at - playlist->ids.begin();
            }
        }
    }
    if (playlist == active()) jumped_ = false;
    std::optional<int64_t> reportedId;
    if (playlist->position >= 0) reportedId = playlist->ids[playlist->position];
    reportChange(*playlist, change::kReplace, reportedId);
    reportPosition(*playlist);
    return "";
}

std::string DaemonState::load(const std::string& name) {
    advance();
    if (name == kActiveAlias) return "invalid playlist to load";
    for (size_t i = 0; i < playlists_.size(); ++i) {
        if (playlists_[i].name != name) continue;
        if (i == activeIndex_) return "";  // already active: nothing happens, nothing is sent
        activeIndex_ = i;
        // Playback goes on with the loaded playlist's current entry when a track ends.
        jumped_ = true;
        Change loaded;
        loaded.kind = Change::PlaylistLoaded;
        loaded.name = name;
        changes_.push_back(std::move(loaded));
        return "";
    }
    return "no such playlist";
}

std::vector<std::string> DaemonState::playlistNames() const {
    std::vector<std::string> names;
    for (const Playlist& playlist : playlists_) names.push_back(playlist.name);
    return names;
}

int64_t DaemonState::playlistPosition(const std::string& name) const {
    const Playlist* playlist = findPlaylist(name);
    return playlist ? playlist->position : -2;
}

std::string DaemonState::savePlaylist(const std::string& name, const std::vector<int32_t>& ids) {
    advance();
    std::vector<int32_t> known;
    for (int32_t id : ids)
        if (media(id)) known.push_back(id);
    Playlist* playlist = findPlaylist(name);
    const bool created = playlist == nullptr;
    if (created) {
        addPlaylist(name, {});
        playlist = &playlists_.back();
    }
    // Saving over an existing playlist replaces its entries and forgets its position.
    playlist->ids = std::move(known);
    playlist->position = -1;
    if (playlist == active()) jumped_ = false;
    reportCollection(created ? kCollectionAdd : kCollectionUpdate, playlist->name);
    Change update;
    update.name = playlist->name;
    update.type = change::kUpdate;
    changes_.push_back(std::move(update));
    return "";
}

std::string DaemonState::renamePlaylist(const std::string& from, const std::string& to) {
    Playlist* playlist = findPlaylist(from);
    if (!playlist) return "no such collection";
    if (findPlaylist(to)) return "a collection already exists with the target name";
    const std::string old = playlist->name;
    playlist->name = to;
    reportCollection(kCollectionRename, old, to);
    Change update;  // the daemon names the playlist by its old name here
    update.name = old;
    update.type = change::kUpdate;
    changes_.push_back(std::move(update));
    return "";
}

std::string DaemonState::removePlaylist(const std::string& name) {
    const char* const refused = "Failed to remove this collection!";
    if (name == kActiveAlias) return refused;
    for (size_t i = 0; i < playlists_.size(); ++i) {
        if (playlists_[i].name != name) continue;
        if (i == activeIndex_) return refused;
        playlists_.erase(playlists_.begin() + i);
        if (i < activeIndex_) --activeIndex_;
        reportCollection(kCollectionRemove, name);
        Change update;
        update.name = name;
        update.type = change::kUpdate;
        changes_.push_back(std::move(update));
        return "";
    }
    return refused;
}
