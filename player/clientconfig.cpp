// Reads the XMMS2 client configuration file "cli.conf"; see clientconfig.h.
#include "player/clientconfig.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <xmmsclient/xmmsclient.h>

#include <limits>

GHashTable* config = nullptr;
char* statusformat = nullptr;
char* listformat = nullptr;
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
        printf(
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
        printf("Could not open configfile %s", path);
        return nullptr;
    }
    // Without a size the whole stream is read.
    size_t limit = std::numeric_limits<size_t>::max();
    struct stat info;
    if (fstat(fileno(file), &info) == 0)
        limit = info.st_size;
    else
        printf("fstat");
    gchar* text = read_text(file, limit);
    fclose(file);
    return text;
}

}  // namespace

GHashTable* read_config() {
    char confdir[4096];
    // No configuration directory: nothing on disk to read or create.
    if (!xmmsc_userconfdir_get(confdir, sizeof confdir)) return parse_config(defaultconfig);
    gchar* path = g_build_path("/", confdir, "clients", "cli.conf", NULL);
    printf("config=%s\n", path);
    gchar* text = load_file(confdir, path);
    g_free(path);
    GHashTable* table = parse_config(text ? text : defaultconfig);
    g_free(text);
    return table;
}

GHashTable* parse_config(const char* text) {
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    gchar** lines = g_strsplit(text, "\n", 0);
    for (gchar** line = lines; *line; ++line) {
        gchar** parts = g_strsplit(*line, "=", 2);
        if (parts[0] && parts[1]) {
            gchar* value = g_ascii_strcasecmp(parts[1], "NULL") == 0 ? nullptr : g_strdup(parts[1]);
            g_hash_table_insert(table, g_strdup(parts[0]), value);
        }
        g_strfreev(parts);
    }
    g_strfreev(lines);
    return table;
}

void free_config() {
    if (config) g_hash_table_destroy(config);
    config = nullptr;
    statusformat = nullptr;
    listformat = nullptr;
}
