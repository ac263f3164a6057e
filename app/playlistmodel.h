// What the playlist view shows, kept up to date from the daemon: the active
// playlist's ids and current position, read once when the view first needs
// them and then followed through the daemon's broadcasts, and each entry's
// row (display text and duration), fetched only for the entries in view and
// a small margin around them, cached by media library id and fetched again
// when the media library reports the entry changed. One request fetches all
// the rows a call needs: a page of the playlist, or the changed entries' ids.
//
//   PlaylistModel model(daemon);
//   ...each refresh:
//   model.follow();                                    // no request when nothing happened
//   view.setEntries(model.size(), model.current(), now);
//   model.fetch(view.top(), PlaylistView::kRows);      // only entries not cached yet
//   view.draw([&](int position) { return model.row(position); });
//
// Threads: one thread (the refresh thread) follows and fetches; size(),
// current() and row() may be asked from any thread (the event-loop thread
// draws the rows already cached after a touch), under the model's lock. No
// request to the daemon is made under that lock. The daemon connection may be
// shared with others (Xmms2Control takes care of that).
#pragma once

#include <mutex>
#include <unordered_map>
#include <vector>

#include "skin/playlistview.h"

class Xmms2Control;

class PlaylistModel {
public:
    // Entries fetched beyond each end of the view, so that a small scroll
    // finds its rows ready.
    static constexpr int kMargin = 4;

    explicit PlaylistModel(Xmms2Control& daemon) : daemon(daemon) {}
    PlaylistModel(const PlaylistModel&) = delete;
    PlaylistModel& operator=(const PlaylistModel&) = delete;

    // The first call reads the playlist; later calls apply the changes the
    // daemon reported since the last one.
    void follow();
    // Fetches the rows of the entries from `first - kMargin` to
    // `first + count + kMargin - 1` that are not cached, with one query_infos.
    void fetch(int first, int count);

    int size() const;
    int current() const;
    // The entry's row; an empty one until it is fetched.
    PlaylistView::Row row(int position) const;

private:
    void read();

    Xmms2Control& daemon;
    bool followed = false;    // the following thread's alone
    mutable std::mutex lock;  // guards the playlist and the rows below
    std::vector<unsigned> ids;
    int currentPosition = -1;
    std::unordered_map<unsigned, PlaylistView::Row> rows;
};
