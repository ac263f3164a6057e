// Xmms2Control's link to the daemon: opening it, noticing its loss, and the
// thread that connects again; see xmms2control.h.
//
// Every public operation takes `exchange` for its whole exchange with the
// daemon (send, wait, read, release), so the event-loop thread's commands and
// the refresh thread's queries never interleave on the one connection.
#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "config/log.h"
#include "player/xmms2control_internal.h"
#include "player/xmmsclient/transport.h"

using namespace xmms2control;

namespace {

// currentVolume once connected; any level above 100 has yet to be read.
const unsigned short unreadVolume = 111;
// Pauses between reconnection attempts: doubling from the first to the last.
constexpr std::chrono::milliseconds firstRetryDelay{500};
constexpr std::chrono::milliseconds lastRetryDelay{5000};

using Lock = std::lock_guard<std::mutex>;

// The daemon's address: the link's, else the client configuration's
// "ipcpath"; none lets the connection form its default.
std::optional<std::string> daemonPath(const DaemonLink& link, const ClientConfig& config) {
    if (!link.path.empty()) return link.path;
    if (const char* ipcpath = config.lookup("ipcpath")) return std::string(ipcpath);
    return std::nullopt;
}

}  // namespace

std::unique_ptr<Xmms2Control> Xmms2Control::open(const DaemonLink& link, std::string& failure) {
    std::unique_ptr<Xmms2Control> control(new Xmms2Control(link));
    if (!control->connectFirst(link, failure)) return nullptr;
    return control;
}

bool Xmms2Control::probe(const DaemonLink& link, std::string& address, std::string& failure) {
    // Read as open() reads it, without the lines it prints on the way.
    const LogSink previous = setLogSink([](LogStream, std::string_view) {});
    const ClientConfig config(read_config());
    setLogSink(previous);
    const std::optional<std::string> path = daemonPath(link, config);
    // The connection forms the same default itself when given none.
    const std::optional<std::string> shown = path ? path : xmmsclient::defaultIpcPath();
    address = shown ? *shown : "";
    xmmsclient::Connection connection(kClientName);
    connection.setTimeout(link.timeoutMs);
    if (connection.connect(path ? path->c_str() : nullptr)) return true;
    const char* reason = connection.lastError();
    failure = reason ? reason : "no address: no daemon path is set and no default can be formed";
    return false;
}

Xmms2Control::Xmms2Control(const DaemonLink& link)
    : timeoutMs(link.timeoutMs), reconnects(link.reconnects) {}

bool Xmms2Control::connectFirst(const DaemonLink& link, std::string& failure) {
    clientConfig = ClientConfig(read_config());
    connection = newConnection();
    path = daemonPath(link, clientConfig);
    logOut("path =\n");
    currentVolume = unreadVolume;
    if (openConnection(*connection)) {
        linked = everLinked = true;
    } else {
        const char* reason = connection->lastError();
        if (!reconnects || !link.waitAtStart) {
            failure = std::string("Could not connect to xmms2d: ") + (reason ? reason : "");
            return false;
        }
        logOut("Waiting for xmms2d: %s\n", reason ? reason : "");
    }
    if (reconnects) retrier = std::thread(&Xmms2Control::retry, this);
    return true;
}

std::unique_ptr<xmmsclient::Connection> Xmms2Control::newConnection() const {
    auto fresh = std::make_unique<xmmsclient::Connection>(kClientName);
    fresh->setTimeout(timeoutMs);
    return fresh;
}

bool Xmms2Control::openConnection(xmmsclient::Connection& fresh) const {
    return fresh.connect(path ? path->c_str() : nullptr);
}

Xmms2Control::~Xmms2Control() {
    {
        Lock hold(retryLock);
        stopping = true;
    }
    retryWake.notify_one();
    if (retrier.joinable()) retrier.join();
    Lock hold(exchange);
    connection.reset();
}

// Called with `exchange` held: a connection that broke is given up, once, and
// the reconnecting thread woken.
void Xmms2Control::noticeLoss() {
    if (!reconnects || !linked || connection->connected()) return;
    const char* why = connection->lastError();
    logOut("Lost the connection to xmms2d: %s\n", why ? why : "");
    {
        Lock hold(retryLock);
        linked = false;
    }
    retryWake.notify_one();
}

void Xmms2Control::retry() {
    std::unique_lock<std::mutex> hold(retryLock);
    while (!stopping) {
        retryWake.wait(hold, [this] { return stopping || !linked; });
        for (auto delay = firstRetryDelay; !stopping && !linked;
             delay = std::min(delay * 2, lastRetryDelay)) {
            if (retryWake.wait_for(hold, delay, [this] { return stopping; })) break;
            // Connecting may take up to the timeout: the operations meanwhile find
            // `exchange` free and the control unlinked, and return at once.
            hold.unlock();
            reconnect();
            hold.lock();
        }
    }
}

void Xmms2Control::reconnect() {
    std::unique_ptr<xmmsclient::Connection> fresh = newConnection();
    if (!openConnection(*fresh)) return;
    Lock hold(exchange);
    connection = std::move(fresh);
    linked = true;
    logOut(everLinked ? "Reconnected to xmms2d\n" : "Connected to xmms2d\n");
    everLinked = true;
    restore();
    noticeLoss();  // the daemon may have gone again meanwhile
}

// Brings a new connection to where the broken one was: the broadcasts followed
// before followed again, and what they kept up to date read anew.
void Xmms2Control::restore() {
    if (followingConfig)
        followingConfig = connection->subscribe(xmmsipc::broadcast::kConfigValueChanged);
    repeatAllState = -1;
    equalizerState = {};
    if (followingPlaylist) {
        followingPlaylist = false;
        followPlaylist();
    }
    if (followingLibrary) {
        followingLibrary = false;
        followLibrary();
    }
    // Another daemon, another library: whatever was shown is read anew.
    ++libraryChangeCount;
    updatePending = false;
    queueEvent({PlaylistEvent::Reload});
    queueEvent({PlaylistEvent::AllInfoChanged});
    // Another daemon may have other channels, and surely its own level.
    volumeChannels = {"out"};
    channelsLearned = false;
    currentVolume = readVolume(false);
}

unsigned short Xmms2Control::lastVolume() {
    Lock hold(exchange);
    return knownVolume();
}

unsigned short Xmms2Control::knownVolume() const { return currentVolume > 100 ? 0 : currentVolume; }
