// brelko --check: what a run would use and why, found the way a run finds it
// but without drawing, reading input or keeping anything open; for "why does
// the panel stay black?".
//
//   if (chosen.settings.check) return runSelfCheck(chosen, settingsFilePath(environment));
//
// Prints on standard output, section by section: the settings file and where
// each setting in force came from; the framebuffer devices and the chosen
// device or file; the layout; the input devices, each with what it was
// classified as or why it is skipped (with the fix for a permission
// problem); the skin and any sheets taken from the built-in skin; whether
// the daemon answers our hello. Every problem that would stop a run, or
// leave the panel black or deaf, is marked "problem:" where it is found; the
// last line repeats the first of them, or says the program can run.
#ifndef APP_SELFCHECK_H
#define APP_SELFCHECK_H

#include <string>

#include "config/settings.h"
#include "display/fboutput.h"

// The check's report; 0 when the program could run, 1 otherwise.
int runSelfCheck(const SettingsResult& chosen, const std::string& settingsFile);

// How the frame is placed on a screen of `layout`'s size, in one line.
std::string describeLayout(const FramebufferLayout& layout);

#endif
