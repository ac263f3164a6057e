// The default skin's files as compiled into the program: a table generated
// at build time from res/winamp (see embedfiles.cmake). Read it through
// builtinSkinFile() in skin/skinfiles.h.
#pragma once

#include <cstddef>

struct BuiltinFile {
    const char* name;  // file name inside the skin directory, e.g. "MAIN.PNG"
    const unsigned char* data;
    size_t size;
};

extern const BuiltinFile builtinSkinFiles[];
extern const size_t builtinSkinFileCount;
