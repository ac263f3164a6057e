// Socket opening and the per-user default paths; see transport.h.
#include "player/xmmsclient/transport.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "player/xmmsclient/ipc_path.h"

namespace xmmsclient {

namespace {

// connect(), given at most `timeoutMs` when positive (else as long as it takes).
bool connectWithin(int fd, const sockaddr* address, socklen_t length, int timeoutMs) {
    // Without a limit this is a plain blocking connect, and its result is the only answer.
    if (timeoutMs <= 0) return connect(fd, address, length) == 0;
    const int flags = fcntl(fd, F_GETFL);
    // Non-blocking mode makes connect return at once with EINPROGRESS instead of waiting; the
    // original flags are kept so they can be put back afterwards.
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    // A connect that completes immediately skips the poll entirely.
    bool made = connect(fd, address, length) == 0;
    if (!made && errno == EINPROGRESS) {
        pollfd writable{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // poll returns 1 once the socket is writable and 0 when the limit runs out, but writable
        // alone does not mean connected: SO_ERROR holds the connect's own outcome, and only zero
        // counts as made.
        made = poll(&writable, 1, timeoutMs) == 1 &&
               getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    // The connection's reads and writes block (within their own limits).
    return made && fcntl(fd, F_SETFL, flags) == 0;
}

int openUnix(const std::string& file, int timeoutMs) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, so a name filling the whole array is refused
    // rather than sent unterminated.
    if (file.size() >= sizeof addr.sun_path) return -1;  // the OS would cut the name
    // The + 1 copies the zero byte as well.
    std::memcpy(addr.sun_path, file.c_str(), file.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (!connectWithin(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr, timeoutMs)) {
        close(fd);
        return -1;
    }
    return fd;
}

int openTcp(const xmmsipc::IpcAddress& a, int timeoutMs) {
    addrinfo hints{};
    // The ipv6 flag limits the lookup to one address family.
    hints.ai_family = a.ipv6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // An empty host is passed as null, so the lookup resolves the service on the local machine.
    if (getaddrinfo(a.host.empty() ? nullptr : a.host.c_str(), a.port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // Addresses are tried in lookup order, and the loop ends at the first one that connects
    // because fd is then no longer negative.
    for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        if (!connectWithin(fd, ai->ai_addr, ai->ai_addrlen, timeoutMs)) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        // Requests are small and each is written whole; don't let Nagle hold the second of a pair.
        const int one = 1;
        // The result is not checked; if it fails, the socket still works, only without the option.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

// The current user's password entry, or nothing.
std::optional<passwd> ownPasswordEntry(std::vector<char>& storage) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf can report no known limit (-1), in which case 16384 bytes are used.
    storage.resize(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, storage.data(), storage.size(), &result) != 0 || !result)
        return std::nullopt;
    // The copied entry's string pointers point into the caller's storage, which must outlive every
    // use of the entry.
    return entry;
}

}  // namespace

int openIpcSocket(const std::string& path, int timeoutMs) {
    const xmmsipc::IpcAddress a = xmmsipc::parseIpcPath(path);
    switch (a.kind) {
        case xmmsipc::IpcAddress::Kind::Unix:
            return openUnix(a.socketFile, timeoutMs);
        case xmmsipc::IpcAddress::Kind::Tcp:
            return openTcp(a, timeoutMs);
        case xmmsipc::IpcAddress::Kind::Invalid:
            break;
    }
    return -1;
}

std::optional<std::string> defaultIpcPath() {
    // The length test applies only to XMMS_PATH; a longer value is ignored and the
    // password-database default is used instead.
    if (const char* env = std::getenv("XMMS_PATH"); env && std::strlen(env) < 255)
        return std::string(env);
    std::vector<char> storage;
    const std::optional<passwd> pw = ownPasswordEntry(storage);
    if (!pw) return std::nullopt;
    return std::string("unix:///tmp/xmms-ipc-") + pw->pw_name;
}

std::optional<std::string> userConfigDir() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/xmms2";
    std::vector<char> storage;
    const std::optional<passwd> pw = ownPasswordEntry(storage);
    if (!pw) return std::nullopt;
    // For the home directory /home/me this gives "/home/me/.config/xmms2".
    return std::string(pw->pw_dir) + "/.config/xmms2";
}

}  // namespace xmmsclient
