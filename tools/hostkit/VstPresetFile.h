#pragma once
// VST 3 preset files (.vstpreset): a 48-byte header (the magic 'VST3', format version 1, the effect
// class identifier as 32 hexadecimal characters, the offset of the chunk list), the chunk bodies, and at
// the end the chunk list ('List', a count, then per chunk its id, offset and size). Integers are
// little-endian; offsets and sizes are 64-bit. The component's state is the 'Comp' chunk, with no length
// prefix; an optional 'Info' chunk holds XML meta information, of which the preset's name is read.
//
// Files are read with every offset and size checked against the file, so a truncated or malformed file
// is refused with a reason and nothing is read past its end.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cindermill::hostkit {

inline constexpr std::size_t kVstPresetHeaderSize = 48;
inline constexpr std::size_t kVstPresetListOffsetPosition = 40;
inline constexpr std::size_t kVstPresetListEntrySize = 20;
// As many entries as the format's own reader takes.
inline constexpr int kVstPresetMaxChunks = 128;

struct VstPresetChunk {
    char id[4] = {};
    uint64_t offset = 0;
    uint64_t size = 0;
};

struct VstPreset {
    /// 32 hexadecimal characters, as stored.
    std::string classId;
    std::vector<VstPresetChunk> chunks;
    /// The 'Comp' chunk's bytes.
    std::vector<uint8_t> componentState;
    /// The preset's name from the 'Info' chunk; empty when there is none.
    std::string name;
};

struct VstPresetMeta {
    std::string pluginName;
    std::string pluginCategory;
    /// The preset's name; no 'Name' attribute when empty.
    std::string name;
};

/// Whether bytes begin like a preset file (the magic 'VST3').
[[nodiscard]] bool LooksLikeVstPreset(std::span<const uint8_t> bytes);

/// A preset file holding componentState as its 'Comp' chunk and meta as its 'Info' chunk.
[[nodiscard]] std::vector<uint8_t>
MakeVstPreset(std::string_view classId, std::span<const uint8_t> componentState, const VstPresetMeta& meta);

/// Reads a preset file for the class expectedClassId (compared without regard to case) whose 'Comp'
/// chunk must hold exactly expectedStateSize bytes (0: any size but none). False with a reason for a file
/// that is not a preset, a foreign class, a truncated header, chunk list or chunk, chunks that overlap,
/// an empty or a wrong state size.
bool ReadVstPreset(std::span<const uint8_t> bytes, std::string_view expectedClassId,
                   std::size_t expectedStateSize, VstPreset& preset, std::string& error);

/// The 32 uppercase hexadecimal characters of a class identifier given as four 32-bit words.
[[nodiscard]] std::string ClassIdText(const uint32_t (&words)[4]);

/// A folder name for a maker or product name: the characters \ * ? / : < > | and control characters
/// become '_', as preset folders name them.
[[nodiscard]] std::string PresetFolderName(std::string_view name);

} // namespace cindermill::hostkit
