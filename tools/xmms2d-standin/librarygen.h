// The invented media library of xmms2d-standin's --generate: entry n (from 0) is always
// the same, whatever the count, so that tests can tell what any entry holds.
//
//   GeneratedTrack t = generatedTrack(41);   // t.artist may be empty: no artist tag
//   generateLibrary(state, 100000);          // (libraryfile.h) adds entries 0 .. 99999
//
// Artists have two to six albums of eight to twelve tracks; every sixteenth album is a
// compilation ("compilation" = 1, "album_artist" = "Various Artists", each track by
// another artist); about one entry in a hundred has neither artist nor album. Names are
// our own inventions, some with letters beyond ASCII; album names repeat across artists
// now and then ("Greatest Hits").
#pragma once

#include <cstdint>
#include <string>

struct GeneratedTrack {
    std::string artist;       // empty: the entry has no artist
    std::string album;        // empty: no album
    std::string albumArtist;  // "Various Artists" on compilations, else empty
    bool compilation = false;
    int64_t tracknr = 0;  // 0: no track number
    std::string title;
    int64_t duration = 0;  // ms
    std::string url;       // encoded, as the daemon stores it
};

GeneratedTrack generatedTrack(int64_t n);
