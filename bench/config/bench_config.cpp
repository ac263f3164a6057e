// Benchmarks of Config: reading a skin's playlist colour file and looking its colours
// up, reading a 1,000-line file, and the worst-case lookup in it (the last entry of the
// last section, since lookups are plain scans).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/config.h"

namespace {

// The benchmark's input files, in a private directory removed at exit.
class Files {
public:
    // Makes a private directory from a mkdtemp pattern in the system's temporary directory and
    // aborts when that fails, since every benchmark reads these files.
    Files() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "configbench.XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place in the string's buffer, so the pattern then holds
        // the real directory name.
        if (mkdtemp(pattern.data()) == nullptr) abort();
        dir = pattern;
        write("PLEDIT.TXT",
              "# Playlist colours, as RRGGBB hex.\n"
              "[Text]\n"
              "Normal = 68F0CC\n"
              "Current = ECFFF8\n"
              "NormalBG = 060C0E\n"
              "SelectedBG = 183A36\n"
              "Font = \"DejaVu Sans\"\n");
        // 20 sections of 50 lines: a header carrying a tab and a trailing comment, a comment line,
        // a blank line, a quoted title with escaped quotes, then 46 lines keyN = valueN, numbered
        // by the line in the file.
        std::string large;
        for (int line = 0; line < 1000; ++line) {
            int section = line / 50;
            switch (line % 50) {
                case 0:
                    large += "[section" + std::to_string(section) + "]\t # section " +
                             std::to_string(section) + "\n";
                    break;
                case 1:
                    large += "# entries of this section\n";
                    break;
                case 2:
                    large += "\n";
                    break;
                case 3:
                    large += "title = \"A Song Title \\\"Quoted\\\"\"\t # with escapes\n";
                    break;
                default:
                    large +=
                        "key" + std::to_string(line) + " = value" + std::to_string(line) + "\n";
            }
        }
        write("large.cfg", large);
    }
    // files() keeps a static instance, so the directory is removed at program exit.
    ~Files() { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }

private:
    void write(const std::string& name, const std::string& content) {
        // Binary mode keeps each line ending a single "\n" on every platform.
        std::ofstream(path(name), std::ios::binary) << content;
    }

    std::string dir;
};

// Built on the first call, before a benchmark's loop starts, and shared by all three benchmarks.
const Files& files() {
    static const Files instance;
    return instance;
}

void BM_ReadSkinColours(benchmark::State& state) {
    const std::string path = files().path("PLEDIT.TXT");
    for (auto _ : state) {
        // Parsed inside the loop, so each iteration times a full read of the file plus four
        // lookups in the Text section.
        Config colours(path);
        std::string normal, current, normalBg, selectedBg;
        colours.getVar("Normal", normal, "Text");
        colours.getVar("Current", current, "Text");
        colours.getVar("NormalBG", normalBg, "Text");
        colours.getVar("SelectedBG", selectedBg, "Text");
        benchmark::DoNotOptimize(normal);
        benchmark::DoNotOptimize(current);
        benchmark::DoNotOptimize(normalBg);
        benchmark::DoNotOptimize(selectedBg);
    }
}
BENCHMARK(BM_ReadSkinColours);

void BM_ReadThousandLines(benchmark::State& state) {
    const std::string path = files().path("large.cfg");
    for (auto _ : state) {
        Config config(path);
        // Using the section count keeps the parse from being optimized away.
        benchmark::DoNotOptimize(config.getSections().size());
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}
BENCHMARK(BM_ReadThousandLines);

void BM_LookupLastOfThousandLines(benchmark::State& state) {
    // Parsed once, outside the loop, so only the lookup is timed.
    Config config(files().path("large.cfg"));
    for (auto _ : state) {
        std::string value;
        config.getVar("key999", value, "section19");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_LookupLastOfThousandLines);

}  // namespace
