// Xmms2Control's playback commands, volume and seeking; see xmms2control.h.
#include <algorithm>
#include <deque>

#include "config/log.h"
#include "config/volume.h"
#include "player/xmms2control_internal.h"
#include "player/xmmsclient/getters.h"

using namespace xmms2control;

// Each command first takes an Exchange on this object, and a false hold makes it return at once.
// For play, stop and pause the result is 0 either way, so the caller cannot tell that nothing was
// sent. startOrTickle picks which playback command goes out.
int Xmms2Control::play() {
    Exchange hold(*this);
    if (!hold) return 0;
    startOrTickle();
    return 0;
}

int Xmms2Control::stop() {
    Exchange hold(*this);
    if (!hold) return 0;
    post(*connection, obj::kPlayback, cmd::kPlaybackStop, {});
    return 0;
}

int Xmms2Control::pause() {
    Exchange hold(*this);
    if (!hold) return 0;
    post(*connection, obj::kPlayback, cmd::kPlaybackPause, {});
    return 0;
}

// Returns -1 when there is no hold, when the status request fails, or when its first value is not
// a uint; otherwise it returns 0. A playing daemon is paused, and a paused or stopped one goes
// through startOrTickle.
int Xmms2Control::toggleplay() {
    Exchange hold(*this);
    if (!hold) return -1;
    Reply status;
    ask(*connection, status, obj::kPlayback, cmd::kPlaybackStatus, {});
    if (status.failed) {
        logOut("Couldn't get playback status: %s", status.errorText.c_str());
        return -1;
    }
    uint32_t value;
    if (!xmmsclient::readUint(xmmsclient::head(status.value), value)) {
        logOut("Broken resultset");
        return -1;
    }
    if (value == xmmsipc::kStatusPlaying)
        post(*connection, obj::kPlayback, cmd::kPlaybackPause, {});
    else
        startOrTickle();
    return 0;
}

void Xmms2Control::startOrTickle() {
    // fetchStatus gives 1 for playing, 0 for paused or a failed query, and -1 for stopped. A
    // playing daemon gets a tickle; every other answer, including a failed query, sends a start.
    bool playing = fetchStatus() == 1;
    post(*connection, obj::kPlayback, playing ? cmd::kPlaybackTickle : cmd::kPlaybackStart, {});
}

void Xmms2Control::jumpRel(int n) {
    Exchange hold(*this);
    if (!hold) return;
    // Setting the next entry relative to the current one does not change what plays on its own;
    // the tickle that follows makes the daemon move to it. With n = 1 that is the next entry, and
    // with -1 the previous one.
    post(*connection, obj::kPlaylist, cmd::kPlaylistSetNextRel, {Value::int64(n)});
    post(*connection, obj::kPlayback, cmd::kPlaybackTickle, {});
}

void Xmms2Control::next() { jumpRel(1); }

void Xmms2Control::prev() { jumpRel(-1); }

// Returns 0 when the query fails or no level can be read; in that case the learned channels are
// left as they were. With report false, a failure is not logged.
unsigned short Xmms2Control::readVolume(bool report) {
    Reply answer;
    ask(*connection, answer, obj::kPlayback, cmd::kPlaybackVolumeGet, {});
    uint32_t level = 0;
    const Value* levels = answer.failed ? nullptr : xmmsclient::head(answer.value);
    if (answer.failed) {
        if (report) logOut("Failed to get volume: %s", answer.errorText.c_str());
    } else if (xmmsclient::readUint(xmmsclient::property(levels, "out"), level)) {
        volumeChannels = {"out"};
        channelsLearned = true;
    } else if (levels && levels->is(xmmsipc::Type::Dict)) {
        // The output names its channels otherwise: the player's one level
        // is the loudest of them, and a level set goes to all of them.
        std::vector<std::string> channels;
        uint32_t loudest = 0;
        for (const xmmsipc::DictEntry& entry : levels->entries) {
            uint32_t channelLevel;
            if (!xmmsclient::readUint(&entry.value, channelLevel)) continue;
            channels.push_back(entry.key);
            loudest = std::max(loudest, channelLevel);
        }
        // For an answer such as {"left": 60, "right": 80}, the channels become left and right and
        // the level is 80. When no entry holds a uint, nothing is learned and 0 is returned.
        if (!channels.empty()) {
            volumeChannels = std::move(channels);
            channelsLearned = true;
            level = loudest;
        }
    }
    return static_cast<unsigned short>(level);
}

void Xmms2Control::sendVolume(unsigned short v, bool wait) {
    // Every channel's request goes out before any answer is waited for.
    std::deque<Reply> answers;
    for (const std::string& channel : volumeChannels) {
        answers.emplace_back();
        connection->request(answers.back(), obj::kPlayback, cmd::kPlaybackVolumeSet,
                            {Value::string(channel), clampedInt(v)});
    }
    bool reported = false;
    for (Reply& answer : answers) {
        // With wait, every reply is waited for, but only the first failure is logged.
        if (wait) {
            connection->wait(answer);
            if (answer.failed && !reported) {
                logOut("Failed to set volume: %s", answer.errorText.c_str());
                reported = true;
            }
        }
        // Without wait, this removes the reply from the connection's pending list before the deque
        // destroys it, and its answer is then dropped on arrival. After a wait, the reply is no
        // longer pending, so nothing is removed.
        connection->forget(answer);
    }
}

unsigned short Xmms2Control::volume() {
    Exchange hold(*this);
    // With no hold, knownVolume supplies the volume instead of the daemon.
    if (!hold) return knownVolume();
    currentVolume = readVolume(true);
    return currentVolume;
}

void Xmms2Control::volume(unsigned short v) {
    Exchange hold(*this);
    if (!hold) return;
    currentVolume = std::min(v, volume::kMax);
    // This form can afford to wait: learn the channels first if no read has.
    if (!channelsLearned) readVolume(false);
    sendVolume(currentVolume, true);
}

void Xmms2Control::volumeNoWait(unsigned short v) {
    Exchange hold(*this);
    if (!hold) return;
    // Unlike volume(v), this form never learns the channels first, so it sends to whatever
    // volumeChannels holds, possibly none.
    currentVolume = std::min(v, volume::kMax);
    sendVolume(currentVolume, false);
}

unsigned short Xmms2Control::volumeRelNoWait(short delta) {
    Exchange hold(*this);
    if (!hold) return knownVolume();
    // A cached volume above 100 is not trusted as a base and is read again from the daemon.
    if (currentVolume > 100) currentVolume = readVolume(true);
    // The sum is cast to unsigned short. For example, 50 + -60 becomes 65526, which
    // wrappedBelowZero is checked against before the kMax cap is applied.
    currentVolume = static_cast<unsigned short>(currentVolume + delta);
    if (volume::wrappedBelowZero(currentVolume))
        currentVolume = 0;
    else if (currentVolume > volume::kMax)
        currentVolume = volume::kMax;
    sendVolume(currentVolume, false);
    return currentVolume;
}

void Xmms2Control::seek(long ms) {
    Exchange hold(*this);
    if (!hold) return;
    // Protocol 24 has no one-argument seek: an absolute seek is seek_ms(ms, SET).
    post(*connection, obj::kPlayback, cmd::kPlaybackSeekMs,
         {clampedInt(static_cast<uint32_t>(ms)), Value::int64(xmmsipc::kSeekSet)});
}
