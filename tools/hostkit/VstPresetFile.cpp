/*
 * Builds and parses the VST 3 preset container in memory; nothing here opens a file. MakeVstPreset
 * writes header, component state, XML and chunk list in that order, so each offset follows from
 * the sizes before it. ReadVstPreset goes from the header to the list and from there to the
 * bodies, testing each offset and size before it is used to reach a byte. Both directions share
 * the chunk ids and the little-endian helpers, so a change of layout has to be made on both sides.
 */
#include "tools/hostkit/VstPresetFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace cindermill::hostkit {

namespace {

constexpr char kHeaderId[4] = {'V', 'S', 'T', '3'};
constexpr char kListId[4] = {'L', 'i', 's', 't'};
constexpr char kComponentId[4] = {'C', 'o', 'm', 'p'};
constexpr char kInfoId[4] = {'I', 'n', 'f', 'o'};
constexpr int32_t kFormatVersion = 1;
constexpr std::size_t kClassIdSize = 32;

// Shifts the value instead of copying its memory, so the result does not depend on the byte order
// of the machine: 300 in 4 bytes becomes 2C 01 00 00.
void PutLittle(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Starts at the highest byte and shifts the lower ones in, so 2C 01 00 00 gives 300. It does no
// range check: the caller must have made sure that at + count lies within bytes, and count may be
// 8 at most.
uint64_t GetLittle(std::span<const uint8_t> bytes, std::size_t at, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// Both kinds of quote are escaped because the result goes between double quotes; a raw one would
// end the value early when FindAttribute looks for the closing quote. Each input character is
// handled once, so the ampersands added here are not escaped again.
std::string XmlEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The inverse of XmlEscaped, done in a single pass from left to right: replaced text is not looked
// at again, so "&amp;lt;" becomes "&lt;" and not "<".
std::string XmlUnescaped(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities) {
            if (text.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // An ampersand that starts none of the five entities is kept as it stands, so a
            // numeric reference such as "&#65;" comes through unchanged.
            out += text[i++];
        }
    }
    return out;
}

// Only value is escaped. The id is written as given and must therefore hold no XML special
// characters, as the literals passed by MakeVstPreset do.
std::string Attribute(std::string_view id, std::string_view value, bool writeProtected) {
    return "\t<Attr id=\"" + std::string(id) + "\" value=\"" + XmlEscaped(value) + "\" type=\"string\"" +
           (writeProtected ? " flags=\"writeProtected\"" : "") + "/>\n";
}

// The value of the attribute element with the given id, read loosely: the chunk has no fixed schema.
std::string FindAttribute(std::string_view xml, std::string_view id) {
    // The opening quote is part of the key, so a search for Name does not stop at id="PlugInName".
    // The first match counts.
    const std::string key = "id=\"" + std::string(id) + "\"";
    const std::size_t at = xml.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    // Cutting at the next '>' keeps the search for value=" from running on into a following
    // element when this one has none. A '>' inside a value written by MakeVstPreset is escaped and
    // does not end the element.
    const std::size_t end = xml.find('>', at);
    const std::string_view element = xml.substr(at, end == std::string_view::npos ? xml.npos : end - at);
    const std::size_t value = element.find("value=\"");
    if (value == std::string_view::npos) {
        return {};
    }
    const std::size_t start = value + 7;
    const std::size_t close = element.find('"', start);
    if (close == std::string_view::npos) {
        return {};
    }
    return XmlUnescaped(element.substr(start, close - start));
}

// The cast matters: isxdigit is undefined for a negative char, and these bytes come straight from
// a file.
bool IsHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal takes no end for b and would
    // read past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Chunk ids in a read file can be any four bytes; unprintable ones become '?' so that they do not
// reach an error message raw.
std::string IdText(const char (&id)[4]) {
    std::string text;
    for (const char c : id) {
        text += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    }
    return text;
}

} // namespace

bool LooksLikeVstPreset(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), kHeaderId, 4) == 0;
}

std::vector<uint8_t> MakeVstPreset(std::string_view classId, std::span<const uint8_t> componentState,
                                   const VstPresetMeta& meta) {
    // The XML is finished before any byte is laid out, because its length decides where the chunk
    // list begins.
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n";
    xml += Attribute("MediaType", "VstPreset", true);
    if (!meta.pluginName.empty()) {
        xml += Attribute("PlugInName", meta.pluginName, true);
    }
    if (!meta.pluginCategory.empty()) {
        xml += Attribute("PlugInCategory", meta.pluginCategory, true);
    }
    if (!meta.name.empty()) {
        xml += Attribute("Name", meta.name, false);
    }
    xml += "</MetaInfo>\n";

    std::vector<uint8_t> out(kHeaderId, kHeaderId + 4);
    PutLittle(out, kFormatVersion, 4);
    // Cut or padded to exactly 32 characters, since the header has a fixed length: 4 + 4 + 32 + 8
    // = 48 bytes.
    std::string id(classId.substr(0, kClassIdSize));
    id.resize(kClassIdSize, '0');
    out.insert(out.end(), id.begin(), id.end());
    // With a 52-byte state and 200 bytes of XML, the state begins at 48, the XML at 100 and the
    // list at 300; the whole file is 300 + 8 + 2 * 20 = 348 bytes.
    const uint64_t componentOffset = kVstPresetHeaderSize;
    const uint64_t infoOffset = componentOffset + componentState.size();
    const uint64_t listOffset = infoOffset + xml.size();
    PutLittle(out, listOffset, 8);
    out.insert(out.end(), componentState.begin(), componentState.end());
    out.insert(out.end(), xml.begin(), xml.end());
    out.insert(out.end(), kListId, kListId + 4);
    // The number of entries that follow; it must change together with the calls of entry below.
    PutLittle(out, 2, 4);
    const auto entry = [&out](const char(&chunk)[4], uint64_t offset, uint64_t size) {
        out.insert(out.end(), chunk, chunk + 4);
        PutLittle(out, offset, 8);
        PutLittle(out, size, 8);
    };
    entry(kComponentId, componentOffset, componentState.size());
    entry(kInfoId, infoOffset, xml.size());
    return out;
}

bool ReadVstPreset(std::span<const uint8_t> bytes, std::string_view expectedClassId,
                   std::size_t expectedStateSize, VstPreset& preset, std::string& error) {
    // On failure preset may already hold the class identifier and the chunks accepted so far, so
    // it is meaningful only after a return of true.
    preset = {};
    if (!LooksLikeVstPreset(bytes)) {
        error = "not a VST 3 preset file (it does not begin with \"VST3\")";
        return false;
    }
    if (bytes.size() < kVstPresetHeaderSize) {
        error = "the preset file is truncated: its header needs " + std::to_string(kVstPresetHeaderSize) +
                " bytes, the file holds " + std::to_string(bytes.size());
        return false;
    }
    // The identifier follows the magic and the version, 4 bytes each. The header size test above
    // is what allows this read and that of the list offset.
    preset.classId.assign(reinterpret_cast<const char*>(bytes.data()) + 8, kClassIdSize);
    if (!IsHex(preset.classId)) {
        error = "the preset file's class identifier is not 32 hexadecimal characters";
        return false;
    }
    if (!SameIgnoringCase(preset.classId, expectedClassId)) {
        error = "the preset is for another plug-in: its class is " + preset.classId + ", this effect's is " +
                std::string(expectedClassId);
        return false;
    }
    const uint64_t listOffset = GetLittle(bytes, kVstPresetListOffsetPosition, 8);
    const uint64_t size = bytes.size();
    // The order of the tests matters: size - listOffset is unsigned and would wrap if listOffset
    // were larger than size. The 8 bytes are the list's id and its count.
    if (listOffset < kVstPresetHeaderSize || listOffset > size || size - listOffset < 8) {
        error = "the preset file's chunk list is missing or truncated (it should begin at byte " +
                std::to_string(listOffset) + " of " + std::to_string(size) + ")";
        return false;
    }
    if (std::memcmp(bytes.data() + listOffset, kListId, 4) != 0) {
        error = "the preset file has no chunk list at byte " + std::to_string(listOffset);
        return false;
    }
    // Read as a signed number, so FF FF FF FF becomes -1 and is refused by the test for a negative
    // count.
    const auto count = static_cast<int32_t>(GetLittle(bytes, listOffset + 4, 4));
    if (count < 0 || count > kVstPresetMaxChunks) {
        error = "the preset file's chunk list claims " + std::to_string(count) + " chunks";
        return false;
    }
    // Divides the room left instead of multiplying the count. In the 348-byte example, (348 - 300
    // - 8) / 20 allows 2 entries; bytes left over after the last entry are ignored.
    if ((size - listOffset - 8) / kVstPresetListEntrySize < static_cast<uint64_t>(count)) {
        error = "the preset file's chunk list is truncated: it claims " + std::to_string(count) +
                " chunks, the file holds " +
                std::to_string((size - listOffset - 8) / kVstPresetListEntrySize);
        return false;
    }
    const VstPresetChunk* component = nullptr;
    const VstPresetChunk* info = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const std::size_t at = listOffset + 8 + static_cast<std::size_t>(i) * kVstPresetListEntrySize;
        VstPresetChunk chunk;
        std::memcpy(chunk.id, bytes.data() + at, 4);
        chunk.offset = GetLittle(bytes, at + 4, 8);
        chunk.size = GetLittle(bytes, at + 12, 8);
        // Chunk bodies lie between the header and the list.
        if (chunk.offset < kVstPresetHeaderSize || chunk.offset > listOffset ||
            chunk.size > listOffset - chunk.offset) {
            error = "the preset file's chunk '" + IdText(chunk.id) + "' lies outside the file (offset " +
                    std::to_string(chunk.offset) + ", size " + std::to_string(chunk.size) + ")";
            return false;
        }
        // No two chunks share a byte: a file whose state lies inside its meta information (or whose
        // controller chunk repeats the component's bytes) is not one a writer made. Empty chunks hold
        // no byte, so they may share an offset with another chunk.
        for (const VstPresetChunk& other : preset.chunks) {
            // The ranges are half open, so 48 to 100 and 100 to 300 touch without overlapping. The
            // sums cannot overflow, as both chunks have been found to end at or before listOffset.
            if (chunk.size != 0 && other.size != 0 && chunk.offset < other.offset + other.size &&
                other.offset < chunk.offset + chunk.size) {
                error = "the preset file's chunks '" + IdText(other.id) + "' and '" + IdText(chunk.id) +
                        "' overlap (bytes " + std::to_string(std::max(chunk.offset, other.offset)) + " to " +
                        std::to_string(std::min(chunk.offset + chunk.size, other.offset + other.size) - 1) +
                        ")";
                return false;
            }
        }
        preset.chunks.push_back(chunk);
    }
    // The pointers are taken only once the vector is complete, because push_back can move its
    // elements. For repeated ids the first chunk is used; the others stay listed in chunks.
    for (const VstPresetChunk& chunk : preset.chunks) {
        if (std::memcmp(chunk.id, kComponentId, 4) == 0 && component == nullptr) {
            component = &chunk;
        } else if (std::memcmp(chunk.id, kInfoId, 4) == 0 && info == nullptr) {
            info = &chunk;
        }
    }
    if (component == nullptr) {
        error = "the preset file holds no component state ('Comp' chunk)";
        return false;
    }
    // Every state of an effect holds something (at least its version); an empty one is no state.
    if (component->size == 0) {
        error = "the preset file's component state ('Comp' chunk) is empty";
        return false;
    }
    if (expectedStateSize != 0 && component->size != expectedStateSize) {
        error = "the preset file's component state has " + std::to_string(component->size) +
                " bytes; this effect's state has " + std::to_string(expectedStateSize);
        return false;
    }
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(component->offset);
    preset.componentState.assign(begin, begin + static_cast<std::ptrdiff_t>(component->size));
    if (info != nullptr) {
        // A view into bytes, not a copy; FindAttribute returns its own string, so name outlives
        // the input. A missing name leaves it empty and is no failure.
        const std::string_view xml(reinterpret_cast<const char*>(bytes.data()) + info->offset, info->size);
        preset.name = FindAttribute(xml, "Name");
    }
    return true;
}

std::string ClassIdText(const uint32_t (&words)[4]) {
    // Four words of 8 digits and the terminator. Zero padding keeps the width fixed: 0x1A becomes
    // 0000001A.
    char text[33];
    std::snprintf(text, sizeof(text), "%08X%08X%08X%08X", words[0], words[1], words[2], words[3]);
    return text;
}

std::string PresetFolderName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        // The comparison as unsigned leaves bytes from 0x80 up alone, so UTF-8 names survive. Each
        // character is replaced one for one, and different names can meet: "A/B" and "A:B" both
        // give "A_B".
        if (std::strchr("\\*?/:<>|", c) != nullptr || static_cast<unsigned char>(c) < 0x20) {
            c = '_';
        }
    }
    return out;
}

} // namespace cindermill::hostkit
