// The playlist view's data from the daemon; see playlistmodel.h.
#include "app/playlistmodel.h"

#include <algorithm>

#include "player/xmms2control.h"

void PlaylistModel::read() {
    ids = daemon.playlistIds();
    currentPosition = daemon.currentPosition();
}

void PlaylistModel::follow() {
    if (!followed) {
        followed = true;
        read();
        return;
    }
    for (const PlaylistEvent& event : daemon.takeEvents()) {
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
                // A Reload, or a change that does not fit what we hold.
                if (!applyPlaylistEvent(ids, event)) read();
        }
    }
}

void PlaylistModel::fetch(int first, int count) {
    const int from = std::max(first - kMargin, 0);
    const int to = std::min(first + count + kMargin, size());
    SongInfo info;
    for (int position = from; position < to; ++position) {
        const unsigned id = ids[static_cast<size_t>(position)];
        if (rows.count(id)) continue;
        // Fresh for every entry: a failed fetch leaves the display text alone.
        info = SongInfo();
        daemon.songInfo(id, &info);
        rows[id] = {info.display, info.duration};
    }
}

PlaylistView::Row PlaylistModel::row(int position) const {
    if (position < 0 || position >= size()) return {};
    const auto found = rows.find(ids[static_cast<size_t>(position)]);
    return found == rows.end() ? PlaylistView::Row() : found->second;
}
