// Socket side of our XMMS2 client library: IPC path parsing, opening the stream
// socket, and the per-user default paths (IPC socket, configuration directory).
//
// Usage:
//   std::optional<std::string> path = xmmsclient::defaultIpcPath();  // $XMMS_PATH or the user's
//   socket int fd = xmmsclient::openIpcSocket(*path);                       // -1 when nothing
//   answers there
#pragma once

#include <optional>
#include <string>

namespace xmmsclient {

// Where an IPC path leads: unix socket file, or TCP host and port.
struct IpcAddress {
    enum class Kind { Unix, Tcp, Invalid } kind = Kind::Invalid;
    std::string socketFile;  // Unix: the file name
    std::string host;        // Tcp: empty for the local machine
    std::string port;        // Tcp
    bool ipv6 = false;       // Tcp: the host was bracketed
};

// Splits "proto://host/path" the way the reference client does (unix ignores the
// host part; tcp takes the port after the last ':' or after "[v6]").
IpcAddress parseIpcPath(const std::string& path);

// Connected stream socket (close-on-exec) for the path, or -1.
int openIpcSocket(const std::string& path);

// $XMMS_PATH when set and shorter than 255 bytes, else unix:///tmp/xmms-ipc-<login>
// with the login from the password database; nothing when there is no entry.
std::optional<std::string> defaultIpcPath();

// $XDG_CONFIG_HOME/xmms2 when set and not empty, else <home>/.config/xmms2 with
// the home directory from the password database; nothing when there is no entry.
std::optional<std::string> userConfigDir();

}  // namespace xmmsclient
