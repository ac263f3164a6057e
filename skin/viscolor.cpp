// Reading VISCOLOR.TXT; see viscolor.h.
#include "skin/viscolor.h"

#include <algorithm>
#include <cctype>

#include "skin/skinfiles.h"

namespace {

// Only a space and a tab count as blanks, so a carriage return from a CRLF file ends the third
// number like any other trailing text.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One colour line's three numbers; false for any other line.
bool parseLine(std::string_view line, VisColor& out) {
    size_t at = 0;
    int values[3];
    for (int n = 0; n < 3; ++n) {
        // Before the first number only blanks, between numbers blanks and one comma.
        bool comma = false;
        // After the first number, blanks and a single comma are skipped; a second comma is left in
        // place, so "10,,20,30" fails the digit check below and the line counts for nothing.
        while (at < line.size() && (isBlank(line[at]) || (n > 0 && line[at] == ',' && !comma))) {
            if (line[at] == ',') comma = true;
            ++at;
        }
        if (at == line.size() || !std::isdigit(static_cast<unsigned char>(line[at]))) return false;
        long value = 0;
        while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
            // Capping at 1000 keeps a long run of digits from overflowing; "99999" stops at 1000
            // and the next step makes it 255.
            value = std::min(value * 10 + (line[at] - '0'), 1000L);
            ++at;
        }
        values[n] = static_cast<int>(std::min(value, 255L));
    }
    out.red = static_cast<uint8_t>(values[0]);
    out.green = static_cast<uint8_t>(values[1]);
    out.blue = static_cast<uint8_t>(values[2]);
    return true;
}

}  // namespace

VisColors parseVisColors(std::string_view text, const VisColors& defaults) {
    VisColors colours = defaults;
    int next = 0;
    // Only lines that parse move `next` on, so the n-th good line fills colour n; reading stops
    // once all 24 are filled.
    while (!text.empty() && next < kVisColorCount) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline gets npos from find, so substr takes the rest and the text
        // becomes empty, ending the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (parseLine(line, colours[next])) ++next;
    }
    return colours;
}

const VisColors& builtinVisColors() {
    static const VisColors colours = [] {
        VisColors ramp;
        for (int i = 0; i < kVisColorCount; ++i) {
            // The fallback ramp runs 0, 10, …, 230 for indices 0..23, so every value fits in a
            // byte.
            const auto v = static_cast<uint8_t>(i * 10);
            ramp[i] = {v, v, v};
        }
        return parseVisColors(builtinSkinFile("VISCOLOR.TXT"), ramp);
    }();
    return colours;
}

std::string formatVisColors(const VisColors& colours) {
    std::string out;
    for (const VisColor& c : colours)
        out += std::to_string(c.red) + "," + std::to_string(c.green) + "," +
               std::to_string(c.blue) + "\n";
    return out;
}
