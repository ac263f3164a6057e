// Layout of the main window on the 240 x 320 screen: every screen position
// and every size used to cut sprites out of the skin's sheets.
//
// Include it wherever the main window is drawn or touched and read the
// globals directly; nothing writes them. The derived positions are fixed
// from the base sizes at compile time, so any code running before `main`
// (static constructors of other files included) already sees their final
// values. The misspelled `...Heigth` names are the established ones.
#pragma once

#include "config/volume.h"

// Base sizes and positions.
inline constexpr int titleBarHeigth = 15;
inline constexpr int playingLeft = 20;
inline constexpr int prBarLeft = 16;
inline constexpr int prBarWidth = 212;
inline constexpr int prBarHeigth = 10;
inline constexpr int prBarGuideWidth = 30;
inline constexpr int volLeftX = 70;
inline constexpr int volWidth = 68;
inline constexpr int volHeigth = 10;
inline constexpr int volGuideWidth = 14;
inline constexpr int volMaxVal = volume::kMax;  // the volume bar's full scale
inline constexpr int volImageLineHeigth = 15;
inline constexpr int numBars = 27;
inline constexpr int controlWidth = 114;
inline constexpr int controlHeigth = 18;
inline constexpr int controlBtnSpace = 23;
inline constexpr int shuffleRepeatImgButtonHeight = 13;
inline constexpr int shuffleRepeatImgButtonYDistance = 15;
inline constexpr int shuffleButtonWidth = 45;
inline constexpr int repeatButtonWidth = 27;
inline constexpr int eqplWidth = 21;
inline constexpr int eqplHeigth = 10;
inline constexpr int eqplBtnSpace = 22;
inline constexpr int eqplBtnImgInitY = 62;
inline constexpr int eqplBtnLitY = 74;  // the lit EQ and PL buttons' row

// Vertical offset of the whole window; the window sits at the top.
inline constexpr int baseY = 0;

// Derived positions, each from the base values and the ones above it.
inline constexpr int timeTop = baseY + 26;
inline constexpr int playPausTop = timeTop + 2;
inline constexpr int timeLeft = playingLeft + 11;
inline constexpr int lengthLeft = playingLeft + 82;
inline constexpr int titleLeft = lengthLeft + 40;
inline constexpr int freqTop = timeTop + 17;
inline constexpr int bpsLeft = playingLeft + 85;
inline constexpr int freqLeft = bpsLeft + 46;
inline constexpr int monostTop = freqTop - 2;
inline constexpr int monoLeft = freqLeft + 25;
inline constexpr int stereoLeft = monoLeft + 28;
inline constexpr int prBarTop = baseY + 72;
inline constexpr int prBarGuideBaseX = prBarLeft + (prBarGuideWidth >> 1);
inline constexpr int prBarMaxPos = prBarWidth - prBarGuideWidth;
inline constexpr int volTopY = baseY + 59;
inline constexpr int volMaxPos = volWidth - volGuideWidth;
inline constexpr int volGuideBaseX = volLeftX + (volGuideWidth >> 1);
inline constexpr int volImageGuideY = numBars * 15 + 17;
inline constexpr int controlTop = baseY + 88;
inline constexpr int controlLeft = prBarLeft - 1;
inline constexpr int shuffleRepeatTop = controlTop + 1;
inline constexpr int shuffleRepeatLeft = controlLeft + controlWidth + 30;
inline constexpr int repeatLeft = shuffleRepeatLeft + shuffleButtonWidth + 1;
inline constexpr int eqplTop = volTopY;
inline constexpr int eqplLeft = volLeftX + 2 * volWidth - 20;
