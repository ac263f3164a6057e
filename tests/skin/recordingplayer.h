// A stand-in for the player in the skin's hit tests: recordingplayer.cpp
// defines the Xmms2Control operations the skin calls so that each one only
// appends its call, e.g. "seek(150000)", to `playerCalls`. Link it instead of
// brelko_player; construct Xmms2Control as usual (nothing connects).
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> playerCalls;
