// Reads the stand-in's library file: the media library and the playlists it starts with.
//
// An INI file. Each section named by a number is one media library entry with that id;
// each of its keys is a property, optionally followed by "@" and the source that reported
// it (the default source is "server" for url and status, "plugin/mad" for the audio
// numbers, "plugin/id3v2" for everything else). A key may appear once per source, so one
// property can carry several sources. Numeric properties (duration, bitrate, samplerate,
// channels, size, status, tracknr, partofset, compilation, timesplayed, added,
// laststarted) must hold integers; all others are text. Browsing by artist and album reads
// "artist", "album", "tracknr" and, for compilations, "compilation" = 1 and "album_artist". Urls
// are written encoded, as the daemon stores them.
//
//   [1]
//   url = file:///music/Some+Band/01+Opening.mp3
//   artist = "Some Band"
//   title = Opening
//   title@client/xmms2-cli = "Opening (live)"
//   duration = 215000
//   bitrate = 192000
//
//   [playlists]
//   Default = 1,2,3      # the first playlist listed is the active one
//   Later = empty        # a playlist without entries
//
// Without a [playlists] section there is one playlist, "Default", holding every entry
// in file order. A [bindata] section names picture files (NAME = PATH, relative to the
// library file) for the bindata store, each under the MD5 of its bytes, which an
// entry's "picture_front" names:
//
//   [bindata]
//   cover = covers/low-tide.png
//   [1]
//   picture_front = 6914f3040531241aa680e6f88a0f0a73
//   picture_front_mime = image/png
#pragma once

#include <cstdint>
#include <string>

#include "tools/xmms2d-standin/state.h"

// Adds the file's entries and playlists to `state`. On failure `error` names the file,
// the section and the problem, and `state` may hold part of the file.
bool loadLibrary(const std::string& path, DaemonState& state, std::string& error);

// Adds `count` invented entries to the media library and appends them to the active
// playlist (librarygen.cpp): artists with several albums of about ten tracks, some
// compilations ("compilation" = 1, "album_artist" = "Various Artists"), some entries
// without artist or album. The same count always gives the same library.
void generateLibrary(DaemonState& state, int64_t count);
