// Socket side of our XMMS2 client library: opening the stream socket of an IPC path
// (read by ipc_path.h), and the per-user default paths (IPC socket, configuration
// directory).
//
// Usage:
//   std::optional<std::string> path = xmmsclient::defaultIpcPath();  // $XMMS_PATH or the user's
//   int fd = xmmsclient::openIpcSocket(*path, 5000);  // -1 when nothing answers there (in 5 s)
#pragma once

#include <optional>
#include <string>

namespace xmmsclient {

// Connected stream socket (close-on-exec) for the IPC path, or -1. With a
// positive `timeoutMs` a connection not made within it (a TCP peer that does not
// answer, a unix socket whose queue is full) counts as none.
int openIpcSocket(const std::string& path, int timeoutMs = 0);

// $XMMS_PATH when set and shorter than 255 bytes, else unix:///tmp/xmms-ipc-<login>
// with the login from the password database; nothing when there is no entry.
std::optional<std::string> defaultIpcPath();

// $XDG_CONFIG_HOME/xmms2 when set and not empty, else <home>/.config/xmms2 with
// the home directory from the password database; nothing when there is no entry.
std::optional<std::string> userConfigDir();

}  // namespace xmmsclient
