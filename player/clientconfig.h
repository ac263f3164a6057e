// The XMMS2 client configuration file "cli.conf": where the daemon listens
// ("ipcpath") and two format strings, as "key=value" lines.
//
// read_config() finds the file under the user's XMMS2 configuration
// directory, creates it with `defaultconfig` when missing, and returns its
// keys and values (a value of "NULL" in any case is entered as no value).
// The player keeps them in a ClientConfig of its own:
//   ClientConfig config(read_config());
//   const char* ipcpath = config.lookup("ipcpath");  // null: missing or "NULL"
#pragma once

#include <map>
#include <optional>
#include <string>

// Every key with its value; nullopt for a null value.
using ConfigEntries = std::map<std::string, std::optional<std::string>>;

// Content written into a new "cli.conf": four lines, 118 characters.
extern const char defaultconfig[];

ConfigEntries read_config();
// Parses "key=value" lines; a key given twice keeps its later value.
ConfigEntries parse_config(const char* text);

class ClientConfig {
public:
    ClientConfig() = default;
    explicit ClientConfig(ConfigEntries entries) : entries(std::move(entries)) {}

    // Null when missing or "NULL"; valid while the configuration lives unchanged.
    const char* lookup(const char* key) const;
    const char* statusformat() const { return lookup("statusformat"); }
    const char* listformat() const { return lookup("listformat"); }

private:
    ConfigEntries entries;
};
