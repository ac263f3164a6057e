// The playlist view's data from the daemon; see playlistmodel.h.
#include "app/playlistmodel.h"

#include <algorithm>
#include <utility>

#include "player/xmms2control.h"

void PlaylistModel::read() {
    std::vector<unsigned> newIds = daemon.playlistIds();
    const int position = daemon.currentPosition();
    std::lock_guard<std::mutex> hold(lock);
    ids = std::move(newIds);
    currentPosition = position;
}

void PlaylistModel::follow() {
    if (!followed) {
        followed = true;
        read();
        return;
    }
    for (const PlaylistEvent& event : daemon.takeEvents()) {
        bool fits = true;
        {
            std::lock_guard<std::mutex> hold(lock);
            switch (event.kind) {
                case PlaylistEvent::Position:
                    currentPosition = event.position;
                    break;
                case PlaylistEvent::InfoChanged:
                    rows.erase(event.id);
                    break;
                case PlaylistEvent::AllInfoChanged:
                    rows.clear();
                    break;
                default:
                    fits = applyPlaylistEvent(ids, event);
            }
        }
        // A Reload, or a change that does not fit what we hold.
        if (!fits) read();
    }
}

void PlaylistModel::fetch(int first, int count) {
    const int from = std::max(first - kMargin, 0);
    const int to = std::min(first + count + kMargin, size());
    SongInfo info;
    for (int position = from; position < to; ++position) {
        unsigned id;
        {
            std::lock_guard<std::mutex> hold(lock);
            id = ids[static_cast<size_t>(position)];
            if (rows.count(id)) continue;
        }
        // Fresh for every entry: a failed fetch leaves the display text alone.
        info = SongInfo();
        daemon.songInfo(id, &info);
        std::lock_guard<std::mutex> hold(lock);
        rows[id] = {info.display, info.duration};
    }
}

int PlaylistModel::size() const {
    std::lock_guard<std::mutex> hold(lock);
    return static_cast<int>(ids.size());
}

int PlaylistModel::current() const {
    std::lock_guard<std::mutex> hold(lock);
    return currentPosition;
}

PlaylistView::Row PlaylistModel::row(int position) const {
    std::lock_guard<std::mutex> hold(lock);
    if (position < 0 || position >= static_cast<int>(ids.size())) return {};
    const auto found = rows.find(ids[static_cast<size_t>(position)]);
    return found == rows.end() ? PlaylistView::Row() : found->second;
}
