// IPC path parsing; see ipc_path.h.
#include "player/xmmsclient/ipc_path.h"

#include <strings.h>

#include "player/xmmsclient/ipc_message.h"

namespace xmmsipc {

// Splits off the scheme at "://" and cuts the rest at its first '/'. A string without a scheme
// reads as a unix path: "/tmp/sock" gives an empty host part and path part "tmp/sock", so
// socketFile is "/tmp/sock" again.
IpcAddress parseIpcPath(const std::string& path) {
    IpcAddress a;
    std::string proto, rest = path;
    if (const size_t sep = path.find("://"); sep != std::string::npos) {
        proto = path.substr(0, sep);
        rest = path.substr(sep + 3);
    }
    const size_t slash = rest.find('/');
    std::string hostPart = rest.substr(0, slash);
    const std::string pathPart = slash == std::string::npos ? "" : rest.substr(slash + 1);

    if (proto.empty() || strcasecmp(proto.c_str(), "unix") == 0) {
        a.kind = IpcAddress::Kind::Unix;
        a.socketFile = "/" + pathPart;
        return a;
    }
    // Any scheme other than unix or tcp leaves kind Invalid.
    if (strcasecmp(proto.c_str(), "tcp") != 0) return a;

    if (const size_t at = hostPart.rfind('@'); at != std::string::npos) hostPart.erase(0, at + 1);
    std::string portText;
    // "[::1]:1234" gives host "::1" and port "1234". A missing ']' or any character but ':' after
    // it leaves the address Invalid.
    if (!hostPart.empty() && hostPart[0] == '[') {
        const size_t close = hostPart.find(']');
        if (close == std::string::npos) return a;
        a.host = hostPart.substr(1, close - 1);
        a.ipv6 = true;
        if (close + 1 < hostPart.size()) {
            if (hostPart[close + 1] != ':') return a;
            portText = hostPart.substr(close + 2);
        }
    } else if (const size_t colon = hostPart.rfind(':'); colon != std::string::npos) {
        a.host = hostPart.substr(0, colon);
        portText = hostPart.substr(colon + 1);
    } else {
        a.host = hostPart;
    }
    a.kind = IpcAddress::Kind::Tcp;
    a.port = portText.empty() ? kDefaultTcpPort : portText;
    return a;
}

}  // namespace xmmsipc
