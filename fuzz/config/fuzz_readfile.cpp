// libFuzzer target for Config::readFile. The input is the file's content; it is read
// with empty lines dropped and with them kept. Besides crashes and sanitizer reports it
// checks that whatever was read is written back in a form that reads back the same
// (marker values, which the writer never writes, aside).
//
// The files live in memory (memfd) and are opened by their /proc/self/fd path, so no
// disk is touched per input.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>

#include "config/config.h"
#include "config/log.h"

namespace {

std::string memoryFile(const char* name) {
    int fd = memfd_create(name, 0);
    if (fd < 0) {
        perror("memfd_create");
        abort();
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

// The model without what writing is known to drop: marker values, markers for empty
// lines when those are not kept, and with them an unnamed section left empty.
std::list<Config::ConfigSection> comparable(const Config& config, bool keepEmptyLines) {
    std::list<Config::ConfigSection> model = config.getSections();
    for (Config::ConfigSection& section : model) {
        section.entries.remove_if([&](const Config::ConfigEntry& entry) {
            return entry.keyword == "-" && entry.comment.empty() && !keepEmptyLines;
        });
        for (Config::ConfigEntry& entry : section.entries) {
            if (entry.keyword == "-") entry.value.clear();
        }
    }
    model.remove_if([](const Config::ConfigSection& section) {
        return section.name.empty() && section.entries.empty();
    });
    return model;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Invalid lines print a message each; keep libFuzzer's own output readable.
    setLogSink([](LogStream, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = memoryFile("input");
    static const std::string output = memoryFile("output");

    FILE* file = fopen(input.c_str(), "w");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) abort();

    for (bool keepEmptyLines : {false, true}) {
        Config first("");
        first.preserveEmptyLines(keepEmptyLines);
        if (!first.readFile(input) || !first.writeFile(output)) abort();
        Config second("");
        second.preserveEmptyLines(keepEmptyLines);
        if (!second.readFile(output)) abort();
        if (comparable(first, keepEmptyLines) != comparable(second, keepEmptyLines)) {
            fprintf(stderr, "written model does not read back unchanged\n");
            first.debug();
            abort();
        }
    }
    return 0;
}
