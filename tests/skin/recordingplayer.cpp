// Recording definitions of the Xmms2Control operations used by the skin's
// hit tests (see recordingplayer.h).
#include "tests/skin/recordingplayer.h"

#include "player/xmms2control.h"

// Each recorded operation appends its call text here in call order; nothing in this file clears
// it.
std::vector<std::string> playerCalls;

// The connection and path stay null, so constructing this object connects to nothing.
Xmms2Control::Xmms2Control() : connection(nullptr), path(nullptr), currentVolume(0) {}
Xmms2Control::~Xmms2Control() = default;

int Xmms2Control::play() {
    // Each int operation records its call and reports 0.
    playerCalls.push_back("play()");
    return 0;
}

int Xmms2Control::stop() {
    playerCalls.push_back("stop()");
    return 0;
}

int Xmms2Control::toggleplay() {
    playerCalls.push_back("toggleplay()");
    return 0;
}

void Xmms2Control::next() { playerCalls.push_back("next()"); }
void Xmms2Control::prev() { playerCalls.push_back("prev()"); }

void Xmms2Control::volumeNoWait(unsigned short v) {
    playerCalls.push_back("volumeNoWait(" + std::to_string(v) + ")");
}

void Xmms2Control::seek(long ms) { playerCalls.push_back("seek(" + std::to_string(ms) + ")"); }
