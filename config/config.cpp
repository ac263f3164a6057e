// Config: the in-memory model and its accessors (lookups, raw and typed getters and
// setters, sections). The file reader and writer live in configreader.cpp and
// configwriter.cpp.
#include "config/config.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

Config::Config(const std::string& filename) : filename(filename), keepEmptyLines(false) {
    if (!filename.empty()) readFile(filename);
}

void Config::getFilename(std::string& name) const { name = filename; }

void Config::preserveEmptyLines(bool preserve) { keepEmptyLines = preserve; }

bool Config::findSection(const std::string& name, std::list<ConfigSection>::iterator& section) {
    for (section = sections.begin(); section != sections.end(); ++section) {
        if (section->name == name) return true;
    }
    return false;
}

bool Config::findEntry(const std::string& keyword, const std::string& sectionName,
                       std::list<ConfigEntry>::iterator& entry) {
    std::list<ConfigSection>::iterator section;
    if (!findSection(sectionName, section)) return false;
    for (entry = section->entries.begin(); entry != section->entries.end(); ++entry) {
        if (entry->keyword == keyword) return true;
    }
    return false;
}

void Config::getVar(const std::string& keyword, std::string& value, const std::string& section) {
    std::list<ConfigEntry>::iterator entry;
    if (findEntry(keyword, section, entry)) value = entry->value;
}

void Config::setVar(const std::string& keyword, const std::string& value,
                    const std::string& sectionName, const std::string& comment) {
    if (keyword.empty()) return;
    addSection(sectionName, "");
    std::list<ConfigEntry>::iterator entry;
    // Markers are never merged: each stands for a line of its own.
    if (keyword != "-" && findEntry(keyword, sectionName, entry)) {
        entry->value = value;
        entry->comment = comment;
        return;
    }
    std::list<ConfigSection>::iterator section;
    findSection(sectionName, section);
    section->entries.push_back(ConfigEntry{keyword, value, comment});
}

void Config::delVar(const std::string& keyword, const std::string& sectionName) {
    if (keyword.empty() || keyword == "-") return;
    std::list<ConfigEntry>::iterator entry;
    std::list<ConfigSection>::iterator section;
    if (findEntry(keyword, sectionName, entry) && findSection(sectionName, section)) {
        section->entries.erase(entry);
    }
}

const char* Config::getCString(const std::string& keyword, const char* defaultValue,
                               const std::string& section) {
    std::list<ConfigEntry>::iterator entry;
    return findEntry(keyword, section, entry) ? entry->value.c_str() : defaultValue;
}

std::string Config::getString(const std::string& keyword, const std::string& defaultValue,
                              const std::string& section) {
    std::string value = defaultValue;
    getVar(keyword, value, section);
    return value;
}

int Config::getInt(const std::string& keyword, const std::string& defaultValue,
                   const std::string& section) {
    // strtol saturates at the range of long; keep doing so at the range of int rather
    // than letting the narrowing wrap around to an unrelated number.
    long value = getLong(keyword, defaultValue, section);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

long Config::getLong(const std::string& keyword, const std::string& defaultValue,
                     const std::string& section) {
    return strtol(getString(keyword, defaultValue, section).c_str(), nullptr, 10);
}

float Config::getFloat(const std::string& keyword, const std::string& defaultValue,
                       const std::string& section) {
    return static_cast<float>(getDouble(keyword, defaultValue, section));
}

double Config::getDouble(const std::string& keyword, const std::string& defaultValue,
                         const std::string& section) {
    return strtod(getString(keyword, defaultValue, section).c_str(), nullptr);
}

void Config::setInt(const std::string& keyword, int value, const std::string& section) {
    setVar(keyword, std::to_string(value), section, "");
}

void Config::setLong(const std::string& keyword, long value, const std::string& section) {
    setVar(keyword, std::to_string(value), section, "");
}

void Config::setFloat(const std::string& keyword, float value, const std::string& section) {
    setDouble(keyword, value, section);
}

void Config::setDouble(const std::string& keyword, double value, const std::string& section) {
    // "%f" writes every integer digit, so from about 1e24 on it no longer fits 31
    // characters; such values are stored in exponent form with the same six digits after
    // the point, which reads back through strtod like the plain form.
    char text[32];
    int length = snprintf(text, sizeof text, "%f", value);
    if (length < 0 || length >= static_cast<int>(sizeof text))
        snprintf(text, sizeof text, "%e", value);
    setVar(keyword, text, section, "");
}

void Config::setString(const std::string& keyword, const std::string& value,
                       const std::string& section) {
    setVar(keyword, value, section, "");
}

void Config::addSection(const std::string& name, const std::string& comment) {
    std::list<ConfigSection>::iterator section;
    if (!findSection(name, section)) sections.push_back(ConfigSection{name, comment, {}});
}

void Config::delSection(const std::string& name) {
    std::list<ConfigSection>::iterator section;
    if (findSection(name, section)) sections.erase(section);
}
