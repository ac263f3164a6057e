// The playlist view's data from the daemon; see playlistmodel.h.
#include "app/playlistmodel.h"

#include <algorithm>
#include <unordered_set>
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
    // The entries there without a row yet: their positions and (once each) their ids.
    std::vector<int> positions;
    std::vector<unsigned> missing;
    {
        std::lock_guard<std::mutex> hold(lock);
        const int to = std::min(first + count + kMargin, static_cast<int>(ids.size()));
        std::unordered_set<unsigned> seen;
        for (int position = from; position < to; ++position) {
            const unsigned id = ids[static_cast<size_t>(position)];
            if (rows.count(id)) continue;
            positions.push_back(position);
            if (seen.insert(id).second) missing.push_back(id);
        }
    }
    if (missing.empty()) return;
    // One request for all of them: a page of the playlist when they are a run of
    // positions (what scrolling uncovers), else their ids (entries the daemon
    // reported changed).
    std::vector<Xmms2Control::EntryRow> fetched;
    const int run = positions.back() - positions.front() + 1;
    if (run == static_cast<int>(positions.size())) {
        daemon.playlistRows(positions.front(), run, fetched);
    } else {
        daemon.entryRows(missing, fetched);
    }
    std::lock_guard<std::mutex> hold(lock);
    for (const Xmms2Control::EntryRow& entry : fetched)
        rows[entry.id] = {entry.display, entry.seconds};
    // What the daemon did not describe (a failure, an entry it does not know) shows
    // as an empty row and is not asked for again until it changes.
    for (unsigned id : missing)
        if (!rows.count(id)) rows[id] = PlaylistView::Row();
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
