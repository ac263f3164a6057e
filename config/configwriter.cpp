// Config's file writer and diagnostic dump: writeFile writes the model in the format
// readFile accepts (escaping and quoting keywords and values as needed), escape_line
// produces those escapes, debug prints the model as stored.
#include <cstdio>

#include "config/config.h"
#include "config/log.h"

namespace {

// Section names the reader would otherwise cut or misread: written escaped.
const char kNameBreakers[] = " =\t\r\n#\"\\";

void printLine(const std::string& text) { logOut("%s\n", text.c_str()); }

// Appends a comment so that the reader takes it back: verbatim to the line end, or, when
// it holds a line feed itself, as a quoted field (such a field that begins with "#" is
// a comment too).
void appendComment(std::string& text, const std::string& comment) {
    if (comment.find('\n') == std::string::npos) {
        text += comment;
        return;
    }
    text += '"';
    Config::escape_line(text, comment, "\"\\");
    text += '"';
}

}  // namespace

void Config::escape_line(std::string& out, const std::string& in, std::string specials) {
    for (char c : in) {
        switch (c) {
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\v':
                out += "\\v";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            case '?':
                out += "\\?";
                break;
            default:
                if (specials.find(c) != std::string::npos) out += '\\';
                out += c;
        }
    }
}

bool Config::writeFile(const std::string& name) {
    const std::string& target = name.empty() ? filename : name;
    FILE* file = fopen(target.c_str(), "wt");
    if (!file) {
        logOut("Config: Could not open %s for writing\n", target.c_str());
        return false;
    }

    // Beyond the plain rules, names, keywords, values and comments that would not read
    // back are escaped further: "=", "#" and backslashes in keywords, backslashes in
    // values, separators, "#", quotes and backslashes in section names; values with a
    // blank, "=" or "#" and comments with a line feed are quoted. Text that reads back
    // already is written unchanged.
    std::string text;
    std::string escaped;
    for (const ConfigSection& section : sections) {
        if (!section.name.empty()) {
            if (!keepEmptyLines) text += '\n';
            text += '[';
            if (section.name.find_first_of(kNameBreakers) == std::string::npos) {
                text += section.name;
            } else {
                escape_line(text, section.name, " =#\"\\");
            }
            text += ']';
            if (!section.comment.empty()) {
                text += "\t ";
                appendComment(text, section.comment);
            }
            text += '\n';
        }
        for (const ConfigEntry& entry : section.entries) {
            if (entry.keyword == "-") {
                appendComment(text, entry.comment);
                text += '\n';
                continue;
            }
            escaped.clear();
            escape_line(escaped, entry.keyword, " \"=#\\");
            text += escaped + " = ";
            escaped.clear();
            escape_line(escaped, entry.value, "\"\\");
            if (escaped.size() > entry.value.size() ||
                entry.value.find_first_of(" =#") != std::string::npos) {
                text += '"' + escaped + '"';
            } else {
                text += escaped;
            }
            if (!entry.comment.empty()) {
                text += "\t ";
                appendComment(text, entry.comment);
            }
            text += '\n';
        }
    }

    // A failed write (a full disk, say) must not pass for a saved file.
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    written = fclose(file) == 0 && written;
    if (!written) logOut("Config: Could not write %s\n", target.c_str());
    return written;
}

void Config::debug() const {
    printLine("");
    printLine("========= Debug Output ============================================");
    for (const ConfigSection& section : sections) {
        printLine("Section: [" + section.name + "]");
        printLine("Comment: '" + section.comment + "'");
        printLine("==========================================================");
        for (const ConfigEntry& entry : section.entries) {
            printLine("Keyword: '" + entry.keyword + "'");
            printLine("Value: '" + entry.value + "'");
            printLine("Comment: '" + entry.comment + "'");
            printLine("---------");
        }
        printLine("");
    }
    printLine("===================================================================");
}
