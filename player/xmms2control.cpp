// The daemon connection and its operations; see xmms2control.h.
//
// Every public operation takes `exchange` for its whole exchange with the
// daemon (send, wait, read, release), so the event-loop thread's commands and
// the refresh thread's queries never interleave on the one connection.
#include "player/xmms2control.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xmmsclient/xmmsclient.h>

#include <algorithm>

#include "config/volume.h"
#include "player/clientconfig.h"

namespace {

// currentVolume once connected; any level above 100 has yet to be read.
const unsigned short unreadVolume = 111;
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

// Waits for a reply that carries one number, reads it and releases the result.
// False, after printing why, when the daemon failed or sent something else;
// `value` is then left alone.
bool waitForUint(xmmsc_result_t* result, const char* failure, const char* call, uint32_t* value) {
    xmmsc_result_wait(result);
    bool ok = false;
    if (xmmsc_result_iserror(result))
        printf("%s: %s", failure, xmmsc_result_get_error(result));
    else if (!(ok = xmmsc_result_get_uint(result, value)))
        printf("%s didn'treturn uint as expected\n", call);
    xmmsc_result_unref(result);
    return ok;
}

}  // namespace

Xmms2Control::Xmms2Control() {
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
    path = getenv("XMMS_PATH");
    if (!path) path = lookup("ipcpath");
    printf("path =\n");
    if (!xmmsc_connect(connection, path)) {
        const char* reason = xmmsc_get_last_error(connection);
        printf("Could not connect to xmms2d: %s", reason ? reason : "");
        xmmsc_unref(connection);
        exit(1);
    }
    currentVolume = unreadVolume;
}

Xmms2Control::~Xmms2Control() {
    Lock hold(exchange);
    xmmsc_unref(connection);
}

int Xmms2Control::play() {
    Lock hold(exchange);
    startOrTickle();
    return 0;
}

int Xmms2Control::stop() {
    Lock hold(exchange);
    xmmsc_result_unref(xmmsc_playback_stop(connection));
    return 0;
}

int Xmms2Control::pause() {
    Lock hold(exchange);
    xmmsc_result_unref(xmmsc_playback_pause(connection));
    return 0;
}

int Xmms2Control::toggleplay() {
    Lock hold(exchange);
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
    Lock hold(exchange);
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
    Lock hold(exchange);
    currentVolume = readVolume(true);
    return currentVolume;
}

void Xmms2Control::volume(unsigned short v) {
    Lock hold(exchange);
    currentVolume = std::min(v, volume::kMax);
    // This form can afford to wait: learn the channels first if no read has.
    if (!channelsLearned) readVolume(false);
    sendVolume(currentVolume, true);
}

void Xmms2Control::volumeNoWait(unsigned short v) {
    Lock hold(exchange);
    currentVolume = std::min(v, volume::kMax);
    sendVolume(currentVolume, false);
}

unsigned short Xmms2Control::volumeRelNoWait(short delta) {
    Lock hold(exchange);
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
    Lock hold(exchange);
    xmmsc_result_unref(xmmsc_playback_seek_ms(connection, ms));
}

unsigned int Xmms2Control::currentId() {
    Lock hold(exchange);
    uint32_t id = 0;
    waitForUint(xmmsc_playback_current_id(connection), "Failed to get current id",
                "xmmsc_playback_current_id", &id);
    return id;
}

void Xmms2Control::songInfo(unsigned int id, SongInfo* info) {
    Lock hold(exchange);
    fetchSongInfo(id, info);
}

void Xmms2Control::fetchSongInfo(unsigned int id, SongInfo* info) {
    xmmsc_result_t* result = xmmsc_medialib_get_info(connection, id);
    xmmsc_result_wait(result);
    if (xmmsc_result_iserror(result)) {
        printf("medialib get info returns error, %s\n", xmmsc_result_get_error(result));
        xmmsc_result_unref(result);
        copyText(info->artist, "---       ", 98);
        copyText(info->title, "---       ", 511);
        info->bitrate = 0;
        info->duration = 0;
        return;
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
}

int Xmms2Control::playbackStatus() {
    Lock hold(exchange);
    return fetchStatus();
}

int Xmms2Control::fetchStatus() {
    uint32_t daemonStatus;
    if (!waitForUint(xmmsc_playback_status(connection), "Failed to get playback status",
                     "xmmsc_playback_status", &daemonStatus))
        return 0;
    if (daemonStatus == daemonPlaying) return 1;
    return daemonStatus == daemonPaused ? 0 : -1;
}

unsigned int Xmms2Control::playTime() {
    Lock hold(exchange);
    uint32_t ms = 0;
    waitForUint(xmmsc_playback_playtime(connection), "Failed to get playback play time",
                "xmmsc_playback_playtime", &ms);
    return ms / 1000;
}

void Xmms2Control::refreshPlaylist(std::vector<SongInfo>& list) {
    Lock hold(exchange);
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
        fetchSongInfo(id, &info);
        list.push_back(info);
        printf("9 - %s\n", info.display);
    }
    xmmsc_result_unref(entries);
    xmmsc_result_unref(active);
}

void Xmms2Control::plAddDir(char* path) {
    Lock hold(exchange);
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
    Lock hold(exchange);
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
