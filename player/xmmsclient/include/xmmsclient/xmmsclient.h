/* Our XMMS2 client library: C-style calls that talk to xmms2d (IPC protocol 24).
 *
 * Usage:
 *   xmmsc_connection_t *c = xmmsc_init("xmms2-cli");        // null for a bad client name
 *   if (!xmmsc_connect(c, NULL))                             // NULL: $XMMS_PATH or default
 *       printf("%s", xmmsc_get_last_error(c));               // e.g. "xmms2d is not running."
 *   xmmsc_result_t *r = xmmsc_playback_status(c);            // request sent at once
 *   xmmsc_result_wait(r);                                    // blocks until its reply
 *   uint32_t status;
 *   if (xmmsc_result_iserror(r)) puts(xmmsc_result_get_error(r));
 *   else if (xmmsc_result_get_uint(r, &status)) ...
 *   xmmsc_result_unref(r);                                   // also fine without waiting:
 *   xmmsc_result_unref(xmmsc_playback_stop(c));              // its reply is read and dropped later
 *   xmmsc_unref(c);
 *
 * Ownership: xmmsc_init's handle is released with xmmsc_unref, every result with
 * xmmsc_result_unref (each exactly once). A result keeps the connection's innards
 * alive, so results may be released after the connection. Strings returned by
 * result getters and by xmmsc_result_decode_url stay valid until the result is
 * released; the last-error text until the next call on the connection.
 *
 * Failures are values: request calls never return null (a request on a dead or
 * unconnected connection gives a result that already holds an error, e.g.
 * "Disconnected"); getters return 0 and leave their output alone when the result
 * holds no such value; every call accepts null handles and then fails.
 *
 * Threads: a connection may be shared; each call takes the connection's lock, and
 * replies are matched to results by cookie whichever thread reads them. No call
 * raises SIGPIPE, and a closed daemon makes every wait return.
 *
 * Broadcasts (daemon events) come on the same connection:
 *   xmmsc_broadcast_subscribe(c, XMMS_BROADCAST_PLAYLIST_CHANGED);  // once per connection
 *   xmmsc_broadcast_read(c);                                // what has come, without waiting
 *   xmmsc_broadcast_t which;
 *   xmmsc_result_t *b;
 *   while ((b = xmmsc_broadcast_next(c, &which))) {         // the queued ones
 *       int32_t type;
 *       xmmsc_result_get_dict_entry_int(b, "type", &type);
 *       xmmsc_result_unref(b);
 *   }
 * Their messages are queued by whichever thread reads the socket (any wait, any
 * request, xmmsc_broadcast_read), so none is lost while replies are awaited.
 * A wait reads up to its reply and no further: when it returns, every message the
 * daemon sent before that reply is queued and none sent after it. So a state read
 * afresh (list_entries, current_pos, a config value) is kept up to date by applying
 * the messages that come after its reply and dropping those queued before it.
 */
#ifndef XMMSCLIENT_XMMSCLIENT_H
#define XMMSCLIENT_XMMSCLIENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct xmmsc_connection_St xmmsc_connection_t;
typedef struct xmmsc_result_St xmmsc_result_t;

/* Daemon playback status values (xmmsc_playback_status). */
typedef enum {
    XMMS_PLAYBACK_STATUS_STOP = 0,
    XMMS_PLAYBACK_STATUS_PLAY = 1,
    XMMS_PLAYBACK_STATUS_PAUSE = 2
} xmms_playback_status_t;

/* Broadcasts a connection can subscribe to, and the value each message carries:
 *   QUIT                   the daemon's uptime in seconds, just before it closes
 *   PLAYLIST_CHANGED       dict: "type" (xmms_playlist_changed_t), "name" (the playlist's
 *                          real name) and, by type, "id", "position", "newposition"
 *   PLAYLIST_CURRENT_POS   dict: "name", "position" (-1 when there is none)
 *   PLAYLIST_LOADED        the name of the playlist that became active
 *   CONFIG_VALUE_CHANGED   dict of one entry: key -> new value
 *   PLAYBACK_STATUS        an xmms_playback_status_t
 *   PLAYBACK_VOLUME_CHANGED dict: channel -> volume
 *   PLAYBACK_CURRENT_ID, MEDIALIB_ENTRY_ADDED/CHANGED/REMOVED  a media library id
 * (the others as the daemon sends them). */
typedef enum {
    XMMS_BROADCAST_QUIT = 0,
    XMMS_BROADCAST_PLAYLIST_CHANGED = 1,
    XMMS_BROADCAST_PLAYLIST_CURRENT_POS = 2,
    XMMS_BROADCAST_PLAYLIST_LOADED = 3,
    XMMS_BROADCAST_CONFIG_VALUE_CHANGED = 4,
    XMMS_BROADCAST_PLAYBACK_STATUS = 5,
    XMMS_BROADCAST_PLAYBACK_VOLUME_CHANGED = 6,
    XMMS_BROADCAST_PLAYBACK_CURRENT_ID = 7,
    XMMS_BROADCAST_MEDIALIB_ENTRY_ADDED = 9,
    XMMS_BROADCAST_MEDIALIB_ENTRY_CHANGED = 10,
    XMMS_BROADCAST_MEDIALIB_ENTRY_REMOVED = 11,
    XMMS_BROADCAST_COLLECTION_CHANGED = 12,
    XMMS_BROADCAST_MEDIAINFO_READER_STATUS = 13,
    XMMS_BROADCAST_COURIER_MESSAGE = 15,
    XMMS_BROADCAST_COURIER_READY = 16,
    XMMS_BROADCAST_CLIENT_CONNECTED = 17,
    XMMS_BROADCAST_CLIENT_DISCONNECTED = 18
} xmmsc_broadcast_t;

/* Kinds of playlist change ("type" of PLAYLIST_CHANGED). Every change comes right
 * after an UPDATE of the same playlist; SHUFFLE, CLEAR and SORT are never sent (a
 * shuffle or clear arrives as REPLACE, which says nothing about the new contents). */
typedef enum {
    XMMS_PLAYLIST_CHANGED_ADD = 0,    /* "id" appended at "position" */
    XMMS_PLAYLIST_CHANGED_INSERT = 1, /* "id" inserted at "position" */
    XMMS_PLAYLIST_CHANGED_SHUFFLE = 2,
    XMMS_PLAYLIST_CHANGED_REMOVE = 3, /* the entry at "position" removed */
    XMMS_PLAYLIST_CHANGED_CLEAR = 4,
    XMMS_PLAYLIST_CHANGED_MOVE = 5, /* "id" moved from "position" to "newposition" */
    XMMS_PLAYLIST_CHANGED_SORT = 6,
    XMMS_PLAYLIST_CHANGED_UPDATE = 7,
    XMMS_PLAYLIST_CHANGED_REPLACE = 8 /* new contents; "id": the current entry, if any */
} xmms_playlist_changed_t;

/* ---- connection ---- */

/* A new, unconnected handle. Null when clientname is null, empty or holds other
 * than ASCII letters, digits, '_' and '-'. */
xmmsc_connection_t *xmmsc_init(const char *clientname);

/* Connects and says hello. ipcpath: "unix:///path", "/path", "tcp://host:port",
 * "tcp://[v6addr]:port"; null means $XMMS_PATH, else unix:///tmp/xmms-ipc-<login>.
 * Returns 1 on success, 0 on failure with the reason in xmmsc_get_last_error
 * ("xmms2d is not running.", the daemon's hello error, "Disconnected", or null when
 * no default path can be formed). */
int xmmsc_connect(xmmsc_connection_t *c, const char *ipcpath);

/* Closes the connection and releases the handle. */
void xmmsc_unref(xmmsc_connection_t *c);

/* Limits every wait on the connection to `milliseconds` (0, the default: no limit):
 * opening the socket, the hello, each reply, and each send. A daemon silent for that
 * long breaks the connection as if it had gone ("Timed out"): the wait returns with
 * that error, and so does everything after it. Set it before xmmsc_connect. */
void xmmsc_set_timeout(xmmsc_connection_t *c, int milliseconds);

/* 1 while connected; 0 before xmmsc_connect succeeded and once the connection
 * broke (the daemon went, timed out or sent garbage; xmmsc_get_last_error says
 * which). A broken connection stays broken: connect a new handle. */
int xmmsc_is_connected(xmmsc_connection_t *c);

/* The last connection-level error text, or null when there is none. */
const char *xmmsc_get_last_error(xmmsc_connection_t *c);

/* ---- results ---- */

/* Blocks until the result's reply has arrived or the connection has failed. */
void xmmsc_result_wait(xmmsc_result_t *res);

/* Releases the result; a reply still to come is read and dropped on arrival. */
void xmmsc_result_unref(xmmsc_result_t *res);

/* 1 when the result holds an error (the daemon's error reply, or a local failure
 * such as "Disconnected"), else 0. */
int xmmsc_result_iserror(xmmsc_result_t *res);

/* The error text, or null when the result holds no error. */
const char *xmmsc_result_get_error(xmmsc_result_t *res);

/* Scalar getters. They read the result's value, or in a list result the current
 * element. Return 1 and store the value on success; 0 when the value is missing,
 * of another type, or out of the target's range. */
int xmmsc_result_get_uint(xmmsc_result_t *res, uint32_t *r);
int xmmsc_result_get_int(xmmsc_result_t *res, int32_t *r);
int xmmsc_result_get_string(xmmsc_result_t *res, const char **r);

/* Dictionary lookups on a dict result (or the current list element). When the
 * key's value is itself a dict of sources (a media library property dict), one
 * value is chosen by source preference: "server", "client/<any>",
 * "plugin/playlist", "plugin/segment", "plugin/nibbler", "plugin/id3v2",
 * "plugin/<any>", then any source (ignoring case; ties go to the first on the
 * wire). The chosen value must have the asked type, else the lookup fails. */
int xmmsc_result_get_dict_entry_uint(xmmsc_result_t *res, const char *key, uint32_t *r);
int xmmsc_result_get_dict_entry_int(xmmsc_result_t *res, const char *key, int32_t *r);
int xmmsc_result_get_dict_entry_string(xmmsc_result_t *res, const char *key, const char **r);

/* Kinds of value handed to a dict_foreach callback. */
typedef enum {
    XMMSC_RESULT_VALUE_TYPE_NONE = 0, /* a value of another kind (list, dict, ...) */
    XMMSC_RESULT_VALUE_TYPE_UINT32,   /* value: the number, cast to a pointer */
    XMMSC_RESULT_VALUE_TYPE_INT32,    /* value: the number, cast to a pointer */
    XMMSC_RESULT_VALUE_TYPE_STRING    /* value: the text */
} xmmsc_result_value_type_t;

typedef void (*xmmsc_dict_foreach_func)(const void *key, xmmsc_result_value_type_t type,
                                        const void *value, void *user_data);

/* Calls func for every entry of a dict result (or the current list element), in
 * wire order; key is the entry's name. Integers that fit 32 bits unsigned come as
 * UINT32, other 32-bit ones as INT32. Returns 1, or 0 when there is no dict. */
int xmmsc_result_dict_foreach(xmmsc_result_t *res, xmmsc_dict_foreach_func func, void *user_data);

/* List iteration: a list result starts at its first element. list_valid is 1
 * while the cursor is on an element (0 for non-list and error results);
 * list_next moves on and returns 1 while the cursor was on an element. */
int xmmsc_result_list_valid(xmmsc_result_t *res);
int xmmsc_result_list_next(xmmsc_result_t *res);

/* Decodes an encoded URL ("+" is a blank, "%xx" a byte). The text is owned by res
 * and valid until it is released; null when the string is malformed (a '%'
 * without two hex digits) or res or string is null. */
const char *xmmsc_result_decode_url(xmmsc_result_t *res, const char *string);

/* ---- playback ---- */

xmmsc_result_t *xmmsc_playback_start(xmmsc_connection_t *c);
xmmsc_result_t *xmmsc_playback_stop(xmmsc_connection_t *c);
xmmsc_result_t *xmmsc_playback_pause(xmmsc_connection_t *c);
/* Restarts decoding from the playlist's current position (after set_next_rel: next/prev). */
xmmsc_result_t *xmmsc_playback_tickle(xmmsc_connection_t *c);
/* Reply: the play time in milliseconds. */
xmmsc_result_t *xmmsc_playback_playtime(xmmsc_connection_t *c);
/* Seeks to an absolute position in milliseconds. */
xmmsc_result_t *xmmsc_playback_seek_ms(xmmsc_connection_t *c, uint32_t milliseconds);
/* Reply: an xmms_playback_status_t. */
xmmsc_result_t *xmmsc_playback_status(xmmsc_connection_t *c);
/* Reply: the current media library id, 0 before anything has played. */
xmmsc_result_t *xmmsc_playback_current_id(xmmsc_connection_t *c);
xmmsc_result_t *xmmsc_playback_volume_set(xmmsc_connection_t *c, const char *channel,
                                          uint32_t volume);
/* Reply: a dict from channel name to volume 0..100. */
xmmsc_result_t *xmmsc_playback_volume_get(xmmsc_connection_t *c);

/* ---- playlist (a null playlist name means the active playlist; positions count from 0) ---- */

/* Moves the active playlist's position by pos; reply: the id found there. */
xmmsc_result_t *xmmsc_playlist_set_next_rel(xmmsc_connection_t *c, int32_t pos);
/* Moves the active playlist's position to pos; reply: the id found there. A position
 * past the end fails ("Can't set pos outside the current playlist!"), and so does a
 * negative one here, which the daemon would take and misapply. */
xmmsc_result_t *xmmsc_playlist_set_next(xmmsc_connection_t *c, int32_t pos);
/* Reply: a dict, "name" (the playlist's real name) and "position" (-1 when none). */
xmmsc_result_t *xmmsc_playlist_current_pos(xmmsc_connection_t *c, const char *playlist);
/* Reply: the active playlist's name. */
xmmsc_result_t *xmmsc_playlist_current_active(xmmsc_connection_t *c);
/* Reply: a list of media library ids. */
xmmsc_result_t *xmmsc_playlist_list_entries(xmmsc_connection_t *c, const char *playlist);
/* Adds a directory tree; url is a plain URL such as "file:///home/me/My Music",
 * encoded here before it is sent. */
xmmsc_result_t *xmmsc_playlist_radd(xmmsc_connection_t *c, const char *playlist, const char *url);
xmmsc_result_t *xmmsc_playlist_clear(xmmsc_connection_t *c, const char *playlist);
/* Appends one entry; url is plain, as for radd. */
xmmsc_result_t *xmmsc_playlist_add_url(xmmsc_connection_t *c, const char *playlist,
                                       const char *url);
/* Removes the entry at pos ("Entry was not in list!" past the end, or negative). */
xmmsc_result_t *xmmsc_playlist_remove_entry(xmmsc_connection_t *c, const char *playlist,
                                            int32_t pos);
/* Moves the entry at from so that it ends up at to ("Cannot move entry outside playlist"
 * for a bad to, "Entry was not in list!" for a bad from, negative ones included). */
xmmsc_result_t *xmmsc_playlist_move_entry(xmmsc_connection_t *c, const char *playlist, int32_t from,
                                          int32_t to);
/* Puts the entries in random order with the current entry first; the position becomes
 * 0. (Without a current position the daemon takes the last entry for it.) */
xmmsc_result_t *xmmsc_playlist_shuffle(xmmsc_connection_t *c, const char *playlist);

/* ---- configuration values (strings, e.g. "playlist.repeat_all" is "0" or "1") ---- */

/* Reply: the key's value; an unknown key fails ("Trying to get non-existent property"). */
xmmsc_result_t *xmmsc_config_get_value(xmmsc_connection_t *c, const char *key);
/* Changes an existing key ("Trying to set non-existent config property" otherwise). */
xmmsc_result_t *xmmsc_config_set_value(xmmsc_connection_t *c, const char *key, const char *value);

/* ---- broadcasts ---- */

/* Subscribes the connection to a broadcast, for as long as it lives; its messages
 * are queued from then on (see the top of this file). The daemon does not reply.
 * 1 when sent; 0 when not connected, already subscribed to it, or `which` names no
 * broadcast. */
int xmmsc_broadcast_subscribe(xmmsc_connection_t *c, xmmsc_broadcast_t which);

/* Reads what the socket holds, without waiting and without sending anything: broadcast
 * messages are queued, replies handed to their results. 1, or 0 when the connection is
 * down (see xmmsc_get_last_error). Cheap enough to call at every screen refresh. */
int xmmsc_broadcast_read(xmmsc_connection_t *c);

/* Takes the oldest queued message (reading nothing): a finished result holding its
 * value, to read with the getters and release with xmmsc_result_unref, its broadcast
 * stored in *which. Null when none is queued. */
xmmsc_result_t *xmmsc_broadcast_next(xmmsc_connection_t *c, xmmsc_broadcast_t *which);

/* 1 once after queued messages were dropped because more than 4096 waited to be
 * taken (all that waited are dropped, and the ones taken next came later); else 0.
 * A caller that keeps state from broadcasts then reads it afresh. */
int xmmsc_broadcast_lost(xmmsc_connection_t *c);

/* ---- media library ---- */

/* Reply: a property dict, key -> source -> value; read it with the dict-entry getters. */
xmmsc_result_t *xmmsc_medialib_get_info(xmmsc_connection_t *c, uint32_t id);

/* ---- utilities ---- */

/* Writes the user's XMMS2 configuration directory ($XDG_CONFIG_HOME/xmms2, else
 * <home>/.config/xmms2) into buf, cut to len bytes including the terminator.
 * Returns buf, or null when no directory can be determined or buf/len are unusable. */
const char *xmmsc_userconfdir_get(char *buf, int len);

#ifdef __cplusplus
}
#endif

#endif /* XMMSCLIENT_XMMSCLIENT_H */
