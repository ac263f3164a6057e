// The event filter's handlers; see eventfilter.h.
#include "app/eventfilter.h"

#include <algorithm>

#include "config/volume.h"

namespace {

std::string phaseLine(const char* text, Phase phase) {
    // The phase is printed as its integer value, followed by a newline.
    return text + std::to_string(static_cast<int>(phase)) + "\n";
}

}  // namespace

bool EventFilter::handle(const UserEvent& event) {
    // Only keys and text the filter consumes return true. Touches, focus and flip events always
    // fall through to false, so ZApplication::filterEvent still sees them.
    switch (event.kind) {
        case UserEvent::TouchDown:
        case UserEvent::TouchMove:
        case UserEvent::TouchUp: {
            // The -1 that filterEvent gives a touch off the frame arrives here as the largest
            // unsigned int.
            const unsigned int x = static_cast<unsigned int>(event.x);
            const unsigned int y = static_cast<unsigned int>(event.y);
            // A move while no touch is down counts as a press, and a down while one is already
            // down counts as a move.
            if (event.kind == UserEvent::TouchUp) {
                state_.touchDown = false;
                touchReleased(x, y);
            } else if (!state_.touchDown) {
                state_.touchDown = true;
                touchPressed(x, y);
            } else {
                touchMoved(x, y);
            }
            break;
        }
        case UserEvent::FocusIn:
            focusIn();
            break;
        case UserEvent::FocusOut:
            focusOut();
            break;
        case UserEvent::PlayPause:
            // Each key goes to the lower panel first; when the panel takes it, the player never
            // sees it.
            if (panelKey()) return true;
            return playPause();
        case UserEvent::Previous:
            if (panelKey()) return true;
            if (Player* player = host.player()) player->prev();
            break;
        case UserEvent::Next:
            if (panelKey()) return true;
            if (Player* player = host.player()) player->next();
            break;
        case UserEvent::VolumeUp:
        case UserEvent::VolumeDown:
            if (panelKey()) return true;
            return volumeKey(event.kind == UserEvent::VolumeUp);
        case UserEvent::Text:
            if (panelKey()) return true;
            // Typed characters reach the panel only while the list is shown.
            if (panel && host.player() && skin.state().playlistShown &&
                panel->typed(event.character)) {
                host.present();
                return true;
            }
            break;
        case UserEvent::TouchHeld:
            // A hold counts only while a playlist drag is still pressed.
            if (panel && host.player() && state_.capture == Capture::Playlist && state_.touchDown &&
                panel->held())
                host.present();
            break;
        case UserEvent::FlipClosed:
            flipClosed();
            break;
        case UserEvent::FlipOpened:
            flipOpened();
            break;
        case UserEvent::StartOrCall:
            startOrCall();
            break;
        case UserEvent::Quit:  // the platform's
            break;
    }
    return false;
}

bool EventFilter::playPause() {
    Player* player = host.player();
    // During a call, or with no player, the key is passed on unhandled. The first toggle also
    // reads the volume once.
    if (state_.phase == Phase::InCall || !player) return false;
    player->toggleplay();
    fetchVolumeOnce();
    return true;
}

bool EventFilter::volumeKey(bool up) {
    Player* player = host.player();
    if (state_.phase == Phase::InCall || !player) return false;
    skin.setVolume(stepVolume(*player, up));
    host.present();  // the bar shows the new level now, not at the next tick
    return true;
}

void EventFilter::flipClosed() {
    host.print(phaseLine("Flip closed estado = ", state_.phase));
    // Before the start signal, only the flip's state is recorded. flipJustClosed tells the
    // focusOut that follows to raise the window again.
    if (state_.phase != Phase::NotStarted) {
        if (state_.focused) {
            host.stopRefresh();
            state_.focused = false;
        }
        state_.flipJustClosed = true;
    }
    state_.flipOpen = false;
}

void EventFilter::flipOpened() {
    // Before the start, the opening is only noted. Otherwise, each call taken with the flip closed
    // swallows exactly one opening.
    if (state_.phase == Phase::NotStarted) {
        host.print(phaseLine("Flip openned estado = ", state_.phase));
        state_.flipOpen = true;
    } else if (state_.opensToIgnore > 0) {
        // This opening answers a call that came with the flip closed.
        state_.opensToIgnore--;
    } else {
        host.startRefresh();
        host.redrawMain();
        host.raiseMainWidget();
        state_.focused = true;
        state_.phase = Phase::Resumed;
        host.print(phaseLine("Flip openned estado = ", state_.phase));
        state_.flipOpen = true;
    }
}

void EventFilter::startOrCall() {
    const time_t now = host.now();
    // The first signal starts the program, and signals within two seconds of it are ignored.
    // Started at t=100, a signal at t=102 gives 2 > 2, which is false, so nothing happens; at
    // t=103 it is a call. Because startSignalTime is then reset to 0, every later signal is a
    // call.
    if (state_.phase == Phase::NotStarted) {
        state_.phase = Phase::Started;
        state_.startSignalTime = now;
        fetchVolume();
    } else if (now - state_.startSignalTime > 2) {
        state_.startSignalTime = 0;
        host.stopRefresh();
        host.print("***** CALL *****\n");
        if (Player* player = host.player()) player->stop();
        state_.phase = Phase::InCall;
        // A call that arrives with the flip closed makes the next opening one to ignore.
        state_.opensToIgnore = state_.flipOpen ? 0 : 1;
        // The window is brought back only after the events already queued with the call are
        // handled.
        host.afterPendingEvents([this] { callAnswered(); });
    }
}

void EventFilter::callAnswered() {
    host.showMainWidgetFullScreen();
    host.raiseMainWidget();
    // The events handled meanwhile may have closed the player.
    fetchVolume();
}

void EventFilter::focusIn() {
    // Before the start signal, focus changes only print and defer; they start and stop nothing.
    if (state_.phase != Phase::NotStarted) {
        if (!state_.focused) host.print("got focus");
        host.raiseMainWidget();
        host.startRefresh();
        host.redrawMain();
        state_.focused = true;
    }
    host.print("Focus in\n");
    // Nothing follows, but the focus counts as handled once the events
    // pending with it are.
    host.afterPendingEvents(nullptr);
}

void EventFilter::focusOut() {
    if (state_.phase != Phase::NotStarted) {
        if (state_.focused) {
            host.print("lost focus");
            host.stopRefresh();
            state_.focused = false;
        }
        // Losing focus because the flip closed: stay the front window below.
        if (!state_.flipOpen && state_.flipJustClosed) host.raiseMainWidget();
    }
    state_.flipJustClosed = false;
    host.print("Focus out\n");
    host.afterPendingEvents(nullptr);
}

// Every control talks to the player; once the program is closing (no
// player), touches do nothing.
void EventFilter::touchPressed(unsigned int x, unsigned int y) {
    // The order is the equalizer panel, then the lower panel, then the bare playlist, then the
    // skin's buttons. A touch taken by one level never reaches the next.
    if (!host.player()) return;
    // The panels' touches are their own: none reaches the main window's controls.
    EqPanel* eq = host.equalizer();
    if (eq && eq->takes(static_cast<int>(x), static_cast<int>(y))) {
        host.equalizerTouched(eq->press(static_cast<int>(x), static_cast<int>(y)));
        state_.capture = Capture::Equalizer;
        host.present();
        return;
    }
    if (panel && skin.state().playlistShown && panel->takes(x, y)) {
        panel->press(x, y, host.now());
        state_.capture = Capture::Playlist;
        host.present();
        return;
    }
    if (playlist && skin.state().playlistShown && playlist->takes(x, y)) {
        playlist->press(x, y, host.now());
        state_.capture = Capture::Playlist;
        host.present();
        return;
    }
    // The hit tests in their order; the first that matches wins.
    TouchAction action = skin.verifyTimePressed(x, y);
    if (!action) action = skin.verifyPlaylistButtonPressed(x, y);
    if (!action) action = skin.verifyEqButtonPressed(x, y);
    if (action) {
        apply(action);
        host.present();
        return;
    }
    // A touch that hits nothing presents nothing and leaves the capture at None; its release is
    // then tested against the close button.
    if (skin.verifyVolPressed(x, y))
        state_.capture = Capture::Volume;
    else if (skin.verifyControlPressed(x, y))
        state_.capture = Capture::Buttons;
    else if (skin.verifyProgressPressed(x, y))
        state_.capture = Capture::SeekBar;
    else
        return;
    host.present();
}

void EventFilter::touchMoved(unsigned int x, unsigned int y) {
    if (!host.player()) return;
    switch (state_.capture) {
        case Capture::Volume:
            // The volume bar is redrawn only when verifyVolMoved reports a change.
            if (skin.verifyVolMoved(x)) host.present();
            break;
        case Capture::Buttons:  // off every button, the held one lets go: shown too
            skin.verifyControlMoved(x, y);
            host.present();
            break;
        case Capture::SeekBar:
            skin.verifyProgressMoved(x);
            host.present();
            break;
        case Capture::Playlist:
            if (panel)
                panel->move(x, y, host.now());
            else
                playlist->move(x, y, host.now());
            host.present();
            break;
        case Capture::Equalizer: {
            // Only gain moves are redrawn at once; other results still go to equalizerTouched.
            const EqTouch touch = host.equalizer()->move(static_cast<int>(x), static_cast<int>(y));
            host.equalizerTouched(touch);
            if (touch.kind == EqTouch::Gain) host.present();
            break;
        }
        case Capture::None:
            break;
    }
}

void EventFilter::touchReleased(unsigned int x, unsigned int y) {
    if (!host.player()) return;
    // The capture is saved because it is reset before the check on redrawing. A release after an
    // uncaptured touch is the only one that can close the program.
    const Capture captured = state_.capture;
    switch (captured) {
        case Capture::Volume:
            apply(skin.verifyVolReleased(x));
            break;
        case Capture::Buttons:
            apply(skin.verifyControlReleased(x, y));
            fetchVolumeOnce();
            break;
        case Capture::SeekBar:
            apply(skin.verifyProgressReleased(x));
            break;
        case Capture::Playlist:
            apply(panel ? panel->release(x, y, host.now()) : playlist->release(x, y, host.now()));
            break;
        case Capture::Equalizer:
            host.equalizerTouched(
                host.equalizer()->release(static_cast<int>(x), static_cast<int>(y)));
            break;
        case Capture::None:
            apply(skin.verifyClosePressed(x, y));
            break;
    }
    state_.capture = Capture::None;
    if (captured != Capture::None) host.present();
}

bool EventFilter::panelKey() {
    // With no panel or no player, keys go on to the player.
    if (!panel || !host.player() || !panel->key()) return false;
    host.present();
    return true;
}

void EventFilter::apply(const TouchAction& action) {
    // The toggles are handled by the skin's hit tests, so nothing here reaches the player for
    // them.
    Player* player = host.player();
    switch (action.kind) {
        case TouchAction::Previous:
            player->prev();
            break;
        case TouchAction::Play:
            player->play();
            break;
        case TouchAction::Pause:
            player->toggleplay();
            break;
        case TouchAction::Stop:
            player->stop();
            break;
        case TouchAction::Next:
            player->next();
            break;
        case TouchAction::Seek:
            player->seek(action.value);
            break;
        case TouchAction::SetVolume:
            player->volumeNoWait(static_cast<unsigned short>(action.value));
            break;
        case TouchAction::Shuffle:
            player->shufflePlaylist();
            break;
        case TouchAction::Repeat:
            player->setRepeatAll(action.value != 0);
            break;
        case TouchAction::Close:
            host.close();
            break;
        case TouchAction::PlayEntry:
            player->playPosition(static_cast<int>(action.value));
            break;
        case TouchAction::None:
        case TouchAction::TogglePlaylist:
        case TouchAction::ToggleEqualizer:
        case TouchAction::ToggleTimeMode:  // the skin's own state
            break;
    }
}

void EventFilter::fetchVolume() {
    if (Player* player = host.player()) skin.setVolume(player->volume());
}

void EventFilter::fetchVolumeOnce() {
    // The volume is read once from the first play, button or start-up read; later reads come from
    // the steps the skin is given.
    if (!state_.volumeUnread) return;
    fetchVolume();
    state_.volumeUnread = false;
}

unsigned short EventFilter::stepVolume(Player& player, bool up) {
    // While the thread refreshes, a change that waits for nothing.
    if (host.refreshing()) return player.volumeRelNoWait(up ? volume::kStep : -volume::kStep);
    // The daemon's level may be above our cap (another client may set up to
    // 100): the skin shows what is sent, the level within 0..kMax.
    const int level = player.volume() + (up ? volume::kStep : -volume::kStep);
    // The stepped level is clamped to 0..kMax before it is sent, so a daemon level above kMax plus
    // a step up still sends kMax, and a level below zero sends 0.
    const auto sent = static_cast<unsigned short>(std::clamp<int>(level, 0, volume::kMax));
    player.volume(sent);
    return sent;
}
