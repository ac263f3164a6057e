// The XMMS2 client configuration file "cli.conf": where the daemon listens
// ("ipcpath") and two format strings, as "key=value" lines.
//
// read_config() finds the file under the user's XMMS2 configuration
// directory, creates it with `defaultconfig` when missing, and returns its
// keys and values as a GLib string table (a value of "NULL" in any case is
// entered as a null value). The player stores that table in `config` at
// start-up and registers free_config() with atexit.
#pragma once

#include <glib.h>

// The table read at start-up, or null before; owns its keys and values.
extern GHashTable* config;
// Borrowed from `config`: null when missing or "NULL".
extern char* statusformat;
extern char* listformat;
// Content written into a new "cli.conf": four lines, 118 characters.
extern const char defaultconfig[];

GHashTable* read_config();
// Parses "key=value" lines; the caller owns the table (g_hash_table_destroy).
GHashTable* parse_config(const char* text);
// Destroys `config`, if any, and forgets it.
void free_config();
