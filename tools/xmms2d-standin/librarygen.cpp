// The invented media library of --generate (see librarygen.h).
#include "tools/xmms2d-standin/librarygen.h"

#include <cstdio>
#include <iterator>

#include "player/xmmsclient/ipc_url.h"

namespace {

// Word tables; their sizes (32 words, 30 groups, 32 first names, 32 surnames, 24 and 27 album
// words, 29 and 33 title words) set every cycle below, so editing any table changes what each
// generated entry holds.
const char* const kWords[] = {
    "Amber", "Brass",   "Cedar",   "Copper",   "Crimson", "Drift",   "Echo",    "Ember",
    "Fable", "Glass",   "Harbour", "Hollow",   "Iron",    "Juniper", "Kestrel", "Lantern",
    "Linen", "Marble",  "Meadow",  "Midnight", "North",   "Oak",     "Paper",   "Quiet",
    "Raven", "Saffron", "Salt",    "Silver",   "Stone",   "Tidal",   "Velvet",  "Willow"};
const char* const kGroups[] = {
    "Avenue",  "Band",     "Choir",  "Collective", "Company", "Engines",  "Foxes",     "Gardens",
    "Hearts",  "Horses",   "Kites",  "Lights",     "Lions",   "Machines", "Orchestra", "Owls",
    "Parade",  "Pilots",   "Radios", "Rivers",     "Sailors", "Saints",   "Signals",   "Sisters",
    "Society", "Sparrows", "Static", "Strings",    "Trio",    "Wolves"};
const char* const kFirstNames[] = {"Ada",   "Björn", "Clara", "Dmitri", "Elif",  "Émile", "Farah",
                                   "Greta", "Hugo",  "Ines",  "Jonas",  "Kaito", "Lena",  "Mira",
                                   "Nils",  "Oona",  "Pablo", "Quinn",  "Rosa",  "Sven",  "Tomás",
                                   "Una",   "Vera",  "Wim",   "Xenia",  "Yusuf", "Zoë",   "Anouk",
                                   "Bruno", "Cleo",  "Dario", "Esme"};
const char* const kSurnames[] = {
    "Alder",   "Brook",  "Castell",   "Dunmore",   "Eskola",    "Fairweather", "Garnier", "Holm",
    "Iversen", "Jansen", "Kovač",     "Lindqvist", "Moreau",    "Nakamura",    "Okafor",  "Petrov",
    "Quist",   "Rowan",  "Sandoval",  "Thorne",    "Underhill", "Vance",       "Winter",  "Yilmaz",
    "Zeller",  "Aubert", "Blackwood", "Crane",     "Delacroix", "Ellery",      "Frost",   "Müller"};
const char* const kAlbumFirst[] = {
    "Low",    "Paper",  "Northern", "Quiet", "Electric", "Golden", "Broken",  "Distant",
    "Second", "First",  "Silent",   "Wild",  "Burning",  "Hidden", "Endless", "Late",
    "Summer", "Winter", "Glass",    "Open",  "Little",   "Last",   "Blue",    "Strange"};
const char* const kAlbumSecond[] = {
    "Tide",    "Engines", "Lights",   "Rooms",   "Harvest", "Hours",   "Maps",
    "Weather", "Wind",    "Light",    "Country", "Signals", "Bridges", "Gardens",
    "Roads",   "Letters", "Machines", "Songs",   "Houses",  "Water",   "Stations",
    "Fires",   "Mirrors", "Skies",    "Days",    "Nights",  "Islands"};
const char* const kTitleFirst[] = {"Salt",    "Copper",  "Long",    "Night",    "Paper",  "Falling",
                                   "Silver",  "Morning", "Empty",   "Slow",     "Bright", "Hollow",
                                   "Cold",    "Open",    "Lost",    "Tired",    "Quiet",  "Running",
                                   "Burning", "Sweet",   "Distant", "Fading",   "Gentle", "Heavy",
                                   "Last",    "Velvet",  "Wooden",  "Restless", "Broken"};
const char* const kTitleSecond[] = {
    "Window",  "Sky",      "Way Round", "Drive",  "Planes",  "Water",   "Heart",
    "Coffee",  "Streets",  "Dancing",   "Light",  "Echoes",  "Harbour", "Letter",
    "Season",  "Shadows",  "Radio",     "Engine", "Bridge",  "Horizon", "Garden",
    "Station", "Rain",     "Thunder",   "Waltz",  "Lullaby", "Parade",  "Promise",
    "Signal",  "Stranger", "Summer",    "Tides",  "Voices"};

// Gives an array's element count at compile time, for use as a modulus.
template <typename T, size_t N>
constexpr size_t count(const T (&)[N]) {
    return N;
}

// Tracks per album and albums per artist vary in a fixed cycle.
const int kAlbumSizes[] = {10, 12, 8, 11, 9};  // 50 tracks every 5 albums
// Artist cycle: album 7 has 7 - 3 = 4 left over after the first artist's three albums, which is
// below 5, so it falls to artist 1.
const int kArtistSizes[] = {3, 5, 4, 2, 6};    // 20 albums every 5 artists
// Album 7 is "Summer Sampler Vol. 1", album 23 is "Night Drive Vol. 2" and album 39 is "Summer
// Sampler Vol. 3".
const int kCompilationEvery = 16;              // album 7, 23, 39, ... is a compilation

// Worked values: k = 0 gives "Amber Avenue", k = 1 "The Amber Avenue", k = 2 "Ada Alder", and k =
// 3 (rest 1, i = 1, q = 0) "Brass " + kGroups[5] = "Brass Engines".
std::string artistName(int64_t k) {
    // Three kinds of names, each a bijection of its own counter onto word pairs; names
    // repeat only with a number after them, beyond a few thousand artists.
    const int64_t kind = k % 3, rest = k / 3;
    std::string name;
    int64_t round;
    if (kind < 2) {
        const size_t words = count(kWords), groups = count(kGroups);
        const size_t i = static_cast<size_t>(rest % static_cast<int64_t>(words));
        const size_t q =
            static_cast<size_t>(rest / static_cast<int64_t>(words) % static_cast<int64_t>(groups));
        name =
            std::string(kind == 1 ? "The " : "") + kWords[i] + " " + kGroups[(q + 5 * i) % groups];
        // Band names run out after 32 × 30 = 960 values of rest, so k = 2880 gives "Amber Avenue
        // 2"; people's names last for 32 × 32 = 1024.
        round = rest / static_cast<int64_t>(words * groups);
    } else {
        const size_t firsts = count(kFirstNames), lasts = count(kSurnames);
        const size_t i = static_cast<size_t>(rest % static_cast<int64_t>(firsts));
        const size_t q =
            static_cast<size_t>(rest / static_cast<int64_t>(firsts) % static_cast<int64_t>(lasts));
        name = std::string(kFirstNames[i]) + " " + kSurnames[(q + 7 * i) % lasts];
        round = rest / static_cast<int64_t>(firsts * lasts);
    }
    if (round > 0) name += " " + std::to_string(round + 1);
    return name;
}

// Album 0 is "Low Tide" and album 1 is "Distant Signals" (7 % 24 = 7, 11 % 27 = 11); albums 3, 53,
// 103 and so on are all "Greatest Hits", and artistOf puts 3 and 53 under artists 1 and 13.
std::string albumName(int64_t a) {
    if (a % 50 == 3) return "Greatest Hits";  // the same name under several artists
    const size_t firsts = count(kAlbumFirst), seconds = count(kAlbumSecond);
    return std::string(kAlbumFirst[static_cast<size_t>(a * 7 % static_cast<int64_t>(firsts))]) +
           " " +
           kAlbumSecond[static_cast<size_t>((a * 11 + a / 3) % static_cast<int64_t>(seconds))];
}

// Entry 0 is "Salt Window"; entry 1 is kTitleFirst[11] + kTitleSecond[17] = "Hollow Engine".
std::string title(int64_t n) {
    const size_t firsts = count(kTitleFirst), seconds = count(kTitleSecond);
    return std::string(kTitleFirst[static_cast<size_t>(n * 11 % static_cast<int64_t>(firsts))]) +
           " " +
           kTitleSecond[static_cast<size_t>((n * 17 + n / static_cast<int64_t>(firsts)) %
                                            static_cast<int64_t>(seconds))];
}

// Which album entry n is on, and its track number.
void albumOf(int64_t n, int64_t& album, int64_t& track) {
    // Each block of 50 entries holds exactly five albums, so the loop always breaks before running
    // out of sizes; e.g. n = 23 passes albums 0 (10) and 1 (12) and lands on album 2, track 2.
    album = n / 50 * 5;
    int64_t offset = n % 50;
    for (int size : kAlbumSizes) {
        if (offset < size) break;
        offset -= size;
        ++album;
    }
    track = offset + 1;
}

int64_t artistOf(int64_t album) {
    // Each block of 20 albums holds exactly five artists, so the loop always breaks.
    int64_t artist = album / 20 * 5;
    int64_t offset = album % 20;
    for (int size : kArtistSizes) {
        if (offset < size) break;
        offset -= size;
        ++artist;
    }
    return artist;
}

}  // namespace

GeneratedTrack generatedTrack(int64_t n) {
    GeneratedTrack t;
    int64_t album = 0;
    albumOf(n, album, t.tracknr);
    t.title = title(n);
    // Two to six minutes, spread over the entries.
    t.duration = 120000 + n * 7919 % 240000;
    // Entries 41, 138, 235 and so on are loose: no artist, no album, track number 0.
    const bool loose = n % 97 == 41;  // a file without tags but its title
    if (!loose) {
        int64_t artist = artistOf(album);
        if (album % kCompilationEvery == 7) {
            t.compilation = true;
            t.albumArtist = "Various Artists";
            t.album = std::string(album % 32 == 7 ? "Summer Sampler" : "Night Drive") + " Vol. " +
                      std::to_string(album / kCompilationEvery + 1);
            // Each track by an artist from anywhere before this one.
            artist = (artist * 31 + t.tracknr * 17) % (artist + 1);
        } else {
            t.album = albumName(album);
        }
        t.artist = artistName(artist);
    } else {
        t.tracknr = 0;
    }
    char number[8];
    // Track numbers print with two digits, and loose entries print "00"; the eight-byte buffer
    // fits the few digits used.
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(t.tracknr));
    // Entry 41 becomes "/music/Unsorted/00 Quiet Water.mp3", since loose entries have neither
    // artist nor album folder.
    const std::string file = "/music/" + (t.artist.empty() ? "Unsorted" : t.artist) + "/" +
                             (t.album.empty() ? "" : t.album + "/") + number + " " + t.title +
                             ".mp3";
    t.url = "file://" + xmmsipc::urlEncode(file);
    return t;
}
