// A small reader of JSON documents, for the tests that read a tool's JSON
// report: objects, arrays, strings (with \uXXXX for single bytes), numbers,
// true, false and null. A malformed document reads as null.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// The kind tells which of the other fields holds the value; the rest keep their defaults.
// Containers own their children by value, so a parsed document does not depend on its source text.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    /// The member `name`; null when there is none.
    const JsonValue& operator[](const std::string& name) const {
        // Static, so the returned reference stays valid after the call. It has no members itself,
        // which lets lookups be chained: a missing outer name gives null for the inner one too.
        static const JsonValue none;
        const auto found = members.find(name);
        return found != members.end() ? found->second : none;
    }

    static JsonValue Parse(const std::string& document) {
        std::size_t at = 0;
        bool ok = true;
        JsonValue value = ReadValue(document, at, ok);
        SkipBlanks(document, at);
        // Text left over after the value makes the whole document null: "1 2" stops at offset 2 of
        // 3.
        return ok && at == document.size() ? value : JsonValue();
    }

private:
    static void SkipBlanks(const std::string& s, std::size_t& at) {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t')) ++at;
    }

    // Expects the position on the opening quote and leaves it past the closing one. Unterminated
    // text clears ok and leaves the position beyond the end, so callers check the bounds before
    // they read on.
    static std::string ReadString(const std::string& s, std::size_t& at, bool& ok) {
        std::string out;
        ++at;  // the opening quote
        while (at < s.size() && s[at] != '"') {
            if (s[at] != '\\') {
                out += s[at++];
                continue;
            }
            if (++at >= s.size()) break;
            const char escaped = s[at++];
            switch (escaped) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
                if (at + 4 > s.size()) {
                    ok = false;
                    return out;
                }
                out += static_cast<char>(std::strtoul(s.substr(at, 4).c_str(), nullptr, 16));
                at += 4;
                break;
            default: out += escaped; break;
            }
        }
        if (at >= s.size()) ok = false;
        ++at;  // the closing quote
        return out;
    }

    // Reads one value and, through recursion, all it contains. The shared position moves forward,
    // and ok, once false, is not set back, so a failure deep inside ends the loops of the
    // containers around it.
    static JsonValue ReadValue(const std::string& s, std::size_t& at, bool& ok) {
        JsonValue value;
        SkipBlanks(s, at);
        if (at >= s.size()) {
            ok = false;
            return value;
        }
        const char c = s[at];
        if (c == '"') {
            value.kind = Kind::String;
            value.text = ReadString(s, at, ok);
        } else if (c == '[' || c == '{') {
            const bool object = c == '{';
            value.kind = object ? Kind::Object : Kind::Array;
            ++at;
            SkipBlanks(s, at);
            // An empty container is settled here because the loop below demands an item on each
            // pass. That is also why [1,] fails: after the comma, the bracket is read as a number
            // and converts nothing.
            if (at < s.size() && s[at] == (object ? '}' : ']')) {
                ++at;
                return value;
            }
            while (ok) {
                SkipBlanks(s, at);
                std::string name;
                if (object) {
                    if (at >= s.size() || s[at] != '"') {
                        ok = false;
                        break;
                    }
                    name = ReadString(s, at, ok);
                    SkipBlanks(s, at);
                    // The bounds test comes first, so the position moves past the colon only when
                    // there is a character to read.
                    if (at >= s.size() || s[at++] != ':') ok = false;
                }
                JsonValue item = ReadValue(s, at, ok);
                // A repeated name replaces the earlier member.
                if (object) value.members[name] = item;
                else value.items.push_back(item);
                SkipBlanks(s, at);
                if (at < s.size() && s[at] == ',') {
                    ++at;
                } else {
                    if (at >= s.size() || s[at] != (object ? '}' : ']')) ok = false;
                    ++at;
                    break;
                }
            }
        } else if (s.compare(at, 4, "true") == 0 || s.compare(at, 5, "false") == 0) {
            value.kind = Kind::Bool;
            value.boolean = c == 't';
            at += value.boolean ? 4 : 5;
        } else if (s.compare(at, 4, "null") == 0) {
            at += 4;
        } else {
            char* end = nullptr;
            value.kind = Kind::Number;
            // Whatever starts no other kind of value ends up here. When strtod converts nothing,
            // end stays at the start and the document is malformed.
            value.number = std::strtod(s.c_str() + at, &end);
            if (end == s.c_str() + at) ok = false;
            at = static_cast<std::size_t>(end - s.c_str());
        }
        return value;
    }
};
