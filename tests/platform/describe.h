// An event in the event socket's own line form, so tests can compare what was
// parsed or delivered with what was sent.
#pragma once

#include <string>

#include "platform/platform.h"

inline std::string describe(const QWSEvent& e) {
    switch (e.type) {
        case QWSEvent::Mouse:
            return "mouse " + std::to_string(e.x) + " " + std::to_string(e.y) + " " +
                   std::to_string(e.buttons);
        case QWSEvent::Key:
            return "key " + std::to_string(e.keyCode) + (e.isPress ? " press" : " release");
        case QWSEvent::Focus:
            return e.getFocus ? "focus in" : "focus out";
        case QWSEvent::PropertyNotify:
            return "property " + std::to_string(e.property);
    }
    return "type " + std::to_string(e.type);
}
