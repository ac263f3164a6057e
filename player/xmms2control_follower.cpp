// Xmms2Control's playlist follower: the playlist view's reads, and the
// daemon's broadcasts turned into PlaylistEvents for takeEvents; see
// xmms2control.h.
//
// Broadcasts the newer operations subscribe to are queued by the connection
// whichever operation reads them; those operations take them from there, keep
// the repeat-all setting up to date and turn playlist messages into
// PlaylistEvents.
#include <algorithm>
#include <utility>

#include "player/xmms2control_internal.h"
#include "player/xmmsclient/getters.h"

using namespace xmms2control;
using xmmsclient::head;
using xmmsclient::property;
namespace broadcast = xmmsipc::broadcast;
namespace change = xmmsipc::playlistChange;

namespace {

// More events than this waiting for takeEvents give way to one Reload.
const size_t maxPendingEvents = 4096;

}  // namespace

// Subscribes before anything is read, so that no change falls between a read
// and the broadcasts that follow it.
void Xmms2Control::followPlaylist() {
    if (followingPlaylist) return;
    followingPlaylist = true;
    for (uint32_t which : {broadcast::kPlaylistChanged, broadcast::kPlaylistCurrentPos,
                           broadcast::kPlaylistLoaded, broadcast::kMedialibEntryChanged})
        followingPlaylist = connection->subscribe(which) && followingPlaylist;
}

std::vector<unsigned> Xmms2Control::playlistIds() {
    Exchange hold(*this);
    if (!hold) return {};
    followPlaylist();
    readBroadcasts(true);
    // By its real name, which the broadcasts carry; a playlist renamed or loaded
    // since the last read is found again.
    Reply active;
    ask(*connection, active, obj::kPlaylist, cmd::kPlaylistCurrentActive, {});
    const char* name = nullptr;
    if (!active.failed && xmmsclient::readString(head(active.value), name)) activePlaylist = name;
    Reply entries;
    ask(*connection, entries, obj::kPlaylist, cmd::kPlaylistListEntries,
        {Value::string(name ? name : kActivePlaylist)});
    std::vector<unsigned> ids;
    if (!entries.failed && entries.value.is(xmmsipc::Type::List)) {
        for (const Value& entry : entries.value.items) {
            uint32_t id;
            if (xmmsclient::readUint(&entry, id)) ids.push_back(id);
        }
    }
    const bool listed = !entries.failed;

    // The changes that came in before the answer are in the list already (a Reload
    // stays: another playlist may have become the active one meanwhile).
    readBroadcasts(false);
    if (listed) {
        dropEvents(PlaylistEvent::Added, PlaylistEvent::Moved);
        updatePending = false;
    }
    return ids;
}

int Xmms2Control::currentPosition() {
    Exchange hold(*this);
    if (!hold) return -1;
    followPlaylist();
    readBroadcasts(true);
    Reply answer;
    ask(*connection, answer, obj::kPlaylist, cmd::kPlaylistCurrentPos,
        {Value::string(kActivePlaylist)});
    int32_t position = -1;
    const char* name = nullptr;
    const Value* fields = answer.failed ? nullptr : head(answer.value);
    const bool read = xmmsclient::readInt(property(fields, "position"), position) &&
                      xmmsclient::readString(property(fields, "name"), name);
    const std::string readName = read ? name : "";
    readBroadcasts(false);
    if (!read) return -1;
    // The position reported before the answer is older than the one it holds.
    activePlaylist = readName;
    dropEvents(PlaylistEvent::Position, PlaylistEvent::Position);
    return position;
}

std::vector<PlaylistEvent> Xmms2Control::takeEvents() {
    Exchange hold(*this);
    // An UPDATE comes right before the change it announces; one that stayed alone
    // over a whole refresh announced a change that says nothing more (a rename).
    if (hold && readBroadcasts(true) == 0 && updatePending) {
        updatePending = false;
        queueEvent({PlaylistEvent::Reload});
    }
    reloadPending = false;
    return std::exchange(pending, {});
}

// Handles the queued broadcasts, after reading what has arrived when
// `fromSocket`; returns how many there were.
int Xmms2Control::readBroadcasts(bool fromSocket) {
    if (fromSocket) connection->readAvailable();
    if (connection->lost()) {
        queueEvent({PlaylistEvent::Reload});
        queueEvent({PlaylistEvent::AllInfoChanged});
        // A lost config change is read again.
        repeatAllState = -1;
        equalizerState.known = false;
    }
    int count = 0;
    xmmsclient::Connection::Broadcast message;
    while (connection->nextBroadcast(message)) {
        handleBroadcast(message.broadcast, message.value);
        ++count;
    }
    return count;
}

void Xmms2Control::handleBroadcast(uint32_t which, const Value& message) {
    const Value* content = head(message);
    const char* text = nullptr;
    uint32_t id = 0;
    int32_t type = -1, position = -1, newPosition = -1;
    switch (which) {
        case broadcast::kConfigValueChanged:
            if (xmmsclient::readString(property(content, kRepeatAllKey), text))
                repeatAllState = repeatFrom(text);
            // One entry: the key and its new value.
            if (equalizerState.known && content && content->is(xmmsipc::Type::Dict) &&
                content->entries.size() == 1 &&
                xmmsclient::readString(&content->entries[0].value, text))
                applyEqualizerChange(equalizerState, content->entries[0].key, text);
            return;
        case broadcast::kPlaylistLoaded:
            if (xmmsclient::readString(content, text)) activePlaylist = text;
            queueEvent({PlaylistEvent::Reload});
            return;
        case broadcast::kMedialibEntryChanged:
            ++libraryChangeCount;
            if (xmmsclient::readUint(content, id))
                queueEvent({PlaylistEvent::InfoChanged, -1, -1, id});
            return;
        case broadcast::kMedialibEntryAdded:
        case broadcast::kMedialibEntryRemoved:
            ++libraryChangeCount;
            return;
        case broadcast::kCollectionChanged:
            // Entries' changes of a playlist come as playlist broadcasts too;
            // only playlists made, renamed or removed change the list of them.
            if (xmmsclient::readString(property(content, "namespace"), text) &&
                std::string(text) == "Playlists" &&
                xmmsclient::readInt(property(content, "type"), type) && type != 1)
                ++libraryChangeCount;
            return;
        default:
            break;
    }
    // Both playlist broadcasts name the playlist; other playlists' are of no concern.
    if (!xmmsclient::readString(property(content, "name"), text) || activePlaylist != text) return;
    xmmsclient::readInt(property(content, "position"), position);
    if (which == broadcast::kPlaylistCurrentPos) {
        queueEvent({PlaylistEvent::Position, position});
        return;
    }
    if (which != broadcast::kPlaylistChanged) return;
    xmmsclient::readInt(property(content, "type"), type);
    xmmsclient::readUint(property(content, "id"), id);
    xmmsclient::readInt(property(content, "newposition"), newPosition);
    if (type == change::kUpdate) {
        // Two in a row: the first stood alone.
        if (updatePending) queueEvent({PlaylistEvent::Reload});
        updatePending = true;
        return;
    }
    updatePending = false;
    switch (type) {
        case change::kAdd:
        case change::kInsert:
            queueEvent({PlaylistEvent::Added, position, -1, id});
            break;
        case change::kRemove:
            queueEvent({PlaylistEvent::Removed, position});
            break;
        case change::kMove:
            queueEvent({PlaylistEvent::Moved, position, newPosition, id});
            break;
        default:  // a replace (shuffle, clear, sort) says nothing of the new contents
            queueEvent({PlaylistEvent::Reload});
    }
}

void Xmms2Control::queueEvent(const PlaylistEvent& event) {
    switch (event.kind) {
        case PlaylistEvent::Reload:
            // The list and position changes before it, and those after it until
            // takeEvents hands it out, are all read anew.
            dropEvents(PlaylistEvent::Added, PlaylistEvent::Position);
            if (reloadPending) return;
            reloadPending = true;
            break;
        case PlaylistEvent::InfoChanged:
        case PlaylistEvent::AllInfoChanged:
            for (const PlaylistEvent& queued : pending)
                if (queued.kind == PlaylistEvent::AllInfoChanged ||
                    (queued.kind == event.kind && queued.id == event.id))
                    return;
            if (event.kind == PlaylistEvent::AllInfoChanged)
                dropEvents(PlaylistEvent::InfoChanged, PlaylistEvent::InfoChanged);
            break;
        default:
            if (reloadPending) return;
    }
    if (pending.size() >= maxPendingEvents) {
        // Nobody takes them: everything is read anew once somebody does.
        pending = {{PlaylistEvent::Reload}, {PlaylistEvent::AllInfoChanged}};
        reloadPending = true;
        return;
    }
    pending.push_back(event);
}

// Removes the pending events of the kinds from `first` to `last`.
void Xmms2Control::dropEvents(PlaylistEvent::Kind first, PlaylistEvent::Kind last) {
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [first, last](const PlaylistEvent& e) {
                                     return e.kind >= first && e.kind <= last;
                                 }),
                  pending.end());
}

bool applyPlaylistEvent(std::vector<unsigned>& ids, const PlaylistEvent& event) {
    const int size = static_cast<int>(ids.size());
    auto inside = [size](int position) { return position >= 0 && position < size; };
    switch (event.kind) {
        case PlaylistEvent::Added:
            if (event.position < 0 || event.position > size) return false;
            ids.insert(ids.begin() + event.position, event.id);
            return true;
        case PlaylistEvent::Removed:
            if (!inside(event.position)) return false;
            ids.erase(ids.begin() + event.position);
            return true;
        case PlaylistEvent::Moved:
            if (!inside(event.position) || !inside(event.newPosition) ||
                ids[event.position] != event.id)
                return false;
            ids.erase(ids.begin() + event.position);
            ids.insert(ids.begin() + event.newPosition, event.id);
            return true;
        default:
            return false;
    }
}
