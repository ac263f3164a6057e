// The daemon's IPC paths ("unix:///tmp/xmms-ipc-bob", "tcp://[::1]:9667"), read the way
// the reference client reads them, so that the client and the daemon stand-in both take
// the same string to the same socket.
//
// Usage:
//   xmmsipc::IpcAddress a = xmmsipc::parseIpcPath("tcp://myhost");  // Tcp, "myhost", "9667"
//   if (a.kind == xmmsipc::IpcAddress::Kind::Unix) connectTo(a.socketFile);
#pragma once

#include <string>

namespace xmmsipc {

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

}  // namespace xmmsipc
