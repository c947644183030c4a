/*
 * Maps a host's application name to a numeric kind by a case-blind substring search through a
 * fixed table. IdentifyHost walks the table in order and stops at the first text found, so the
 * order of entries is part of the result.
 */
#include "core/IHostIdentity.h"

#include <cstddef>

namespace cindermill {

namespace {

// The text must be lower case, since only the host's name is lowered before comparing, and not
// empty, since an empty text would match every name.
struct IHostMatch {
    std::string_view text;
    int kind;
};

// Tried in order; the earlier entry wins when a name holds several words.
constexpr IHostMatch kHostMatches[] = {
    {"cubase", 3},       {"reaper", 1},      {"nuendo", 4},
    {"cakewalk", 5},     {"samplitude", 8},  {"fruity", 7},
    {"live", 9},         {"melodyne", 12},   {"vstmanlib", 13},
    {"aulab", 14},       {"garageband", 22}, {"forte", 15},
    {"chainer", 16},     {"audition", 17},   {"orion", 18},
    {"sawstudio", 20},   {"logic", 21},      {"digital", 23},
    {"audiomulch", 25},  {"presonus", 26},   {"vst3plugintesthost", 27},
    {"protools", 2},     {"ardour", 28},     {"standalone", 24},
    {"twistedwave", 29},
};

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether lowerText occurs in name once name is lowered by the single-byte rule.
bool ContainsLowered(std::string_view name, std::string_view lowerText) {
    if (lowerText.size() > name.size()) {
        return false;
    }
    for (std::size_t start = 0; start + lowerText.size() <= name.size(); ++start) {
        std::size_t i = 0;
        while (i < lowerText.size() && LowerAscii(name[start + i]) == lowerText[i]) {
            ++i;
        }
        if (i == lowerText.size()) {
            return true;
        }
    }
    return false;
}

} // namespace

// Matches need no word boundary: "Deliver" contains "live" and gives 9. An empty name gives
// kHostOther.
int IdentifyHost(std::string_view name) {
    for (const IHostMatch& match : kHostMatches) {
        if (ContainsLowered(name, match.text)) {
            return match.kind;
        }
    }
    return kHostOther;
}

} // namespace cindermill
