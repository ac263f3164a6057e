// Benchmarks of the lower panel's library against the daemon stand-in with a
// generated 100,000-entry media library, each step as the program runs it
// after a touch (the panel's change, its rows fetched, the view drawn):
//  - ArtistsFirstFrame: a tap on the "LIBRARY" tab of a fresh panel to the
//    first frame of the artist list. Counter: queries sent;
//  - SearchKeystroke: one more character typed into the search to the frame
//    of its results. Counter: queries per keystroke;
//  - ScrollOneScreen: the search's result list moved on by one screen, then
//    drawn. Counter: queries per screen;
//  - ScrollOneScreenAfterATick: the same with the refresh thread's fetch
//    ahead of the view between two drags;
//  - ResidentMemory: the process's resident set after the others (the
//    client's side: connection, panel, view, canvas and skin).
// Queries are counted in the stand-in's log.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/lowerpanel.h"
#include "config/log.h"
#include "display/canvas.h"
#include "display/graphics.h"
#include "display/nulloutput.h"
#include "player/xmms2control.h"
#include "skin/keyboard.h"
#include "skin/playlistview.h"
#include "skin/skinmanager.h"
#include "tests/support/standin.h"

namespace {

constexpr int kEntries = 100000;
constexpr unsigned kBarY = PlaylistView::kTop + 8;
constexpr unsigned kLibraryTabX = 200;

struct Setup {
    Setup() : daemon("", {"--generate", std::to_string(kEntries)}) {
        if (!daemon.ok()) throw std::runtime_error(daemon.error());
        setenv("XDG_CONFIG_HOME", daemon.dir().c_str(), 1);
        LogCapture quiet;  // the set-up lines are not the benchmark's
        canvas = std::make_unique<Canvas>(std::make_unique<NullOutput>());
        graphics = std::make_unique<Graphics>(canvas.get());
        skin.load(SOURCE_DIR "/res/winamp", graphics.get());
        DaemonLink link;
        link.path = daemon.path();
        link.reconnects = false;
        std::string failure;
        control = Xmms2Control::open(link, failure);
        if (!control) throw std::runtime_error(failure);
        view = std::make_unique<PlaylistView>(graphics.get(), canvas.get());
        view->openFont(PlaylistView::kDefaultFontPath);
        view->useSkin(skin.sheets());
    }
    // A panel that has read nothing yet.
    void freshPanel() {
        panel = std::make_unique<LowerPanel>(
            *view, *control,
            LowerPanel::PlaylistRows{[] { return 0; }, [] { return -1; },
                                     [](int) { return PlaylistView::Row(); }});
    }
    void tap(unsigned x, unsigned y) {
        panel->press(x, y, 0);
        panel->release(x, y, 0);
    }
    // What present() does after a touch: the panel's shape, its missing rows, a frame.
    int frame() {
        panel->prepare(time(nullptr));
        panel->fetch();
        const int drawn = view->draw(panel->rows());
        canvas->paint();
        return drawn;
    }
    long queries() {
        control->currentId();  // every request before it is logged once it is answered
        const auto log = daemon.log();
        return std::count_if(log.begin(), log.end(),
                             [](const std::string& r) { return r.rfind("query_infos ", 0) == 0; });
    }

    Standin daemon;
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<Graphics> graphics;
    SkinManager skin;
    std::unique_ptr<Xmms2Control> control;
    std::unique_ptr<PlaylistView> view;
    std::unique_ptr<LowerPanel> panel;
};

Setup& setup() {
    static Setup s;
    return s;
}

void ArtistsFirstFrame(benchmark::State& state) {
    Setup& s = setup();
    long queries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.freshPanel();
        s.frame();
        const long before = s.queries();
        state.ResumeTiming();
        s.tap(kLibraryTabX, kBarY);
        s.frame();
        state.PauseTiming();
        queries += s.queries() - before;
        state.ResumeTiming();
    }
    state.counters["queries"] = benchmark::Counter(queries, benchmark::Counter::kAvgIterations);
    state.counters["artists"] = s.panel->library().size() - 1;
}
BENCHMARK(ArtistsFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The panel in search with "ar" typed: a text with many results.
void openSearch(Setup& s) {
    s.freshPanel();
    s.tap(kLibraryTabX, kBarY);
    s.frame();
    s.tap(50, PlaylistView::kFirstRowTop + 6);  // "Search"
    s.panel->typed('a');
    s.panel->typed('r');
    s.frame();
}

void SearchKeystroke(benchmark::State& state) {
    Setup& s = setup();
    openSearch(s);
    long queries = 0;
    const char keys[] = "eiost";
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long before = s.queries();
        const char c = keys[n++ % 5];
        state.ResumeTiming();
        s.panel->typed(c);
        s.frame();
        state.PauseTiming();
        queries += s.queries() - before;
        s.panel->typed(keyboard::kDelete);
        s.frame();
        state.ResumeTiming();
    }
    state.counters["queries"] = benchmark::Counter(queries, benchmark::Counter::kAvgIterations);
}
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

void ScrollOneScreen(benchmark::State& state) {
    Setup& s = setup();
    openSearch(s);
    long queries = 0;
    int screens = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long before = s.queries();
        state.ResumeTiming();
        s.view->setTop(s.view->top() + keyboard::kResultRows);
        s.frame();
        state.PauseTiming();
        queries += s.queries() - before;
        ++screens;
        state.ResumeTiming();
    }
    state.counters["queries_per_screen"] =
        benchmark::Counter(static_cast<double>(queries) / std::max(screens, 1));
    state.counters["top"] = s.view->top();
}
BENCHMARK(ScrollOneScreen)->Unit(benchmark::kMillisecond)->Iterations(200);

// The same with the refresh thread's tick between two drags (a finger rests
// at least that long): what a drag then waits for.
void ScrollOneScreenAfterATick(benchmark::State& state) {
    Setup& s = setup();
    openSearch(s);
    long queries = 0;
    int screens = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.panel->fetch(true);  // the tick's fetch ahead of the view
        const long before = s.queries();
        state.ResumeTiming();
        s.view->setTop(s.view->top() + keyboard::kResultRows);
        s.frame();
        state.PauseTiming();
        queries += s.queries() - before;
        ++screens;
        state.ResumeTiming();
    }
    state.counters["queries_per_screen"] =
        benchmark::Counter(static_cast<double>(queries) / std::max(screens, 1));
}
BENCHMARK(ScrollOneScreenAfterATick)->Unit(benchmark::kMillisecond)->Iterations(200);

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

void ResidentMemory(benchmark::State& state) {
    setup();
    for (auto _ : state) benchmark::DoNotOptimize(statusKb("VmRSS:"));
    state.counters["rss_kb"] = statusKb("VmRSS:");
    state.counters["peak_rss_kb"] = statusKb("VmHWM:");
}
BENCHMARK(ResidentMemory)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
