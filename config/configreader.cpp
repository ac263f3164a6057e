// Config's file reader: split_line, a tokenizer with separators, quotes, backslash
// escapes and comments whose state carries over lines (so a quoted value may span
// several), and readFile, which classifies each split line as a section header, an
// entry, a comment or empty line, or an invalid line.
#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "config/log.h"

namespace {

const char kSeparators[] = " =\t\r\n";

// The character a backslash followed by `c` stands for.
char unescaped(char c) {
    switch (c) {
        case 'n':
            return '\n';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        case 'b':
            return '\b';
        case 'r':
            return '\r';
        case 'f':
            return '\f';
        case 'a':
            return '\a';
        default:
            return c;
    }
}

}  // namespace

int Config::split_line(std::vector<std::string>& fields, const std::string& line,
                       const std::string& separators, char escapeChar, char quoteChar,
                       char commentChar, int state) {
    std::string token;
    if (state != Normal && !fields.empty()) {
        token = std::move(fields.back());
        fields.pop_back();
    }
    auto push = [&] {
        if (!token.empty()) fields.push_back(std::move(token));
        token.clear();
    };
    for (char c : line) {
        switch (state) {
            case Normal:
                if (c == escapeChar) {
                    state = Escape;
                } else if (c == quoteChar) {
                    state = Quoted;
                } else if (c == commentChar) {
                    push();
                    token = c;
                    state = Comment;
                } else if (separators.find(c) != std::string::npos) {
                    push();
                } else {
                    token += c;
                }
                break;
            case Escape:
                token += unescaped(c);
                state = Normal;
                break;
            case Quoted:
                if (c == quoteChar) {
                    state = Normal;
                } else if (c == escapeChar) {
                    state = QuotedEscape;
                } else {
                    token += c;
                }
                break;
            case QuotedEscape:
                token += unescaped(c);
                state = Quoted;
                break;
            case Comment:
                if (c == '\n') {
                    push();
                    state = Normal;
                } else {
                    token += c;
                }
                break;
        }
    }
    push();
    return state;
}

bool Config::readFile(const std::string& name) {
    FILE* file = fopen(name.c_str(), "rt");
    if (!file) {
        logOut("Config: Could not open %s\n", name.c_str());
        return false;
    }

    std::string section;  // the unnamed section until the first header
    int lineNumber = 0;
    int state = Normal;
    std::vector<std::string> fields;  // kept across the lines of a multi-line value
    std::string line;

    auto handleLine = [&](bool lastLine) {
        ++lineNumber;
        state = split_line(fields, line, kSeparators, '\\', '"', '#', state);
        // Without a closing line feed a comment or a trailing backslash would still be
        // open; the file's end completes them. Only an open quote loses its value.
        if (lastLine && (state == Comment || state == Escape)) state = Normal;
        if (state != Normal) {
            line.clear();
            return;
        }

        std::string comment;
        if (!fields.empty() && fields.back()[0] == '#') {
            comment = std::move(fields.back());
            fields.pop_back();
        }

        // A header is "[name]" once the remaining fields are joined without separators.
        size_t joinedLength = 0;
        for (const std::string& field : fields) joinedLength += field.size();
        if (joinedLength > 2 && fields.front().front() == '[' && fields.back().back() == ']') {
            std::string joined;
            for (const std::string& field : fields) joined += field;
            section = joined.substr(1, joined.size() - 2);
            addSection(section, comment);
        } else if (fields.empty()) {
            setVar(keepEmptyLines || !comment.empty() ? "-" : "", "", section, comment);
        } else if (fields.size() == 2) {
            setVar(fields[0], fields[1], section, comment);
        } else {
            std::string shown = line.substr(0, line.rfind('\n'));
            shown = shown.substr(0, shown.rfind('\r'));
            logOut(
                "Config:%s:%d: Invalid format: %s\nValid format is 'keyword = value' or 'keyword "
                "value'\n",
                name.c_str(), lineNumber, shown.c_str());
        }
        fields.clear();
        line.clear();
    };

    // Read in blocks and cut at line feeds, so lines of any length (and any bytes,
    // NUL included) arrive whole. A read error ends the file like its end does.
    char block[4096];
    size_t count;
    while ((count = fread(block, 1, sizeof block, file)) > 0) {
        const char* start = block;
        const char* end = block + count;
        while (const char* feed = static_cast<const char*>(memchr(start, '\n', end - start))) {
            line.append(start, feed + 1);
            handleLine(false);
            start = feed + 1;
        }
        line.append(start, end);
    }
    if (!line.empty()) handleLine(true);
    fclose(file);
    return true;
}
