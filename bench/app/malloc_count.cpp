// A preloadable library that counts heap allocations per thread and prints
// each thread's count on standard error when the thread ends, so that the
// refresh thread's allocations per tick can be measured in the real program:
//
//   LD_PRELOAD=build/bench/app/libbrelko_malloc_count.so build/app/brelko
//
// It wraps malloc, calloc and realloc (operator new goes through malloc).
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace {

using Malloc = void* (*)(std::size_t);
using Calloc = void* (*)(std::size_t, std::size_t);
using Realloc = void* (*)(void*, std::size_t);

__attribute__((tls_model("initial-exec"))) thread_local unsigned long allocations = 0;
pthread_key_t reporter;
pthread_once_t once = PTHREAD_ONCE_INIT;

void report(void*) {
    char line[96];
    int n = std::snprintf(line, sizeof line, "malloc_count: thread %lu made %lu allocations\n",
                          static_cast<unsigned long>(pthread_self()), allocations);
    if (n > 0 && write(2, line, static_cast<std::size_t>(n)) < 0) return;
}

void makeKey() { pthread_key_create(&reporter, report); }

// Registers the thread for its report on its first allocation.
void count() {
    if (allocations++ == 0) {
        pthread_once(&once, makeKey);
        pthread_setspecific(reporter, &allocations);
    }
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
    static Malloc real = reinterpret_cast<Malloc>(dlsym(RTLD_NEXT, "malloc"));
    count();
    return real(size);
}

// dlsym may itself call calloc before the real one is known: serve that
// from a small static pool.
extern "C" void* calloc(std::size_t count_, std::size_t size) {
    static Calloc real = nullptr;
    static bool looking = false;
    if (!real) {
        if (looking) {
            static char pool[256];
            return pool;
        }
        looking = true;
        real = reinterpret_cast<Calloc>(dlsym(RTLD_NEXT, "calloc"));
    }
    count();
    return real(count_, size);
}

extern "C" void* realloc(void* pointer, std::size_t size) {
    static Realloc real = reinterpret_cast<Realloc>(dlsym(RTLD_NEXT, "realloc"));
    count();
    return real(pointer, size);
}
