/*
 * Turns a complete JSON text into a tree of Json nodes that tests search by member name. Parse
 * makes a reader for one call; Value chooses the form by the first character and calls itself for
 * members and items, while Take, Word and String consume the text between. They share the position
 * mAt and the nesting count mDepth. A false from any of them travels up unchanged and becomes an
 * empty result, so a caller never sees a half-read tree.
 */
#pragma once
// A small JSON reader for checking the benchmark's report: objects, arrays, strings (escapes
// \" \\ \/ \n \t \uXXXX for ASCII), numbers, true, false, null.

#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cindermill::tooltest {

// kind tells which field holds the value. The others keep their defaults, so reading number from a
// string node gives 0.0 without any error.
struct Json {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
    Kind kind = Kind::kNull;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<Json> items;
    // An object's members: names and values at the same index (a vector of pairs would need Json
    // complete here).
    std::vector<std::string> names;
    std::vector<Json> values;

    /// The member called name, or null.
    [[nodiscard]] const Json* Find(std::string_view name) const {
        // The first of several equal names wins: {"a":1,"a":2} gives 1. A node that is no object
        // has no names and gives null. The pointer is into this node and lives no longer than it.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return &values[i];
            }
        }
        return nullptr;
    }
};

class JsonReader {
public:
    /// The value of the whole text, or nothing when it is not valid JSON.
    static std::optional<Json> Parse(std::string_view text) {
        JsonReader reader(text);
        Json value;
        if (!reader.Value(value)) {
            return std::nullopt;
        }
        // Space after the value is allowed, anything else is not. For "1 2" the position stops at
        // 2 of 3, so the text is refused.
        reader.Space();
        if (reader.mAt != text.size()) {
            return std::nullopt;
        }
        return value;
    }

private:
    explicit JsonReader(std::string_view text) : mText(text) {}

    void Space() {
        // isspace is defined only for unsigned char values and EOF, hence the cast for bytes above
        // 127.
        while (mAt < mText.size() && std::isspace(static_cast<unsigned char>(mText[mAt])) != 0) {
            ++mAt;
        }
    }
    // Spaces are skipped even when the character does not match, so a failed Take may move mAt,
    // but only over white space.
    bool Take(char c) {
        Space();
        if (mAt < mText.size() && mText[mAt] == c) {
            ++mAt;
            return true;
        }
        return false;
    }
    bool Word(std::string_view word) {
        // Does not skip spaces; Value has done that and checked that mAt is inside the text. Near
        // the end substr gives a shorter piece, which does not match.
        if (mText.substr(mAt, word.size()) != word) {
            return false;
        }
        mAt += word.size();
        return true;
    }
    // Appends to out, so callers pass an empty string. Reaching the end of the text without a
    // closing quote is a failure.
    bool String(std::string& out) {
        if (!Take('"')) {
            return false;
        }
        while (mAt < mText.size()) {
            const char c = mText[mAt++];
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (mAt >= mText.size()) {
                return false;
            }
            const char escaped = mText[mAt++];
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out += escaped;
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                if (mAt + 4 > mText.size()) {
                    return false;
                }
                // The four digits are copied because strtol needs a terminating zero: "0041" gives
                // 65, the letter A.
                out += static_cast<char>(std::strtol(std::string(mText.substr(mAt, 4)).c_str(), nullptr, 16));
                mAt += 4;
                break;
            default:
                return false;
            }
        }
        return false;
    }
    bool Value(Json& value) {
        Space();
        // Limits the recursion to 64 levels. The failing returns below leave mDepth raised, which
        // does not matter because any failure ends the whole parse.
        if (mAt >= mText.size() || ++mDepth > 64) {
            return false;
        }
        const char c = mText[mAt];
        bool ok = false;
        if (c == '{') {
            value.kind = Json::Kind::kObject;
            ++mAt;
            // An empty object is done at once. Otherwise each turn needs a full member, so after
            // the comma in {"a":1,} String finds no quote and the text is refused.
            ok = Take('}');
            while (!ok) {
                std::string key;
                Json member;
                if (!String(key) || !Take(':') || !Value(member)) {
                    return false;
                }
                value.names.push_back(std::move(key));
                value.values.push_back(std::move(member));
                if (Take('}')) {
                    ok = true;
                } else if (!Take(',')) {
                    return false;
                }
            }
        } else if (c == '[') {
            value.kind = Json::Kind::kArray;
            ++mAt;
            ok = Take(']');
            while (!ok) {
                Json item;
                if (!Value(item)) {
                    return false;
                }
                value.items.push_back(std::move(item));
                if (Take(']')) {
                    ok = true;
                } else if (!Take(',')) {
                    return false;
                }
            }
        } else if (c == '"') {
            value.kind = Json::Kind::kString;
            ok = String(value.text);
        } else if (Word("true") || Word("false")) {
            value.kind = Json::Kind::kBool;
            // One of the two words has matched, so its first letter tells which.
            value.boolean = c == 't';
            ok = true;
        } else if (Word("null")) {
            ok = true;
        } else {
            // strtod needs a terminating zero, which a view does not promise, and a copy of at
            // most 64 characters avoids copying the whole rest for each number. When nothing
            // converts, end stays at the start and the value is refused.
            const std::string rest(mText.substr(mAt, 64));
            char* end = nullptr;
            value.number = std::strtod(rest.c_str(), &end);
            ok = end != rest.c_str();
            value.kind = Json::Kind::kNumber;
            mAt += static_cast<std::size_t>(end - rest.c_str());
        }
        --mDepth;
        return ok;
    }

    std::string_view mText;
    std::size_t mAt = 0;
    int mDepth = 0;
};

} // namespace cindermill::tooltest
