// The daemon connection and its operations; see xmms2control.h.
//
// Every public operation takes `exchange` for its whole exchange with the
// daemon (send, wait, read, release), so the event-loop thread's commands and
// the refresh thread's queries never interleave on the one connection.
//
// Broadcasts the newer operations subscribe to are queued by the client
// library whichever operation reads them; those operations take them from
// there, keep the repeat-all setting up to date and turn playlist messages
// into PlaylistEvents for takeEvents.
#include "player/xmms2control.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xmmsclient/xmmsclient.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "config/volume.h"
#include "player/clientconfig.h"

namespace {

// currentVolume once connected; any level above 100 has yet to be read.
const unsigned short unreadVolume = 111;
// Pauses between reconnection attempts: doubling from the first to the last.
constexpr std::chrono::milliseconds firstRetryDelay{500};
constexpr std::chrono::milliseconds lastRetryDelay{5000};
// The daemon's playback status numbers (0 is stopped).
const uint32_t daemonPlaying = 1;
const uint32_t daemonPaused = 2;

using Lock = std::lock_guard<std::mutex>;

// Copies at most `limit` characters, zero-filling the rest of that span,
// and terminates the text right after it whatever the field held before.
template <size_t N>
void copyText(char (&field)[N], const char* text, size_t limit) {
    static_assert(N > 1);
    limit = std::min(limit, N - 1);
    strncpy(field, text, limit);
    field[limit] = '\0';
}

char* lookup(const char* key) { return static_cast<char*>(g_hash_table_lookup(config, key)); }

// The channels of a volume answer and the loudest of their levels.
struct VolumeAnswer {
    std::vector<std::string> channels;
    uint32_t loudest = 0;
};

void collectChannel(const void* key, xmmsc_result_value_type_t type, const void* value,
                    void* answer) {
    if (type != XMMSC_RESULT_VALUE_TYPE_UINT32) return;
    VolumeAnswer& a = *static_cast<VolumeAnswer*>(answer);
    a.channels.push_back(static_cast<const char*>(key));
    a.loudest = std::max(a.loudest, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value)));
}

const char infoErrorFormat[] = "medialib get info returns error, %s\n";
const char repeatAllKey[] = "playlist.repeat_all";
// More events than this waiting for takeEvents give way to one Reload.
const size_t maxPendingEvents = 4096;

// The daemon reads its repeat settings as C integers: leading digits, a word is 0.
int repeatFrom(const char* value) { return atoi(value) != 0 ? 1 : 0; }

// Waits for a reply that carries one number, reads it and releases the result.
// False, after printing why, when the daemon failed or sent something else;
// `value` is then left alone. When `lost` is given and broke, nothing is printed:
// noticeLoss says it once.
bool waitForUint(xmmsc_result_t* result, const char* failure, const char* call, uint32_t* value,
                 xmmsc_connection_t* lost = nullptr) {
    xmmsc_result_wait(result);
    bool ok = false;
    if (xmmsc_result_iserror(result)) {
        if (!lost || xmmsc_is_connected(lost))
            printf("%s: %s", failure, xmmsc_result_get_error(result));
    } else if (!(ok = xmmsc_result_get_uint(result, value)))
        printf("%s didn'treturn uint as expected\n", call);
    xmmsc_result_unref(result);
    return ok;
}

}  // namespace

// Holds `exchange` for one public operation; false while there is no
// connection. On leaving, it notices a connection that broke meanwhile.
class Xmms2Control::Exchange {
public:
    explicit Exchange(Xmms2Control& control) : control(control), hold(control.exchange) {}
    ~Exchange() { control.noticeLoss(); }
    explicit operator bool() const { return control.linked; }

private:
    Xmms2Control& control;
    Lock hold;
};

Xmms2Control::Xmms2Control() { connectFirst(DaemonLink{}, false); }

Xmms2Control::Xmms2Control(const DaemonLink& link) { connectFirst(link, true); }

void Xmms2Control::connectFirst(const DaemonLink& link, bool reconnecting) {
    setlocale(LC_ALL, "");
    static bool freeRegistered = false;
    free_config();  // a second instance reads the file afresh
    config = read_config();
    if (!freeRegistered) {
        atexit(free_config);
        freeRegistered = true;
    }
    statusformat = lookup("statusformat");
    listformat = lookup("listformat");

    connection = xmmsc_init("xmms2-cli");
    if (!connection) {
        printf("Could not init xmmsc_connection!");
        exit(1);
    }
    timeoutMs = link.timeoutMs;
    xmmsc_set_timeout(connection, timeoutMs);
    path = getenv("XMMS_PATH");
    if (!path) path = lookup("ipcpath");
    printf("path =\n");
    currentVolume = unreadVolume;
    if (xmmsc_connect(connection, path)) {
        linked = everLinked = true;
    } else {
        const char* reason = xmmsc_get_last_error(connection);
        if (!reconnecting || !link.waitAtStart) {
            printf("Could not connect to xmms2d: %s", reason ? reason : "");
            xmmsc_unref(connection);
            exit(1);
        }
        printf("Waiting for xmms2d: %s\n", reason ? reason : "");
    }
    reconnects = reconnecting;
    if (reconnects) retrier = std::thread(&Xmms2Control::retry, this);
}

Xmms2Control::~Xmms2Control() {
    {
        Lock hold(retryLock);
        stopping = true;
    }
    retryWake.notify_one();
    if (retrier.joinable()) retrier.join();
    Lock hold(exchange);
    xmmsc_unref(connection);
}

// Called with `exchange` held: a connection that broke is given up, once, and
// the reconnecting thread woken.
void Xmms2Control::noticeLoss() {
    if (!reconnects || !linked || xmmsc_is_connected(connection)) return;
    const char* why = xmmsc_get_last_error(connection);
    printf("Lost the connection to xmms2d: %s\n", why ? why : "");
    {
        Lock hold(retryLock);
        linked = false;
    }
    retryWake.notify_one();
}

void Xmms2Control::retry() {
    std::unique_lock<std::mutex> hold(retryLock);
    while (!stopping) {
        retryWake.wait(hold, [this] { return stopping || !linked; });
        for (auto delay = firstRetryDelay; !stopping && !linked;
             delay = std::min(delay * 2, lastRetryDelay)) {
            if (retryWake.wait_for(hold, delay, [this] { return stopping; })) break;
            // Connecting may take up to the timeout: the operations meanwhile find
            // `exchange` free and the control unlinked, and return at once.
            hold.unlock();
            reconnect();
            hold.lock();
        }
    }
}

void Xmms2Control::reconnect() {
    xmmsc_connection_t* fresh = xmmsc_init("xmms2-cli");
    xmmsc_set_timeout(fresh, timeoutMs);
    if (!xmmsc_connect(fresh, path)) {
        xmmsc_unref(fresh);
        return;
    }
    Lock hold(exchange);
    xmmsc_unref(std::exchange(connection, fresh));
    linked = true;
    printf(everLinked ? "Reconnected to xmms2d\n" : "Connected to xmms2d\n");
    everLinked = true;
    restore();
    noticeLoss();  // the daemon may have gone again meanwhile
}

// Brings a new connection to where the broken one was: the broadcasts followed
// before followed again, and what they kept up to date read anew.
void Xmms2Control::restore() {
    if (followingConfig)
        followingConfig =
            xmmsc_broadcast_subscribe(connection, XMMS_BROADCAST_CONFIG_VALUE_CHANGED) == 1;
    repeatAllState = -1;
    if (followingPlaylist) {
        followingPlaylist = false;
        followPlaylist();
    }
    updatePending = false;
    queueEvent({PlaylistEvent::Reload});
    queueEvent({PlaylistEvent::AllInfoChanged});
    // Another daemon may have other channels, and surely its own level.
    volumeChannels = {"out"};
    channelsLearned = false;
    currentVolume = readVolume(false);
}

unsigned short Xmms2Control::lastVolume() {
    Lock hold(exchange);
    return knownVolume();
}

unsigned short Xmms2Control::knownVolume() const { return currentVolume > 100 ? 0 : currentVolume; }

int Xmms2Control::play() {
    Exchange hold(*this);
    if (!hold) return 0;
    startOrTickle();
    return 0;
}

int Xmms2Control::stop() {
    Exchange hold(*this);
    if (!hold) return 0;
    xmmsc_result_unref(xmmsc_playback_stop(connection));
    return 0;
}

int Xmms2Control::pause() {
    Exchange hold(*this);
    if (!hold) return 0;
    xmmsc_result_unref(xmmsc_playback_pause(connection));
    return 0;
}

int Xmms2Control::toggleplay() {
    Exchange hold(*this);
    if (!hold) return -1;
    xmmsc_result_t* result = xmmsc_playback_status(connection);
    xmmsc_result_wait(result);
    if (xmmsc_result_iserror(result)) {
        printf("Couldn't get playback status: %s", xmmsc_result_get_error(result));
        xmmsc_result_unref(result);
        return -1;
    }
    uint32_t status;
    if (!xmmsc_result_get_uint(result, &status)) {
        printf("Broken resultset");
        xmmsc_result_unref(result);
        return -1;
    }
    if (status == daemonPlaying)
        xmmsc_result_unref(xmmsc_playback_pause(connection));
    else
        startOrTickle();
    xmmsc_result_unref(result);
    return 0;
}

void Xmms2Control::startOrTickle() {
    bool playing = fetchStatus() == 1;
    xmmsc_result_unref(playing ? xmmsc_playback_tickle(connection)
                               : xmmsc_playback_start(connection));
}

void Xmms2Control::jumpRel(int n) {
    Exchange hold(*this);
    if (!hold) return;
    xmmsc_result_t* jump = xmmsc_playlist_set_next_rel(connection, n);
    xmmsc_result_t* tickle = xmmsc_playback_tickle(connection);
    xmmsc_result_unref(jump);
    xmmsc_result_unref(tickle);
}

void Xmms2Control::next() { jumpRel(1); }

void Xmms2Control::prev() { jumpRel(-1); }

unsigned short Xmms2Control::readVolume(bool report) {
    xmmsc_result_t* result = xmmsc_playback_volume_get(connection);
    xmmsc_result_wait(result);
    uint32_t level = 0;
    if (xmmsc_result_iserror(result)) {
        if (report) printf("Failed to get volume: %s", xmmsc_result_get_error(result));
    } else if (xmmsc_result_get_dict_entry_uint(result, "out", &level)) {
        volumeChannels = {"out"};
        channelsLearned = true;
    } else {
        // The output names its channels otherwise: the player's one level
        // is the loudest of them, and a level set goes to all of them.
        VolumeAnswer answer;
        xmmsc_result_dict_foreach(result, collectChannel, &answer);
        if (!answer.channels.empty()) {
            volumeChannels = answer.channels;
            channelsLearned = true;
            level = answer.loudest;
        }
    }
    xmmsc_result_unref(result);
    return static_cast<unsigned short>(level);
}

void Xmms2Control::sendVolume(unsigned short v, bool wait) {
    std::vector<xmmsc_result_t*> results;
    for (const std::string& channel : volumeChannels)
        results.push_back(xmmsc_playback_volume_set(connection, channel.c_str(), v));
    bool reported = false;
    for (xmmsc_result_t* result : results) {
        if (wait) {
            xmmsc_result_wait(result);
            if (xmmsc_result_iserror(result) && !reported) {
                printf("Failed to set volume: %s", xmmsc_result_get_error(result));
                reported = true;
            }
        }
        xmmsc_result_unref(result);
    }
}

unsigned short Xmms2Control::volume() {
    Exchange hold(*this);
    if (!hold) return knownVolume();
    currentVolume = readVolume(true);
    return currentVolume;
}

void Xmms2Control::volume(unsigned short v) {
    Exchange hold(*this);
    if (!hold) return;
    currentVolume = std::min(v, volume::kMax);
    // This form can afford to wait: learn the channels first if no read has.
    if (!channelsLearned) readVolume(false);
    sendVolume(currentVolume, true);
}

void Xmms2Control::volumeNoWait(unsigned short v) {
    Exchange hold(*this);
    if (!hold) return;
    currentVolume = std::min(v, volume::kMax);
    sendVolume(currentVolume, false);
}

unsigned short Xmms2Control::volumeRelNoWait(short delta) {
    Exchange hold(*this);
    if (!hold) return knownVolume();
    if (currentVolume > 100) currentVolume = readVolume(true);
    currentVolume = static_cast<unsigned short>(currentVolume + delta);
    if (volume::wrappedBelowZero(currentVolume))
        currentVolume = 0;
    else if (currentVolume > volume::kMax)
        currentVolume = volume::kMax;
    sendVolume(currentVolume, false);
    return currentVolume;
}

void Xmms2Control::seek(long ms) {
    Exchange hold(*this);
    if (!hold) return;
    xmmsc_result_unref(xmmsc_playback_seek_ms(connection, ms));
}

unsigned int Xmms2Control::currentId() {
    Exchange hold(*this);
    if (!hold) return 0;
    uint32_t id = 0;
    waitForUint(xmmsc_playback_current_id(connection), "Failed to get current id",
                "xmmsc_playback_current_id", &id, quietWhenLost());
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
    if (lastInfoError != error) printf(infoErrorFormat, error.c_str());
    lastInfoError = std::move(error);
}

bool Xmms2Control::fetchSongInfo(unsigned int id, SongInfo* info, std::string& error) {
    xmmsc_result_t* result = xmmsc_medialib_get_info(connection, id);
    xmmsc_result_wait(result);
    if (xmmsc_result_iserror(result)) {
        error = xmmsc_result_get_error(result);
        xmmsc_result_unref(result);
        copyText(info->artist, "---       ", 98);
        copyText(info->title, "---       ", 511);
        info->bitrate = 0;
        info->duration = 0;
        return false;
    }

    auto text = [result](const char* key, const char* fallback) {
        const char* value;
        return xmmsc_result_get_dict_entry_string(result, key, &value) ? value : fallback;
    };
    copyText(info->album, text("album", "Unknown"), 511);
    copyText(info->comment, text("comment", ""), 511);
    copyText(info->genre, text("genre", ""), 127);
    copyText(info->artist, text("artist", "Unknown Artist"), 98);
    const char* url = text("url", "Unknown Track");
    // A url that does not decode is shown as it is stored.
    const char* decoded = xmmsc_result_decode_url(result, url);
    copyText(info->url, decoded ? decoded : url, 511);
    copyText(info->title, text("title", "Unknown Track"), 511);

    auto thousandths = [result](const char* key) {
        int32_t value = 0;
        if (!xmmsc_result_get_dict_entry_int(result, key, &value)) value = 0;
        return static_cast<unsigned short>(value / 1000);
    };
    info->bitrate = thousandths("bitrate");
    info->duration = thousandths("duration");
    info->samplerate = thousandths("samplerate");

    if (strcmp(info->artist, "Unknown Artist") != 0 || strcmp(info->title, "Unknown Track") != 0) {
        g_snprintf(info->display, sizeof info->display, "%s - %s", info->artist, info->title);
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
    xmmsc_result_unref(result);
    return true;
}

int Xmms2Control::playbackStatus() {
    Exchange hold(*this);
    if (!hold) return 0;
    return fetchStatus();
}

int Xmms2Control::fetchStatus() {
    uint32_t daemonStatus;
    if (!waitForUint(xmmsc_playback_status(connection), "Failed to get playback status",
                     "xmmsc_playback_status", &daemonStatus, quietWhenLost()))
        return 0;
    if (daemonStatus == daemonPlaying) return 1;
    return daemonStatus == daemonPaused ? 0 : -1;
}

unsigned int Xmms2Control::playTime() {
    Exchange hold(*this);
    if (!hold) return 0;
    uint32_t ms = 0;
    waitForUint(xmmsc_playback_playtime(connection), "Failed to get playback play time",
                "xmmsc_playback_playtime", &ms, quietWhenLost());
    return ms / 1000;
}

void Xmms2Control::refreshPlaylist(std::vector<SongInfo>& list) {
    Exchange hold(*this);
    if (!hold) return;
    printf("1\n");
    xmmsc_result_t* active = xmmsc_playlist_current_active(connection);
    printf("2\n");
    xmmsc_result_wait(active);
    printf("3\n");
    const char* name = nullptr;
    if (xmmsc_result_iserror(active) || !xmmsc_result_get_string(active, &name)) name = nullptr;

    printf("4\n");
    xmmsc_result_t* entries = xmmsc_playlist_list_entries(connection, name);
    printf("5\n");
    xmmsc_result_wait(entries);
    printf("6\n");
    if (xmmsc_result_iserror(entries)) printf("%s", xmmsc_result_get_error(entries));

    list.clear();
    for (;; xmmsc_result_list_next(entries)) {
        printf("7\n");
        if (!xmmsc_result_list_valid(entries)) break;
        printf("8\n");
        uint32_t id;
        if (!xmmsc_result_get_uint(entries, &id)) {
            printf("Broken result\n");
            continue;  // an entry without an id is skipped
        }
        SongInfo info;
        std::string error;
        if (!fetchSongInfo(id, &info, error)) printf(infoErrorFormat, error.c_str());
        list.push_back(info);
        printf("9 - %s\n", info.display);
    }
    xmmsc_result_unref(entries);
    xmmsc_result_unref(active);
}

void Xmms2Control::plAddDir(char* path) {
    Exchange hold(*this);
    if (!hold) return;
    // Only strings naming nothing on disk (URLs) and existing directories
    // are for the recursive add; any other existing path is left alone.
    if (g_file_test(path, G_FILE_TEST_EXISTS) && !g_file_test(path, G_FILE_TEST_IS_DIR)) return;
    char* url = format_url(path, G_FILE_TEST_IS_DIR);
    if (!url) {
        printf("Ignoring invalid path '%s'", path);
        return;
    }
    // No playlist name: the entries go to the active playlist.
    xmmsc_result_t* result = xmmsc_playlist_radd(connection, nullptr, url);
    g_free(url);
    xmmsc_result_wait(result);
    if (xmmsc_result_iserror(result))
        printf("Cannot add path '%s': %s", path, xmmsc_result_get_error(result));
    xmmsc_result_unref(result);
}

void Xmms2Control::plClear() {
    Exchange hold(*this);
    if (!hold) return;
    xmmsc_result_t* result = xmmsc_playlist_clear(connection, nullptr);
    xmmsc_result_wait(result);
    if (xmmsc_result_iserror(result)) printf("%s", xmmsc_result_get_error(result));
    xmmsc_result_unref(result);
}

char* format_url(char* path, GFileTest test) {
    const char* colon = strchr(path, ':');
    if (colon && colon[1] == '/' && colon[2] == '/') return g_strdup_printf("%s", path);
    char resolved[4096];
    if (realpath(path, resolved) && g_file_test(resolved, test))
        return g_strdup_printf("file://%s", resolved);
    return nullptr;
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

bool Xmms2Control::repeatAll() {
    Exchange hold(*this);
    if (!hold) return repeatAllState == 1;
    if (!followingConfig)
        followingConfig =
            xmmsc_broadcast_subscribe(connection, XMMS_BROADCAST_CONFIG_VALUE_CHANGED) == 1;
    readBroadcasts(true);
    if (repeatAllState < 0 || !followingConfig) {
        xmmsc_result_t* result = xmmsc_config_get_value(connection, repeatAllKey);
        xmmsc_result_wait(result);
        // The changes reported before the answer are older than the value it holds.
        readBroadcasts(false);
        const char* value;
        if (!xmmsc_result_iserror(result) && xmmsc_result_get_string(result, &value))
            repeatAllState = repeatFrom(value);
        xmmsc_result_unref(result);
    }
    return repeatAllState == 1;
}

bool Xmms2Control::setRepeatAll(bool on) {
    Exchange hold(*this);
    if (!hold) return false;
    xmmsc_result_t* result = xmmsc_config_set_value(connection, repeatAllKey, on ? "1" : "0");
    xmmsc_result_wait(result);
    const bool ok = !xmmsc_result_iserror(result);
    xmmsc_result_unref(result);
    // When followed, the change came in before the answer: the setting is up to date.
    readBroadcasts(false);
    return ok;
}

void Xmms2Control::shufflePlaylist() {
    Exchange hold(*this);
    if (!hold) return;
    xmmsc_result_unref(xmmsc_playlist_shuffle(connection, nullptr));
}

// Subscribes before anything is read, so that no change falls between a read
// and the broadcasts that follow it.
void Xmms2Control::followPlaylist() {
    if (followingPlaylist) return;
    followingPlaylist = true;
    for (xmmsc_broadcast_t which :
         {XMMS_BROADCAST_PLAYLIST_CHANGED, XMMS_BROADCAST_PLAYLIST_CURRENT_POS,
          XMMS_BROADCAST_PLAYLIST_LOADED, XMMS_BROADCAST_MEDIALIB_ENTRY_CHANGED})
        followingPlaylist = xmmsc_broadcast_subscribe(connection, which) == 1 && followingPlaylist;
}

std::vector<unsigned> Xmms2Control::playlistIds() {
    Exchange hold(*this);
    if (!hold) return {};
    followPlaylist();
    readBroadcasts(true);
    // By its real name, which the broadcasts carry; a playlist renamed or loaded
    // since the last read is found again.
    xmmsc_result_t* active = xmmsc_playlist_current_active(connection);
    xmmsc_result_wait(active);
    const char* name = nullptr;
    if (!xmmsc_result_iserror(active) && xmmsc_result_get_string(active, &name))
        activePlaylist = name;
    xmmsc_result_t* entries = xmmsc_playlist_list_entries(connection, name);
    xmmsc_result_wait(entries);
    std::vector<unsigned> ids;
    for (; xmmsc_result_list_valid(entries); xmmsc_result_list_next(entries)) {
        uint32_t id;
        if (xmmsc_result_get_uint(entries, &id)) ids.push_back(id);
    }
    const bool listed = !xmmsc_result_iserror(entries);
    xmmsc_result_unref(entries);
    xmmsc_result_unref(active);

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
    xmmsc_result_t* result = xmmsc_playlist_current_pos(connection, nullptr);
    xmmsc_result_wait(result);
    int32_t position = -1;
    const char* name = nullptr;
    const bool read = !xmmsc_result_iserror(result) &&
                      xmmsc_result_get_dict_entry_int(result, "position", &position) &&
                      xmmsc_result_get_dict_entry_string(result, "name", &name);
    const std::string readName = read ? name : "";
    xmmsc_result_unref(result);
    readBroadcasts(false);
    if (!read) return -1;
    // The position reported before the answer is older than the one it holds.
    activePlaylist = readName;
    dropEvents(PlaylistEvent::Position, PlaylistEvent::Position);
    return position;
}

bool Xmms2Control::playPosition(int pos) {
    Exchange hold(*this);
    if (!hold) return false;
    if (pos < 0) return false;
    xmmsc_result_t* jump = xmmsc_playlist_set_next(connection, pos);
    xmmsc_result_wait(jump);
    const bool ok = !xmmsc_result_iserror(jump);
    xmmsc_result_unref(jump);
    if (!ok) return false;  // without the jump, the tickle would restart the current track
    // Right in every state: playing, the tickle plays the entry at once and the start
    // does nothing; paused or stopped, the start plays it from its beginning.
    xmmsc_result_unref(xmmsc_playback_tickle(connection));
    xmmsc_result_unref(xmmsc_playback_start(connection));
    return true;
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
    if (fromSocket) xmmsc_broadcast_read(connection);
    if (xmmsc_broadcast_lost(connection)) {
        queueEvent({PlaylistEvent::Reload});
        queueEvent({PlaylistEvent::AllInfoChanged});
        // A lost config change is read again.
        repeatAllState = -1;
    }
    int count = 0;
    xmmsc_broadcast_t which;
    while (xmmsc_result_t* message = xmmsc_broadcast_next(connection, &which)) {
        handleBroadcast(which, message);
        xmmsc_result_unref(message);
        ++count;
    }
    return count;
}

void Xmms2Control::handleBroadcast(int which, xmmsc_result_t* message) {
    const char* text = nullptr;
    uint32_t id = 0;
    int32_t type = -1, position = -1, newPosition = -1;
    switch (which) {
        case XMMS_BROADCAST_CONFIG_VALUE_CHANGED:
            if (xmmsc_result_get_dict_entry_string(message, repeatAllKey, &text))
                repeatAllState = repeatFrom(text);
            return;
        case XMMS_BROADCAST_PLAYLIST_LOADED:
            if (xmmsc_result_get_string(message, &text)) activePlaylist = text;
            queueEvent({PlaylistEvent::Reload});
            return;
        case XMMS_BROADCAST_MEDIALIB_ENTRY_CHANGED:
            if (xmmsc_result_get_uint(message, &id))
                queueEvent({PlaylistEvent::InfoChanged, -1, -1, id});
            return;
        default:
            break;
    }
    // Both playlist broadcasts name the playlist; other playlists' are of no concern.
    if (!xmmsc_result_get_dict_entry_string(message, "name", &text) || activePlaylist != text)
        return;
    xmmsc_result_get_dict_entry_int(message, "position", &position);
    if (which == XMMS_BROADCAST_PLAYLIST_CURRENT_POS) {
        queueEvent({PlaylistEvent::Position, position});
        return;
    }
    if (which != XMMS_BROADCAST_PLAYLIST_CHANGED) return;
    xmmsc_result_get_dict_entry_int(message, "type", &type);
    xmmsc_result_get_dict_entry_uint(message, "id", &id);
    xmmsc_result_get_dict_entry_int(message, "newposition", &newPosition);
    if (type == XMMS_PLAYLIST_CHANGED_UPDATE) {
        // Two in a row: the first stood alone.
        if (updatePending) queueEvent({PlaylistEvent::Reload});
        updatePending = true;
        return;
    }
    updatePending = false;
    switch (type) {
        case XMMS_PLAYLIST_CHANGED_ADD:
        case XMMS_PLAYLIST_CHANGED_INSERT:
            queueEvent({PlaylistEvent::Added, position, -1, id});
            break;
        case XMMS_PLAYLIST_CHANGED_REMOVE:
            queueEvent({PlaylistEvent::Removed, position});
            break;
        case XMMS_PLAYLIST_CHANGED_MOVE:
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
