// URL encoding and decoding; see ipc_url.h.
#include "player/xmmsclient/ipc_url.h"

namespace xmmsipc {

namespace {

// These are the bytes urlEncode leaves unchanged; isEncodedUrl accepts them as well.
bool keptAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '/' || c == '-' || c == '.' || c == '_';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool escapeAt(std::string_view s, size_t i) {
    // True when s[i] begins a complete escape: two more bytes exist and both are hex digits. "%4"
    // at the end of the input fails the size test.
    return i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0;
}

}  // namespace

std::string urlEncode(std::string_view raw) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(raw.size());
    for (unsigned char c : raw) {
        if (keptAsIs(c)) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            // Writes the high nibble, then the low one, so byte 0xc3 becomes "%c3". A literal '+'
            // is escaped to "%2b", which keeps it apart from an encoded space.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

bool isEncodedUrl(std::string_view url) {
    for (size_t i = 0; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c == '%') {
            if (!escapeAt(url, i)) return false;
        } else if (!keptAsIs(c) && c != '+' && c != '?' && c != '=' && c != '&') {
            return false;
        }
    }
    return true;
}

bool urlDecode(std::string_view encoded, std::string& out) {
    out.clear();
    out.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            if (!escapeAt(encoded, i)) return false;
            out.push_back(
                static_cast<char>(hexDigit(encoded[i + 1]) * 16 + hexDigit(encoded[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

}  // namespace xmmsipc
