// Config: an INI-style configuration file held in memory.
//
// Sections in file order, each with keyword/value entries (and comment lines kept as
// "-" marker entries) in file order. Construct it on a file name to read that file,
// look values up with getVar or the typed getters (keyword first, section last), change
// them with the setters, and write everything back with writeFile.
//
//   Config colours("res/winamp/PLEDIT.TXT");
//   std::string normal = "#00FF00";           // default, kept when the key is missing
//   colours.getVar("Normal", normal, "Text");
//
// Nothing is reported as an error except files that cannot be opened and invalid lines,
// which print one line on standard output.
#pragma once

#include <list>
#include <string>
#include <vector>

class Config {
public:
    struct ConfigEntry {
        std::string keyword;  // "-" marks a comment or empty line kept in its place
        std::string value;
        std::string comment;  // begins with its "#", or empty

        bool operator==(const ConfigEntry& other) const {
            return keyword == other.keyword && value == other.value && comment == other.comment;
        }
    };

    struct ConfigSection {
        std::string name;  // empty for entries met before the first section header
        std::string comment;
        std::list<ConfigEntry> entries;

        bool operator==(const ConfigSection& other) const {
            return name == other.name && comment == other.comment && entries == other.entries;
        }
    };

    // Tokenizer states of split_line; anything but Normal carries over to the next line.
    enum { Normal = 0, Escape = 1, Quoted = 2, QuotedEscape = 3, Comment = 4 };

    // Reads `filename` unless it is empty; a file that cannot be read leaves the object empty.
    explicit Config(const std::string& filename);

    void getFilename(std::string& filename) const;
    // Affects later readFile and writeFile calls only.
    void preserveEmptyLines(bool preserve);

    // Read-only view of the whole model, for callers that walk every section.
    const std::list<ConfigSection>& getSections() const { return sections; }

    bool findSection(const std::string& name, std::list<ConfigSection>::iterator& section);
    bool findEntry(const std::string& keyword, const std::string& section,
                   std::list<ConfigEntry>::iterator& entry);

    // Leaves `value` untouched when there is no such entry: preload it with the default.
    void getVar(const std::string& keyword, std::string& value, const std::string& section);
    void setVar(const std::string& keyword, const std::string& value, const std::string& section,
                const std::string& comment);
    void delVar(const std::string& keyword, const std::string& section);

    // The returned pointer stays valid until the entry is changed or removed.
    const char* getCString(const std::string& keyword, const char* defaultValue,
                           const std::string& section);
    std::string getString(const std::string& keyword, const std::string& defaultValue,
                          const std::string& section);
    // Numeric getters convert the stored text, or the default text on a miss, like
    // strtol (base 10) / strtod: the longest valid prefix, 0 when there is none.
    int getInt(const std::string& keyword, const std::string& defaultValue,
               const std::string& section);
    long getLong(const std::string& keyword, const std::string& defaultValue,
                 const std::string& section);
    float getFloat(const std::string& keyword, const std::string& defaultValue,
                   const std::string& section);
    double getDouble(const std::string& keyword, const std::string& defaultValue,
                     const std::string& section);

    // Setters format the value and store it with an empty comment.
    void setInt(const std::string& keyword, int value, const std::string& section);
    void setLong(const std::string& keyword, long value, const std::string& section);
    void setFloat(const std::string& keyword, float value, const std::string& section);
    void setDouble(const std::string& keyword, double value, const std::string& section);
    void setString(const std::string& keyword, const std::string& value,
                   const std::string& section);

    // Appends a section unless one of that name exists (whose comment then stays).
    void addSection(const std::string& name, const std::string& comment);
    void delSection(const std::string& name);

    // Adds the file's content to the object; false only when the file cannot be opened.
    bool readFile(const std::string& filename);
    // Writes to `filename`, or to the name given at construction when it is empty.
    bool writeFile(const std::string& filename);
    // Prints the whole model on standard output.
    void debug() const;

    // Cuts one line into fields appended to `fields`; returns the state at its end. A state
    // other than Normal, passed back in with the next line, continues the last field.
    static int split_line(std::vector<std::string>& fields, const std::string& line,
                          const std::string& separators, char escapeChar, char quoteChar,
                          char commentChar, int state);
    // Appends `in` to `out` with \a \b \t \n \v \f \r and "?" written as backslash
    // escapes, and a backslash put before each character of `specials`.
    static void escape_line(std::string& out, const std::string& in, std::string specials);

private:
    std::string filename;
    bool keepEmptyLines;
    std::list<ConfigSection> sections;
};
