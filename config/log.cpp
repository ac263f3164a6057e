// The log sink; see log.h.
#include "config/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace {

// One lock serves the sink and every write through it, so each printed piece reaches the sink
// whole and LogCapture's texts are read and cleared under the same lock that appends to them.
std::mutex sinkLock;
// A function-local static exists on first use, whatever order static objects are initialised in;
// while it holds no target, logWrite falls back to standard output and error.
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

void writeStandard(LogStream stream, std::string_view text) {
    std::FILE* file = stream == LogStream::Out ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), file);
}

// Formats into a 512-byte buffer first and only longer texts take a second pass. A 700-character
// text makes vsnprintf return 700, so a 701-byte string is filled from `again`, because the first
// pass used up `args`, and the terminating NUL is then popped. A negative length prints nothing.
void vlog(LogStream stream, const char* format, va_list args) {
    char small[512];
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(length) < sizeof small) {
        va_end(again);
        logWrite(stream, std::string_view(small, static_cast<size_t>(length)));
        return;
    }
    std::string big(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    va_end(again);
    big.pop_back();
    logWrite(stream, big);
}

}  // namespace

// The sink runs while the non-recursive lock is held, so a sink must not print through logWrite,
// logOut or logErr itself.
void logWrite(LogStream stream, std::string_view text) {
    std::lock_guard<std::mutex> hold(sinkLock);
    const LogSink& sink = currentSink();
    if (sink)
        sink(stream, text);
    else
        writeStandard(stream, text);
}

void logOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(LogStream::Out, format, args);
    va_end(args);
}

void logErr(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(LogStream::Err, format, args);
    va_end(args);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> hold(sinkLock);
    return std::exchange(currentSink(), std::move(sink));
}

// Written under the sink's lock, read under it too.
struct LogCapture::Texts {
    std::string out, err;
};

// The sink captures a raw pointer to the heap-held Texts. The destructor body puts `previous` back
// before the members are destroyed, so no sink can reach freed texts.
LogCapture::LogCapture() : texts(std::make_unique<Texts>()) {
    Texts* into = texts.get();
    previous = setLogSink([into](LogStream stream, std::string_view text) {
        (stream == LogStream::Out ? into->out : into->err).append(text);
    });
}

LogCapture::~LogCapture() { setLogSink(std::move(previous)); }

// Returns a copy taken under the lock, because the sink may be appending from another thread.
std::string LogCapture::out() const {
    std::lock_guard<std::mutex> hold(sinkLock);
    return texts->out;
}

std::string LogCapture::err() const {
    std::lock_guard<std::mutex> hold(sinkLock);
    return texts->err;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> hold(sinkLock);
    texts->out.clear();
    texts->err.clear();
}
