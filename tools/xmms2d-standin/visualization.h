// The stand-in daemon's visualization object (object 7): daemon-wide ids, their
// properties and format counter, the two transports (UDP datagrams on a
// loopback port of its own, SysV shared memory with its two semaphores), and a
// source of chunks while playing: a 1 kHz test tone of amplitude 16384 on both
// channels, as spectrum, peak or PCM values, about 86 chunks a second.
//
//   VisualizationHub vis(2000);                     // grace in chunks
//   Outcome o = vis.handle(connection, unixSocket, command, args);   // a request
//   poll(... vis.udpSocket() ...); vis.receive();   // "H" and "T" datagrams
//   vis.tick(now, playing, trackId);                // sends the chunks due by now
//   vis.connectionClosed(connection);
//   for (auto& why : vis.takeFaults()) log("FAULT: " + why);
//   for (auto& line : vis.takeDatagramLines()) log(line);
//
// What the real daemon would take but a correct client never does is a fault:
// datagrams of the wrong size or for an unknown id, a stream that runs out of
// grace, a connection that closes with ids not shut down, shared memory over
// TCP or attached more than once.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/xmms2d-standin/requests.h"

class VisualizationHub {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kDefaultGrace = 2000;

    // `pulse`: the tone swells and fades once a second instead of holding still.
    explicit VisualizationHub(int grace = kDefaultGrace, bool pulse = false);
    // The daemon quits: "K" to every UDP client, segments and semaphores let go.
    ~VisualizationHub();
    VisualizationHub(const VisualizationHub&) = delete;
    VisualizationHub& operator=(const VisualizationHub&) = delete;

    // The log name of a visualization command; null when there is no such command.
    static const char* requestName(uint32_t command);

    Outcome handle(int64_t connection, bool unixSocket, uint32_t command,
                   const std::vector<xmmsipc::Value>& args);
    void connectionClosed(int64_t connection);

    // The datagram socket, -1 before the first init_udp.
    int udpSocket() const { return udp_; }
    void receive();

    // Sends the chunks due by `now` while `playing`; a change of `track` while
    // playing ends the old track with a short chunk.
    void tick(Clock::time_point now, bool playing, int64_t track);
    // When the next chunk is due, while anything streams.
    std::optional<Clock::time_point> nextChunk() const;

    std::vector<std::string> takeFaults();
    // Log lines for the datagrams received: "vis_udp H 0", "vis_udp T 0".
    std::vector<std::string> takeDatagramLines();

private:
    struct Id;
    Id* find(int64_t id);
    void remove(Id& id, bool sayGone);
    void send(Id& id, int frames);
    std::string setProperty(Id& id, const std::string& key, const std::string& value);

    const int grace_;
    const bool pulse_;
    std::vector<Id*> ids_;  // by id number; null where free
    int udp_ = -1;
    uint64_t frame_ = 0;  // the tone's next sample
    bool playing_ = false;
    int64_t track_ = -1;
    Clock::time_point anchor_;  // when chunk number `sent_` of this run was due
    uint64_t sent_ = 0;
    std::vector<std::string> faults_;
    std::vector<std::string> datagramLines_;
};
