// The volume range the program works in, shared by the application (volume
// keys), the player (the levels it sets) and the skin (the volume bar).
//
// Header only, constants and pure functions; usable from any thread.
//
//   unsigned short down = static_cast<unsigned short>(level - volume::kStep);
//   if (volume::wrappedBelowZero(down)) down = 0;
#pragma once

namespace volume {

// The loudest level the program sets; the volume bar's full scale.
inline constexpr unsigned short kMax = 85;
// One press of a volume key.
inline constexpr unsigned short kStep = 5;

// Levels are stepped in 16-bit unsigned arithmetic, so a step below zero
// wraps to a large value. With steps as small as kStep and levels near kMax,
// a result above 190 can only come from that (or from a level above 195):
// it stands for zero.
inline constexpr bool wrappedBelowZero(unsigned short level) { return level > 190; }

}  // namespace volume
