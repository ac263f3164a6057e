// Xmms2Control's equalizer: its values listed once and then followed through the
// config broadcast, gains sent as validated text, and the switch that also puts the
// equalizer into the effect chain; see xmms2control.h.
#include "player/xmms2control_internal.h"
#include "player/xmmsclient/getters.h"

using namespace xmms2control;

namespace {

const char kSwitchKey[] = "equalizer.enabled";
const char kSlotPrefix[] = "effect.order.";

}  // namespace

void Xmms2Control::followConfig() {
    if (!followingConfig)
        followingConfig = connection->subscribe(xmmsipc::broadcast::kConfigValueChanged);
}

void Xmms2Control::readEqualizer() {
    followConfig();
    readBroadcasts(true);
    if (equalizerState.known && followingConfig) return;
    Reply answer;
    ask(*connection, answer, obj::kConfig, cmd::kConfigListValues, {});
    // The changes reported before the answer are older than the values it holds.
    readBroadcasts(false);
    const Value* all = answer.failed ? nullptr : xmmsclient::head(answer.value);
    if (!all || !all->is(xmmsipc::Type::Dict)) return;
    EqualizerValues values;
    for (const xmmsipc::DictEntry& entry : all->entries) {
        const char* text = nullptr;
        if (xmmsclient::readString(&entry.value, text))
            applyEqualizerChange(values, entry.key, text);
    }
    values.known = true;
    equalizerState = values;
}

EqualizerValues Xmms2Control::equalizer() {
    Exchange hold(*this);
    if (!hold) return {};
    readEqualizer();
    return equalizerState;
}

void Xmms2Control::setEqualizerGain(int slider, double gain) {
    if (slider < 0 || slider >= equalizer::kSliders) return;
    Exchange hold(*this);
    if (!hold) return;
    const std::string text = equalizer::gainText(gain);
    post(*connection, obj::kConfig, cmd::kConfigSetValue,
         {Value::string(equalizer::sliderKey(slider)), Value::string(text)});
    // Shown at once; the daemon's own change (or its clamp) follows as a broadcast.
    if (equalizerState.known) equalizerState.gains[slider] = equalizer::gainFromText(text.c_str());
}

bool Xmms2Control::setEqualizerEnabled(bool on) {
    Exchange hold(*this);
    if (!hold) return false;
    readEqualizer();
    if (!equalizerState.known) return false;
    bool named = false;
    if (on && !equalizerState.inChain()) {
        // The first empty slot; an empty one always ends the chain.
        const std::vector<std::string>& chain = equalizerState.chain;
        size_t slot = 0;
        while (slot < chain.size() && !chain[slot].empty()) ++slot;
        if (slot == chain.size()) return false;
        Reply answer;
        ask(*connection, answer, obj::kConfig, cmd::kConfigSetValue,
            {Value::string(kSlotPrefix + std::to_string(slot)), Value::string("equalizer")});
        // The switch it registered came in before the answer.
        readBroadcasts(false);
        named = !answer.failed;
        if (!named) return false;
        equalizerState.chain[slot] = "equalizer";
    }
    if (equalizerState.hasSwitch && equalizerState.enabled != on) {
        Reply answer;
        ask(*connection, answer, obj::kConfig, cmd::kConfigSetValue,
            {Value::string(kSwitchKey), Value::string(on ? "1" : "0")});
        readBroadcasts(false);
        if (!answer.failed) equalizerState.enabled = on;
    }
    return named;
}
