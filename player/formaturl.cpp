// Paths given by the user as the daemon's URLs; see formaturl.h.
#include "player/formaturl.h"

#include <stdlib.h>
#include <string.h>

char* format_url(const char* path, GFileTest test) {
    const char* colon = strchr(path, ':');
    if (colon && colon[1] == '/' && colon[2] == '/') return g_strdup_printf("%s", path);
    char resolved[4096];
    if (realpath(path, resolved) && g_file_test(resolved, test))
        return g_strdup_printf("file://%s", resolved);
    return nullptr;
}
