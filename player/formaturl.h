// The daemon's URL form of a path given by the user:
//   char* url = format_url(path, G_FILE_TEST_IS_DIR);  // null: not a URL nor such a path
//   ... g_free(url);
// URLs ("scheme://...") are copied unchanged, local paths resolved to "file://"
// plus their absolute path when `test` holds for them.
#pragma once

#include <glib.h>

char* format_url(const char* path, GFileTest test);
