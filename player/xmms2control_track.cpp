// Xmms2Control's track information and status queries, as the refresh thread
// asks them; see xmms2control.h.
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>

#include "config/log.h"
#include "player/xmms2control_internal.h"
#include "player/xmmsclient/collections.h"
#include "player/xmmsclient/getters.h"
#include "player/xmmsclient/ipc_url.h"

using namespace xmms2control;

namespace {

// Copies at most `limit` characters, zero-filling the rest of that span,
// and terminates the text right after it whatever the field held before.
template <size_t N>
void copyText(char (&field)[N], const char* text, size_t limit) {
    static_assert(N > 1);
    limit = std::min(limit, N - 1);
    strncpy(field, text, limit);
    field[limit] = '\0';
}

// Waits for a reply that carries one number and reads it. False, after
// printing why, when the daemon failed or sent something else; `value` is
// then left alone. When `lost` is given and broke, nothing is printed:
// noticeLoss says it once.
bool waitForUint(xmmsclient::Connection& connection, Reply& reply, const char* failure,
                 const char* call, uint32_t& value, xmmsclient::Connection* lost) {
    connection.wait(reply);
    if (reply.failed) {
        if (!lost || lost->connected()) logOut("%s: %s", failure, reply.errorText.c_str());
        return false;
    }
    if (!xmmsclient::readUint(xmmsclient::head(reply.value), value)) {
        logOut("%s didn'treturn uint as expected\n", call);
        return false;
    }
    return true;
}

// Fills the texts, numbers and display text of `info` from an entry's values;
// `value(key)` gives the value of a key, null when the entry has none.
template <typename Lookup>
void fillSongInfo(const Lookup& value, SongInfo* info) {
    auto text = [&value](const char* key, const char* fallback) {
        const char* found;
        return xmmsclient::readString(value(key), found) ? found : fallback;
    };
    copyText(info->album, text("album", "Unknown"), 511);
    copyText(info->comment, text("comment", ""), 511);
    copyText(info->genre, text("genre", ""), 127);
    copyText(info->artist, text("artist", "Unknown Artist"), 98);
    const char* url = text("url", "Unknown Track");
    // A url that does not decode is shown as it is stored.
    std::string decoded;
    copyText(info->url, xmmsipc::urlDecode(url, decoded) ? decoded.c_str() : url, 511);
    copyText(info->title, text("title", "Unknown Track"), 511);

    auto thousandths = [&value](const char* key) {
        int32_t number = 0;
        if (!xmmsclient::readInt(value(key), number)) number = 0;
        return static_cast<unsigned short>(number / 1000);
    };
    info->bitrate = thousandths("bitrate");
    info->duration = thousandths("duration");
    info->samplerate = thousandths("samplerate");

    if (strcmp(info->artist, "Unknown Artist") != 0 || strcmp(info->title, "Unknown Track") != 0) {
        // Always whole: the artist is kept to 98 characters and the title to 511.
        const std::string both = std::string(info->artist) + " - " + info->title;
        copyText(info->display, both.c_str(), both.size());
    } else {
        // The url's last path component without its extension.
        size_t length = strlen(info->url);
        size_t start = 0;
        size_t dot = 0;  // none: a dot at position 0 or 1 does not count
        for (size_t i = 0; i < length; ++i) {
            if (info->url[i] == '/' && i + 1 < length)
                start = i + 1;
            else if (info->url[i] == '.' && i >= 2)
                dot = i;
        }
        // A name without an extension (no dot after its first character)
        // is shown whole.
        size_t end = dot > start ? dot : length;
        copyText(info->display, info->url + start, end - start);
    }
}

}  // namespace

unsigned int Xmms2Control::currentId() {
    Exchange hold(*this);
    if (!hold) return 0;
    uint32_t id = 0;
    Reply reply;
    connection->request(reply, obj::kPlayback, cmd::kPlaybackCurrentId, {});
    waitForUint(*connection, reply, "Failed to get current id", "xmmsc_playback_current_id", id,
                quietWhenLost());
    return id;
}

void Xmms2Control::songInfo(unsigned int id, SongInfo* info) {
    Exchange hold(*this);
    if (!hold) return;
    std::string error;
    if (fetchSongInfo(id, info, error)) {
        lastInfoError.reset();
        return;
    }
    // The refresh thread asks again and again (with nothing played, for an
    // entry that does not exist): a lasting failure is told once.
    if (lastInfoError != error) logOut(kInfoErrorFormat, error.c_str());
    lastInfoError = std::move(error);
}

bool Xmms2Control::fetchSongInfo(unsigned int id, SongInfo* info, std::string& error) {
    Reply reply;
    ask(*connection, reply, obj::kMedialib, cmd::kMedialibGetInfo, {clampedInt(id)});
    if (reply.failed) {
        error = reply.errorText;
        copyText(info->artist, "---       ", 98);
        copyText(info->title, "---       ", 511);
        info->bitrate = 0;
        info->duration = 0;
        return false;
    }

    const xmmsipc::Value* properties = xmmsclient::head(reply.value);
    fillSongInfo([properties](const char* key) { return xmmsclient::property(properties, key); },
                 info);
    return true;
}

int Xmms2Control::playbackStatus() {
    Exchange hold(*this);
    if (!hold) return 0;
    return fetchStatus();
}

int Xmms2Control::fetchStatus() {
    uint32_t daemonStatus;
    Reply reply;
    connection->request(reply, obj::kPlayback, cmd::kPlaybackStatus, {});
    if (!waitForUint(*connection, reply, "Failed to get playback status", "xmmsc_playback_status",
                     daemonStatus, quietWhenLost()))
        return 0;
    if (daemonStatus == xmmsipc::kStatusPlaying) return 1;
    return daemonStatus == xmmsipc::kStatusPaused ? 0 : -1;
}

unsigned int Xmms2Control::playTime() {
    Exchange hold(*this);
    if (!hold) return 0;
    uint32_t ms = 0;
    Reply reply;
    connection->request(reply, obj::kPlayback, cmd::kPlaybackPlaytime, {});
    waitForUint(*connection, reply, "Failed to get playback play time", "xmmsc_playback_playtime",
                ms, quietWhenLost());
    return ms / 1000;
}

bool Xmms2Control::fetchRows(const xmmsipc::Value& collection, int start, int length,
                             std::vector<EntryRow>& rows) {
    Exchange hold(*this);
    if (!hold) return false;
    Reply reply;
    // The keys songInfo shows a row with, one dict per entry in the collection's order.
    connection->request(
        reply, obj::kCollection, cmd::kCollectionQueryInfos,
        {collection, xmmsipc::Value::int64(start), xmmsipc::Value::int64(length),
         xmmscoll::keys({"id", "artist", "title", "url", "duration"}), xmmscoll::keys({})});
    connection->wait(reply);
    if (reply.failed || !reply.value.is(xmmsipc::Type::List)) {
        std::string error = reply.failed ? reply.errorText : "not a list of entries";
        if (lastInfoError != error) logOut(kInfoErrorFormat, error.c_str());
        lastInfoError = std::move(error);
        return false;
    }
    lastInfoError.reset();
    SongInfo info;
    for (const xmmsipc::Value& entry : reply.value.items) {
        uint32_t id = 0;
        if (!xmmsclient::readUint(entry.find("id"), id)) continue;
        info = SongInfo();
        fillSongInfo(
            [&entry](const char* key) {
                const xmmsipc::Value* found = entry.find(key);
                return found && !found->is(xmmsipc::Type::None) ? found : nullptr;
            },
            &info);
        rows.push_back({id, info.display, info.duration});
    }
    return true;
}

bool Xmms2Control::playlistRows(int start, int length, std::vector<EntryRow>& rows) {
    return fetchRows(xmmscoll::playlist("_active"), start, length, rows);
}

bool Xmms2Control::entryRows(const std::vector<unsigned>& ids, std::vector<EntryRow>& rows) {
    return fetchRows(xmmscoll::idList(std::vector<int64_t>(ids.begin(), ids.end())), 0, 0, rows);
}
