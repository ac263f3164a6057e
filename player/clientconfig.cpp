// Reads the XMMS2 client configuration file "cli.conf"; see clientconfig.h.
#include "player/clientconfig.h"

#include <glib.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <xmmsclient/xmmsclient.h>

#include <limits>
#include <utility>

#include "config/log.h"

const char defaultconfig[] =
    "ipcpath=NULL\n"
    "statusformat=${artist} - ${title}\n"
    "listformat=${artist} - ${title} (${minutes}:${seconds})\n"
    "autostart=true\n";

namespace {

// Reads at most `limit` bytes of the stream, stopping early at its end or at
// a read error. The result is always terminated; free it with g_free.
gchar* read_text(FILE* file, size_t limit) {
    GString* text = g_string_sized_new(limit < 65536 ? limit + 1 : 65536);
    char chunk[4096];
    while (text->len < limit) {
        size_t want = MIN(sizeof chunk, limit - text->len);
        size_t got = fread(chunk, 1, want, file);
        if (got == 0) break;
        g_string_append_len(text, chunk, got);
    }
    return g_string_free(text, FALSE);
}

// Creates the file with the default content, making its directory first.
void create_default_file(const char* confdir, const char* path) {
    gchar* dir = g_build_path("/", confdir, "clients", NULL);
    g_mkdir_with_parents(dir, 0755);
    g_free(dir);
    FILE* file = fopen(path, "w+");
    if (!file) {
        logOut(
            "Could not create configfile: %s\n"
            "Make sure you have write permissions to that location.",
            path);
        return;
    }
    fwrite(defaultconfig, 1, strlen(defaultconfig), file);
    fclose(file);
}

// The file's text, or null (after saying why) when it cannot be had.
gchar* load_file(const char* confdir, const char* path) {
    if (!g_file_test(path, G_FILE_TEST_EXISTS)) create_default_file(confdir, path);
    if (!g_file_test(path, G_FILE_TEST_EXISTS)) return nullptr;
    FILE* file = fopen(path, "r");
    if (!file) {
        logOut("Could not open configfile %s", path);
        return nullptr;
    }
    // Without a size the whole stream is read.
    size_t limit = std::numeric_limits<size_t>::max();
    struct stat info;
    if (fstat(fileno(file), &info) == 0)
        limit = info.st_size;
    else
        logOut("fstat");
    gchar* text = read_text(file, limit);
    fclose(file);
    return text;
}

}  // namespace

ConfigEntries read_config() {
    char confdir[4096];
    // No configuration directory: nothing on disk to read or create.
    if (!xmmsc_userconfdir_get(confdir, sizeof confdir)) return parse_config(defaultconfig);
    gchar* path = g_build_path("/", confdir, "clients", "cli.conf", NULL);
    logOut("config=%s\n", path);
    gchar* text = load_file(confdir, path);
    g_free(path);
    ConfigEntries entries = parse_config(text ? text : defaultconfig);
    g_free(text);
    return entries;
}

ConfigEntries parse_config(const char* text) {
    ConfigEntries entries;
    gchar** lines = g_strsplit(text, "\n", 0);
    for (gchar** line = lines; *line; ++line) {
        gchar** parts = g_strsplit(*line, "=", 2);
        if (parts[0] && parts[1]) {
            std::optional<std::string> value;
            if (g_ascii_strcasecmp(parts[1], "NULL") != 0) value = parts[1];
            entries[parts[0]] = std::move(value);
        }
        g_strfreev(parts);
    }
    g_strfreev(lines);
    return entries;
}

const char* ClientConfig::lookup(const char* key) const {
    auto it = entries.find(key);
    return it != entries.end() && it->second ? it->second->c_str() : nullptr;
}
