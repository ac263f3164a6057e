// The event filter's handlers; see eventfilter.h.
#include "app/eventfilter.h"

#include <algorithm>

#include "config/volume.h"

namespace {

// Qt key codes of the phone's keys.
const unsigned short kEnter = 0x1005;
const unsigned short kLeft = 0x1012;
const unsigned short kRight = 0x1014;
const unsigned short kVolumeUp = 0x1016;
const unsigned short kVolumeDown = 0x1017;
const unsigned short kFlip = 0x103C;  // pressed: flip closed; released: opened

// The framework's start notification; later ones are incoming calls.
const int kStartOrCall = 998;

std::string phaseLine(const char* text, Phase phase) {
    return text + std::to_string(static_cast<int>(phase)) + "\n";
}

}  // namespace

bool EventFilter::handle(const QWSEvent& event) {
    switch (event.type) {
        case QWSEvent::Mouse: {
            const unsigned int x = static_cast<unsigned int>(event.x);
            const unsigned int y = static_cast<unsigned int>(event.y);
            if (event.buttons == 0) {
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
        case QWSEvent::Focus:
            if (event.getFocus)
                focusIn();
            else
                focusOut();
            break;
        case QWSEvent::Key:
            if (event.isPress) return keyPressed(event.keyCode);
            if (event.keyCode == kFlip) flipOpened();
            break;
        case QWSEvent::PropertyNotify:
            if (event.property == kStartOrCall) startOrCall();
            break;
    }
    return false;
}

bool EventFilter::keyPressed(unsigned short key) {
    PlayerCommands* player = host.player();
    switch (key) {
        case kEnter:
            if (state_.phase == Phase::InCall || !player) return false;
            player->toggleplay();
            fetchVolumeOnce();
            return true;
        case kLeft:
            if (player) player->prev();
            return false;
        case kRight:
            if (player) player->next();
            return false;
        case kVolumeUp:
        case kVolumeDown:
            if (state_.phase == Phase::InCall || !player) return false;
            skin.setVolume(stepVolume(*player, key == kVolumeUp));
            return true;
        case kFlip:
            host.print(phaseLine("Flip closed estado = ", state_.phase));
            if (state_.phase != Phase::NotStarted) {
                if (state_.focused) {
                    host.stopRefresh();
                    state_.focused = false;
                }
                state_.flipJustClosed = true;
            }
            state_.flipOpen = false;
            return false;
    }
    return false;
}

void EventFilter::flipOpened() {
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
    if (state_.phase == Phase::NotStarted) {
        state_.phase = Phase::Started;
        state_.startSignalTime = now;
        fetchVolume();
    } else if (now - state_.startSignalTime > 2) {
        state_.startSignalTime = 0;
        host.stopRefresh();
        host.print("***** CALL *****\n");
        if (PlayerCommands* player = host.player()) player->stop();
        state_.phase = Phase::InCall;
        state_.opensToIgnore = state_.flipOpen ? 0 : 1;
        host.handlePendingEvents();
        host.showMainWidgetFullScreen();
        host.raiseMainWidget();
        // Events handled just now may have closed the player.
        fetchVolume();
    }
}

void EventFilter::focusIn() {
    if (state_.phase != Phase::NotStarted) {
        if (!state_.focused) host.print("got focus");
        host.raiseMainWidget();
        host.startRefresh();
        host.redrawMain();
        state_.focused = true;
    }
    host.print("Focus in\n");
    host.handlePendingEvents();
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
    host.handlePendingEvents();
}

// Every control talks to the player; once the program is closing (no
// player), touches do nothing.
void EventFilter::touchPressed(unsigned int x, unsigned int y) {
    if (!host.player()) return;
    // The list's touches are its own: none reaches the main window's controls.
    if (playlist && skin.state().playlistShown && playlist->takes(x, y)) {
        playlist->press(x, y, host.now());
        state_.capture = Capture::Playlist;
        host.present();
        return;
    }
    // The hit tests in their order; the first that matches wins.
    TouchAction action = skin.verifyTimePressed(x, y);
    if (!action) action = skin.verifyPlaylistButtonPressed(x, y);
    if (action) {
        apply(action);
        host.present();
        return;
    }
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
            playlist->move(x, y, host.now());
            host.present();
            break;
        case Capture::None:
            break;
    }
}

void EventFilter::touchReleased(unsigned int x, unsigned int y) {
    if (!host.player()) return;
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
            apply(playlist->release(x, y, host.now()));
            break;
        case Capture::None:
            apply(skin.verifyClosePressed(x, y));
            break;
    }
    state_.capture = Capture::None;
    if (captured != Capture::None) host.present();
}

void EventFilter::apply(const TouchAction& action) {
    PlayerCommands* player = host.player();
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
        case TouchAction::ToggleTimeMode:  // the skin's own state
            break;
    }
}

void EventFilter::fetchVolume() {
    if (PlayerCommands* player = host.player()) skin.setVolume(player->volume());
}

void EventFilter::fetchVolumeOnce() {
    if (!state_.volumeUnread) return;
    fetchVolume();
    state_.volumeUnread = false;
}

unsigned short EventFilter::stepVolume(PlayerCommands& player, bool up) {
    // While the thread refreshes, a change that waits for nothing.
    if (host.refreshing()) return player.volumeRelNoWait(up ? volume::kStep : -volume::kStep);
    // The daemon's level may be above our cap (another client may set up to
    // 100): the skin shows what is sent, the level within 0..kMax.
    const int level = player.volume() + (up ? volume::kStep : -volume::kStep);
    const auto sent = static_cast<unsigned short>(std::clamp<int>(level, 0, volume::kMax));
    player.volume(sent);
    return sent;
}
