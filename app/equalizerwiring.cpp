// The equalizer panel's wiring; see equalizerwiring.h.
#include "app/equalizerwiring.h"

#include "config/log.h"
#include "display/graphics.h"
#include "player/xmms2control.h"
#include "skin/sheets.h"

void EqualizerWiring::useSkin(SkinSheets& sheets) { view.useSheet(&sheets.eqMainImage); }

// The lock is taken because tick() and touched() on other threads read these fields. The loaded
// list replaces any earlier one.
void EqualizerWiring::usePresetsFile(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock);
    presetsFile = path;
    userPresets = loadPresets(path);
}

// Values the daemon does not know yet leave the panel as it is.
void EqualizerWiring::follow(Xmms2Control& daemon) {
    const EqualizerValues values = daemon.equalizer();
    if (values.known) view.setValues(values.enabled, values.gains);
}

// Values are read only when the panel goes from hidden to shown with a daemon at hand. The black
// fill is queued only when it goes from shown to hidden and no list below repaints its rows.
void EqualizerWiring::show(bool shown, Xmms2Control* daemon, bool listBelow) {
    const bool was = view.shown();
    view.setShown(shown);
    if (shown && !was && daemon) follow(*daemon);
    if (!shown && was && !listBelow) {
        std::lock_guard<std::mutex> hold(lock);
        blackPending = true;
    }
}

void EqualizerWiring::touched(const EqTouch& touch, Xmms2Control* daemon) {
    if (!daemon) return;
    switch (touch.kind) {
        case EqTouch::Gain: {
            bool now;
            {
                std::lock_guard<std::mutex> hold(lock);
                // A false offer keeps the gain in the throttle, and tick() sends it once due()
                // returns it.
                now = throttle.offer(touch.slider, touch.gain, Clock::now());
            }
            // Too soon after the last write: the refresh sends the latest value.
            if (now) daemon->setEqualizerGain(touch.slider, touch.gain);
            break;
        }
        case EqTouch::Switch:
            // The notice starts only when the daemon accepts the switch. follow runs in every
            // case, so the panel shows the daemon's actual state.
            if (daemon->setEqualizerEnabled(touch.on)) {
                std::lock_guard<std::mutex> hold(lock);
                noticeUntil = Clock::now() + kNoticeTime;
            }
            follow(*daemon);
            break;
        case EqTouch::Presets: {
            std::vector<std::string> names;
            {
                std::lock_guard<std::mutex> hold(lock);
                // The menu is rebuilt on each press, built-ins first and then the user's presets.
                // A full list is cut to kMenuEntries - 1, so "save as" is always the last of at
                // most kMenuEntries names.
                menu = builtinPresets();
                menu.insert(menu.end(), userPresets.begin(), userPresets.end());
                if (menu.size() >= static_cast<size_t>(eqpanel::kMenuEntries))
                    menu.resize(eqpanel::kMenuEntries - 1);
                for (const EqPreset& preset : menu) names.push_back(preset.name);
            }
            names.push_back(kSaveAs);
            view.openMenu(names);
            break;
        }
        case EqTouch::Choose: {
            // The daemon is read before the lock is taken, so the lock is never held while that
            // reply is awaited.
            const EqualizerValues now = daemon->equalizer();
            std::lock_guard<std::mutex> hold(lock);
            // An index equal to the menu's size is the "save as" slot appended after it. Saving is
            // skipped when the daemon's gains are unknown. A failed save is only logged, and the
            // preset stays in the in-memory list.
            if (touch.choice == static_cast<int>(menu.size())) {
                if (!now.known) break;
                userPresets.push_back(newPreset(userPresets, now.gains));
                const std::string error = savePresets(presetsFile, userPresets);
                if (!error.empty())
                    logErr("brelko: cannot save the presets in %s: %s\n", presetsFile.c_str(),
                           error.c_str());
            } else if (touch.choice >= 0 && touch.choice < static_cast<int>(menu.size())) {
                // One write per key, each within the range.
                const EqPreset preset = menu[touch.choice];
                // When the current gains are known, only sliders that differ are written; when
                // they are unknown, every slider is.
                for (int slider = 0; slider < equalizer::kSliders; ++slider)
                    if (!now.known || now.gains[slider] != preset.gains[slider])
                        daemon->setEqualizerGain(slider, preset.gains[slider]);
            }
            break;
        }
        case EqTouch::Taken:
        case EqTouch::None:
            break;
    }
}

void EqualizerWiring::tick(Xmms2Control& daemon) {
    std::vector<std::pair<int, double>> due;
    {
        std::lock_guard<std::mutex> hold(lock);
        // Due gains are taken under the lock and sent after releasing it, so daemon calls never
        // hold the lock.
        due = throttle.due(Clock::now());
    }
    for (const auto& [slider, gain] : due) daemon.setEqualizerGain(slider, gain);
    if (view.shown()) follow(daemon);
}

std::string EqualizerWiring::notice() {
    std::lock_guard<std::mutex> hold(lock);
    // noticeUntil starts at the clock's epoch, so the notice is empty until the switch first
    // succeeds.
    return Clock::now() < noticeUntil ? kNextTrackNotice : "";
}

void EqualizerWiring::draw() {
    {
        std::lock_guard<std::mutex> hold(lock);
        // The fill is skipped if the panel was shown again meanwhile, and the flag is cleared
        // either way, so one hide gives at most one fill.
        if (blackPending && !view.shown()) {
            const eqpanel::Rect r = eqpanel::area(view.where());
            graphics->fillRect(r.x, r.y, r.w, r.h, 0, 0, 0);
        }
        blackPending = false;
    }
    view.draw();
}
