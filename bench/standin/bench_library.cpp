// The library views' requests against the stand-in holding 100,000 generated entries
// (--generate 100000), each a waited query_infos over a unix socket, wall clock:
//  - ArtistsAll / ArtistsPage: the artist list, grouped and sorted, whole or one page;
//  - AlbumsOfArtist, TracksOfAlbum: one artist's albums, one album's tracks in order;
//  - SearchUnion: a "contains" search over artist, album and title, first page and all;
//  - PlaylistPage: one screen of the 100,000-entry playlist from its middle.
// Counter "rows": the rows of one reply.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "player/xmmsclient/collections.h"
#include "player/xmmsclient/connection.h"
#include "tests/support/standin.h"

namespace {

using xmmsipc::Value;
using namespace xmmscoll;

constexpr int kEntries = 100000;
constexpr int kScreen = 40;  // a screen of rows and its margin

// One stand-in for all benchmarks: generating the library takes a while.
struct Setup {
    Setup() : daemon("", {"--generate", std::to_string(kEntries)}), connection("bench") {
        ready = daemon.ok() && connection.connect(daemon.path().c_str());
    }
    Standin daemon;
    xmmsclient::Connection connection;
    bool ready = false;
};

Setup& setup() {
    static Setup shared;
    return shared;
}

void run(benchmark::State& state, const Value& collection, int64_t length,
         std::initializer_list<std::string> wanted, std::initializer_list<std::string> groups,
         int64_t start = 0) {
    Setup& s = setup();
    if (!s.ready) return state.SkipWithError("the stand-in did not come up");
    xmmsclient::Reply reply;
    size_t rows = 0;
    // Once before measuring: the stand-in builds an index of a key the first time it
    // sorts or searches by it.
    s.connection.request(
        reply, xmmsipc::obj::kCollection, xmmsipc::cmd::kCollectionQueryInfos,
        {collection, Value::int64(start), Value::int64(length), keys(wanted), keys(groups)});
    s.connection.wait(reply);
    for (auto _ : state) {
        reply.clear();
        s.connection.request(
            reply, xmmsipc::obj::kCollection, xmmsipc::cmd::kCollectionQueryInfos,
            {collection, Value::int64(start), Value::int64(length), keys(wanted), keys(groups)});
        s.connection.wait(reply);
        if (reply.failed) return state.SkipWithError(reply.errorText.c_str());
        rows = reply.value.items.size();
    }
    if (rows == 0) state.SkipWithError("an empty reply");
    state.counters["rows"] = static_cast<double>(rows);
}

// An artist and an album of the generated library (the first entry's).
const char kArtist[] = "Amber Avenue";

void ArtistsAll(benchmark::State& state) {
    run(state, order({"artist"}, allMedia()), 0, {"artist"}, {"artist"});
}
void ArtistsPage(benchmark::State& state) {
    run(state, order({"artist"}, allMedia()), kScreen, {"artist"}, {"artist"});
}
void AlbumsOfArtist(benchmark::State& state) {
    run(state, order({"album"}, equals("artist", kArtist, allMedia())), 0, {"album"}, {"album"});
}
void TracksOfAlbum(benchmark::State& state) {
    const std::string album = [] {
        Setup& s = setup();
        xmmsclient::Reply reply;
        s.connection.request(
            reply, xmmsipc::obj::kCollection, xmmsipc::cmd::kCollectionQueryInfos,
            {idList({1}), Value::int64(0), Value::int64(0), keys({"album"}), keys({})});
        s.connection.wait(reply);
        const Value* album = reply.failed || reply.value.items.empty()
                                 ? nullptr
                                 : reply.value.items[0].find("album");
        return album ? album->text : std::string();
    }();
    run(state,
        order({"partofset", "tracknr"}, intersect({equals("artist", kArtist, allMedia()),
                                                   equals("album", album, allMedia())})),
        0, {"id", "tracknr", "title", "duration"}, {});
}
Value search(const char* typed) {
    const std::string pattern = containsPattern(typed);
    return unite({match("artist", pattern, allMedia()), match("album", pattern, allMedia()),
                  match("title", pattern, allMedia())});
}
void SearchUnionPage(benchmark::State& state) {
    run(state, search("rain"), kScreen, {"id", "artist", "album", "title"}, {});
}
void SearchUnionAll(benchmark::State& state) {
    run(state, search("rain"), 0, {"id", "artist", "album", "title"}, {});
}
void PlaylistPage(benchmark::State& state) {
    run(state, playlist("_active"), kScreen, {"id", "artist", "title", "duration", "url"}, {},
        kEntries / 2);
}

BENCHMARK(ArtistsAll)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ArtistsPage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AlbumsOfArtist)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TracksOfAlbum)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SearchUnionPage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SearchUnionAll)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlaylistPage)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
