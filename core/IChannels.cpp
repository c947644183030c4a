/*
 * Turns a channel list into pairs, reading each item from its start and then jumping past the next
 * space, whatever the item held.
 */
#include "core/IChannels.h"

#include "core/IText.h"

namespace cindermill {

std::vector<IChannelPair> ParseChannelText(std::string_view text) {
    std::vector<IChannelPair> pairs;
    std::size_t position = 0;
    while (true) {
        IChannelPair pair;
        std::size_t cursor = position;
        if (ReadLeadingInt(text, cursor, pair.inputs) && cursor < text.size() && text[cursor] == '-') {
            ++cursor;
            ReadLeadingInt(text, cursor, pair.outputs);
        }
        // Pushed even when nothing was read, so a trailing space adds a 0-0 pair.
        pairs.push_back(pair);
        const std::size_t space = text.find(' ', position);
        if (space == std::string_view::npos) {
            break;
        }
        position = space + 1;
    }
    return pairs;
}

} // namespace cindermill
