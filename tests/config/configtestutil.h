// Helpers shared by the Config tests: a private temporary directory for test files,
// whole-file reads, the reader's invalid-line message, and readable printing of model
// records in assertion failures.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

#include "config/config.h"

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "configtest.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        dir = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Creates `name` holding exactly `content`; returns its path.
    std::string write(const std::string& name, const std::string& content) const {
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }

private:
    std::string dir;
};

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string invalidMessage(const std::string& file, int line, const std::string& text) {
    return "Config:" + file + ":" + std::to_string(line) + ": Invalid format: " + text +
           "\nValid format is 'keyword = value' or 'keyword value'\n";
}

// Printers found by gtest through argument-dependent lookup.
inline void PrintTo(const Config::ConfigEntry& entry, std::ostream* os) {
    *os << "{" << testing::PrintToString(entry.keyword) << ", "
        << testing::PrintToString(entry.value) << ", " << testing::PrintToString(entry.comment)
        << "}";
}

inline void PrintTo(const Config::ConfigSection& section, std::ostream* os) {
    *os << "[" << testing::PrintToString(section.name) << " "
        << testing::PrintToString(section.comment) << " " << testing::PrintToString(section.entries)
        << "]";
}
