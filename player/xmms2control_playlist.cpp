// Xmms2Control's playlist operations and the repeat and shuffle settings;
// see xmms2control.h.
#include "config/log.h"
#include "player/formaturl.h"
#include "player/xmms2control_internal.h"
#include "player/xmmsclient/getters.h"
#include "player/xmmsclient/ipc_url.h"

using namespace xmms2control;

void Xmms2Control::refreshPlaylist(std::vector<SongInfo>& list) {
    Exchange hold(*this);
    if (!hold) return;
    logOut("1\n");
    Reply active;
    connection->request(active, obj::kPlaylist, cmd::kPlaylistCurrentActive, {});
    logOut("2\n");
    connection->wait(active);
    logOut("3\n");
    const char* name = nullptr;
    if (active.failed || !xmmsclient::readString(xmmsclient::head(active.value), name))
        name = nullptr;

    logOut("4\n");
    Reply entries;
    connection->request(entries, obj::kPlaylist, cmd::kPlaylistListEntries,
                        {Value::string(name ? name : kActivePlaylist)});
    logOut("5\n");
    connection->wait(entries);
    logOut("6\n");
    if (entries.failed) logOut("%s", entries.errorText.c_str());

    list.clear();
    const bool isList = !entries.failed && entries.value.is(xmmsipc::Type::List);
    const size_t count = isList ? entries.value.items.size() : 0;
    for (size_t i = 0;; ++i) {
        logOut("7\n");
        if (i >= count) break;
        logOut("8\n");
        uint32_t id;
        if (!xmmsclient::readUint(&entries.value.items[i], id)) {
            logOut("Broken result\n");
            continue;  // an entry without an id is skipped
        }
        SongInfo info;
        std::string error;
        if (!fetchSongInfo(id, &info, error)) logOut(kInfoErrorFormat, error.c_str());
        list.push_back(info);
        logOut("9 - %s\n", info.display);
    }
}

void Xmms2Control::plAddDir(const char* path) {
    Exchange hold(*this);
    if (!hold) return;
    // Only strings naming nothing on disk (URLs) and existing directories
    // are for the recursive add; any other existing path is left alone.
    if (g_file_test(path, G_FILE_TEST_EXISTS) && !g_file_test(path, G_FILE_TEST_IS_DIR)) return;
    char* url = format_url(path, G_FILE_TEST_IS_DIR);
    if (!url) {
        logOut("Ignoring invalid path '%s'", path);
        return;
    }
    // No playlist name: the entries go to the active playlist.
    Reply added;
    ask(*connection, added, obj::kPlaylist, cmd::kPlaylistRadd,
        {Value::string(kActivePlaylist), Value::string(xmmsipc::urlEncode(url))});
    g_free(url);
    if (added.failed) logOut("Cannot add path '%s': %s", path, added.errorText.c_str());
}

void Xmms2Control::plClear() {
    Exchange hold(*this);
    if (!hold) return;
    // Protocol 24 clears by replacing the contents with an empty id list.
    Reply cleared;
    ask(*connection, cleared, obj::kPlaylist, cmd::kPlaylistReplace,
        {Value::string(kActivePlaylist), Value::emptyIdList(),
         Value::int64(xmmsipc::kReplaceForgetPosition)});
    if (cleared.failed) logOut("%s", cleared.errorText.c_str());
}

bool Xmms2Control::repeatAll() {
    Exchange hold(*this);
    if (!hold) return repeatAllState == 1;
    if (!followingConfig)
        followingConfig = connection->subscribe(xmmsipc::broadcast::kConfigValueChanged);
    readBroadcasts(true);
    if (repeatAllState < 0 || !followingConfig) {
        Reply answer;
        ask(*connection, answer, obj::kConfig, cmd::kConfigGetValue,
            {Value::string(kRepeatAllKey)});
        // The changes reported before the answer are older than the value it holds.
        readBroadcasts(false);
        const char* value;
        if (!answer.failed && xmmsclient::readString(xmmsclient::head(answer.value), value))
            repeatAllState = repeatFrom(value);
    }
    return repeatAllState == 1;
}

bool Xmms2Control::setRepeatAll(bool on) {
    Exchange hold(*this);
    if (!hold) return false;
    Reply answer;
    ask(*connection, answer, obj::kConfig, cmd::kConfigSetValue,
        {Value::string(kRepeatAllKey), Value::string(on ? "1" : "0")});
    // When followed, the change came in before the answer: the setting is up to date.
    readBroadcasts(false);
    return !answer.failed;
}

void Xmms2Control::shufflePlaylist() {
    Exchange hold(*this);
    if (!hold) return;
    // Protocol 24 shuffles by replacing the contents with themselves in random order.
    post(*connection, obj::kPlaylist, cmd::kPlaylistReplace,
         {Value::string(kActivePlaylist), Value::randomOrderOf(kActivePlaylist),
          Value::int64(xmmsipc::kReplaceCurrentToFront)});
}

bool Xmms2Control::playPosition(int pos) {
    Exchange hold(*this);
    if (!hold) return false;
    if (pos < 0) return false;
    Reply jump;
    ask(*connection, jump, obj::kPlaylist, cmd::kPlaylistSetNext, {Value::int64(pos)});
    if (jump.failed) return false;  // without the jump, the tickle would restart the current track
    // Right in every state: playing, the tickle plays the entry at once and the start
    // does nothing; paused or stopped, the start plays it from its beginning.
    post(*connection, obj::kPlayback, cmd::kPlaybackTickle, {});
    post(*connection, obj::kPlayback, cmd::kPlaybackStart, {});
    return true;
}
